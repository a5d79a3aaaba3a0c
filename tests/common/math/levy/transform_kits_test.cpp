// The discrete Hilbert projection of the lookback recursion against its
// defining sum, and the Fourier sums of the Asian backward convolution
// (chirp and recurrence paths) against the term-by-term sum, and the
// convolution itself under a normal law against closed forms and a
// quadrature of a two-date average.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <string>
#include <functional>
#include <random>
#include <vector>

#include "common/math/levy/cerny_kyriakou.h"
#include "common/math/levy/discrete_lookback.h"

namespace {

using cx = std::complex<double>;

// (P v)_k = v_k/2 + sum over m with k - m odd of (i/pi)/(k - m) v_m, for N
// = 3 (transforms of length 12), 16 and 37.
TEST(TransformKits, ToeplitzProjectionMatchesDirectSum) {
  std::mt19937 g(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int N : {1, 3, 16, 37}) {
    const int size = 2 * N + 1;
    std::vector<cx> v(size), out;
    for (cx &x : v) x = cx(u(g), u(g));
    const std::vector<cx> U = toep_upper(N);
    std::vector<cx> L(U.size());
    for (std::size_t k = 0; k < U.size(); k++) L[k] = -U[k];
    toep(U, L, v, out);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(size));
    for (int k = 0; k < size; k++) {
      cx want = 0.5 * v[k];
      for (int m = 0; m < size; m++)
        if ((k - m) % 2 != 0) want += cx(0.0, 1.0 / (M_PI * (k - m))) * v[m];
      EXPECT_LT(std::abs(out[k] - want), 1e-13) << "N " << N << " k " << k;
    }
  }
}

// The projection maps the transform of a law to that of its part on the
// positive half-line: for a standard normal, the mass above 0 is 1/2 and
// the mean of the positive part is 1/sqrt(2 pi) (slope of the transform at
// 0 over i).
TEST(TransformKits, ToeplitzProjectionKeepsThePositivePart) {
  const int N = 512;
  const double h = 0.05;
  std::vector<cx> v(2 * N + 1), out;
  for (int j = 0; j <= 2 * N; j++) {
    const double xi = h * (j - N) + 0.0;
    v[j] = std::exp(-0.5 * (xi * xi)) * std::polar(1.0, 0.3 * xi);  // N(0.3, 1)
  }
  const std::vector<cx> U = toep_upper(N);
  std::vector<cx> L(U.size());
  for (std::size_t k = 0; k < U.size(); k++) L[k] = -U[k];
  toep(U, L, v, out);
  const double mass = 0.5 * std::erfc(-0.3 / std::sqrt(2.0));
  EXPECT_NEAR(out[N].real(), mass, 1e-6);
  EXPECT_NEAR(out[N].imag(), 0.0, 1e-12);
}

// out[m] = |p_1 - p_0| sum over l = 1..n of v_l e^(i p_l f_m): equally
// spaced points and frequencies (chirp path, including constant
// frequencies), equally spaced frequencies only (recurrence path), and
// neither.
TEST(TransformKits, FourierSumMatchesTermByTerm) {
  std::mt19937 g(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  struct Case {
    int nPoints, nFreqs;
    double p0, dp, f0, df;
    bool jitter_points, jitter_freqs;
  };
  const Case cases[] = {{1024, 300, -3.0, 13.0 / 1024, -40.0, 80.0 / 300, false, false},
                        {200, 1500, 2.0, 0.01, 500.0, -0.125, false, false},
                        {300, 40, -1.0, 0.02, 0.7, 0.0, false, false},
                        {300, 200, -1.0, 0.02, -10.0, 0.1, true, false},
                        {50, 30, 0.0, 0.1, 1.0, 0.3, false, true}};
  for (const Case &c : cases) {
    std::vector<double> p(c.nPoints + 1), f(c.nFreqs + 1);
    std::vector<cx> v(c.nPoints + 1), out(c.nFreqs + 1);
    for (int l = 0; l <= c.nPoints; l++) {
      p[l] = c.p0 + l * c.dp + (c.jitter_points && l > 1 ? 0.003 * u(g) : 0.0);
      v[l] = cx(u(g), u(g));
    }
    for (int m = 0; m <= c.nFreqs; m++)
      f[m] = c.f0 + m * c.df + (c.jitter_freqs && m > 0 ? 0.01 * u(g) : 0.0);
    DFT(v.data(), p.data(), c.nPoints, f.data(), c.nFreqs, out.data());
    double worst = 0.0;
    for (int m = 0; m <= c.nFreqs; m++) {
      cx want = 0.0;
      for (int l = 1; l <= c.nPoints; l++) want += v[l] * std::polar(1.0, p[l] * f[m]);
      want *= std::fabs(p[1] - p[0]);
      worst = std::max(worst, std::abs(out[m] - want));
    }
    EXPECT_LT(worst, 1e-10) << "points " << c.nPoints << " freqs " << c.nFreqs;
  }
}

// Under normal increments N(mu, sigma^2): one increment, two increments and
// a payoff that is always in the money.
struct NormalLaw {
  double mu, sigma;
  cx phi(double u) const { return std::exp(cx(-0.5 * sigma * sigma * u * u, mu * u)); }
  double growth() const { return std::exp(mu + 0.5 * sigma * sigma); }
  // E[max(e^X - k, 0)] for k > 0.
  double call(double k) const {
    const double d1 = (mu - std::log(k) + sigma * sigma) / sigma, d2 = d1 - sigma;
    return growth() * 0.5 * std::erfc(-d1 / std::sqrt(2.0)) -
           k * 0.5 * std::erfc(-d2 / std::sqrt(2.0));
  }
};

double convolution(int n, double a0, const NormalLaw &law) {
  double P = -1.0;
  const int status = cerny_kyriakou_expectation(
      n, a0, law.growth(), [&](double u) { return law.phi(u); }, &P);
  EXPECT_EQ(status, 0);
  return P;
}

// With a_0 >= 0 the payoff is its affine part: P = a_0 + sum_k a_k growth^k.
// One date is a call: E[max(a_0 + a e^X, 0)] = a call(-a_0/a). Two dates
// condition on the first increment x: with c = a_0 + a e^x, the rest is
// c + a e^x growth when c >= 0, else a e^x call(-c/(a e^x)); the outer
// expectation is a Simpson sum over +-12 standard deviations.
TEST(TransformKits, ConvolutionMatchesNormalLawReferences) {
  const NormalLaw law{0.01, 0.2};
  for (int n : {1, 4, 12}) {
    const double a = 1.0 / (n + 1), a0 = 0.05;
    double want = a0, g = 1.0;
    for (int k = 1; k <= n; k++) want += a * (g *= law.growth());
    EXPECT_NEAR(convolution(n, a0, law), want, 1e-9 * want) << "n " << n;
  }
  for (double a0 : {1.0 / 2 - 0.9, 1.0 / 2 - 1.0, 1.0 / 2 - 1.2}) {
    EXPECT_NEAR(convolution(1, a0, law), 0.5 * law.call(-2.0 * a0), 1e-6) << "a0 " << a0;
  }
  for (double K : {0.9, 1.0, 1.15}) {
    const double a = 1.0 / 3, a0 = a - K;
    const int steps = 4000;
    const double lo = law.mu - 12 * law.sigma, hi = law.mu + 12 * law.sigma;
    const double dx = (hi - lo) / steps;
    double want = 0.0;
    for (int i = 0; i <= steps; i++) {
      const double x = lo + i * dx, ex = a * std::exp(x), c = a0 + ex;
      const double inner = c >= 0.0 ? c + ex * law.growth() : ex * law.call(-c / ex);
      const double z = (x - law.mu) / law.sigma;
      const double w = (i == 0 || i == steps) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
      want += w * inner * std::exp(-0.5 * z * z) / (law.sigma * std::sqrt(2.0 * M_PI));
    }
    want *= dx / 3.0;
    EXPECT_NEAR(convolution(2, a0, law), want, 1e-6) << "K " << K;
  }
}

// A transform that never decays (a law without jumps or diffusion) ends
// the frequency search at its bound with an error instead of running on.
TEST(TransformKits, ConvolutionRefusesATransformThatDoesNotDecay) {
  double P = -1.0;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = cerny_kyriakou_expectation(
      4, 0.0, 1.0, [](double u) { return std::polar(1.0, 0.01 * u); }, &P);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_NE(status, 0);
  EXPECT_EQ(P, -1.0);
}

// The truncation search on price sequences with a known convergence: a
// level is accepted only when halving and doubling it each move the price
// by at most 1%; below, the refusal names the smallest level that does. A
// sequence that agrees by chance at its two smallest levels (then jumps)
// is not taken as settled there.
TEST(TransformKits, LookbackTruncationIsAcceptedOnlyOnceSettled) {
  struct Case {
    const char *what;
    std::function<double(long long)> price;
    long long N;
    int status;
    long long lowest;  // the range's lower end in the refusal, 0 when priced
  };
  const auto algebraic = [](long long n) { return 10.0 + 40.0 / static_cast<double>(n); };
  const auto chance = [](long long n) { return n <= 2 ? 8.4 + 0.01 * n : 17.5 - 40.0 / n; };
  const Case cases[] = {
      {"settled", algebraic, 4096, 0, 0},
      // Doubling n moves 40/n by 20/n, within 1% of the price from n = 256:
      // 512 is the first level settled on both sides.
      {"refused below", algebraic, 2, COMPUTATION_FAILED, 512},
      // 1 and 2 agree, 4 does not: settled on both sides first at 256.
      {"agreement by chance", chance, 1, COMPUTATION_FAILED, 256},
  };
  for (const Case &c : cases) {
    double value = -777;
    testing::internal::CaptureStdout();
    const int status = lookback_resolved_truncation(
        "FFT_Test", "N Truncation level (a power of 2)", c.N, 100.0,
        [](long long size) { return size <= (1 << 16); },
        [&](long long size, double *v) {
          *v = c.price(size);
          return 0;
        },
        &value);
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(value, c.price(c.N)) << c.what;
    } else {
      EXPECT_EQ(value, -777) << c.what;
      EXPECT_NE(screen.find("it takes from " + std::to_string(c.lowest) + " to 65536"),
                std::string::npos)
          << c.what << ": " << screen;
    }
  }
  // A recursion that settles at no level is refused after searching the
  // levels up to a sixteenth of the largest that fits, not all of them.
  long long largest_priced = 0;
  double value = -777;
  testing::internal::CaptureStdout();
  const int status = lookback_resolved_truncation(
      "FFT_Test", "N Truncation level (a power of 2)", 64, 100.0,
      [](long long size) { return size <= (1 << 16); },
      [&](long long size, double *v) {
        largest_priced = std::max(largest_priced, size);
        *v = std::bit_width(static_cast<unsigned long long>(size)) % 2 ? 10.0 : 20.0;
        return 0;
      },
      &value);
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, COMPUTATION_FAILED);
  EXPECT_EQ(value, -777);
  EXPECT_EQ(largest_priced, 4096);
  EXPECT_NE(screen.find("no \"N Truncation level (a power of 2)\" resolves these inputs"),
            std::string::npos)
      << screen;
}

}  // namespace
