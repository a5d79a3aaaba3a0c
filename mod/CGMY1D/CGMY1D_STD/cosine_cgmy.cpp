// The CGMY characteristic function and the Fourier-cosine European and
// Bermudan puts shared by the cosine methods of CGMY1D_STD.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "common/error_msg.h"
#include "common/math/fourier/cosine_call_put.h"
#include "common/math/fourier/cosine_regions.h"
#include "common/math/levy/cgmy_exponent.h"
#include "common/memory_budget.h"
#include "kova/kova_specfun.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"

namespace {

using cplx = std::complex<double>;

// Newton steps per exercise date; a point where the continuation value and
// the payoff differ by more than kRootTolerance K is not taken as the
// exercise point, which is then bracketed by at most kBisections halvings.
constexpr int kNewtonSteps = 5;
constexpr double kRootTolerance = 1e-8;
constexpr int kBisections = 200;

// Cosine coefficients on [a, b] of the put payoff K (1 - e^y) over [a, x]
// (none when x <= a), times 2/(b - a); u[k] = k pi/(b - a).
void put_coefficients(int N, double a, double b, double K, double x, const double *u, double *V) {
  const double f = 2.0 * K / (b - a);
  if (!(x > a)) {
    std::fill(V, V + N, 0.0);
    return;
  }
  const double ea = std::exp(a), ex = std::exp(x);
  V[0] = f * (ea - ex + x - a);
  for (int k = 1; k < N; k++) {
    const double s = std::sin(u[k] * (x - a)), c = std::cos(u[k] * (x - a));
    V[k] = f * (s / u[k] - (ex * (c + u[k] * s) - ea) / (1.0 + u[k] * u[k]));
  }
}

// The discounted cosine sum at y = x and its derivative in x:
// sum_k' D V_k Re(Phi_k e^(i u_k (x - a))), the first term halved.
void continuation(int N, const double *V, const double *u, const cplx *Phi, double D, double a,
                  double b, double x, double *c, double *dc) {
  // e^(i u_k (x - a)) by powers of its first factor, recomputed every 64
  // terms to keep the rounding from building up.
  const double w = M_PI * (x - a) / (b - a);
  const cplx z = std::polar(1.0, w);
  cplx e = 1.0;
  double s = 0.0, ds = 0.0;
  for (int k = 0; k < N; k++) {
    if (k % 64 == 0)
      e = std::polar(1.0, k * w);
    else
      e *= z;
    const cplx t = Phi[k] * e;
    const double weight = k == 0 ? 0.5 : 1.0;
    s += weight * V[k] * t.real();
    ds += -weight * V[k] * u[k] * t.imag();
  }
  *c = D * s;
  *dc = D * ds;
}

}  // namespace

CgmyLaw::CgmyLaw(double C_, double G_, double M_, double Y_, double r_, double q_)
    : C(C_), G(G_), M(M_), Y(Y_), r(r_), q(q_), psi(C_, G_, M_, Y_) {
  omega_value = psi.martingale_drift();
}

double CgmyLaw::omega() const { return omega_value; }

cplx CgmyLaw::cf(double tau, double u) const {
  const double mu = r - q + omega_value;
  return std::exp(cplx(0.0, mu * u * tau) + tau * psi(cplx(u, 0.0)));
}

int cgmy_cosine_check(const CgmyLaw &law, double S, double K, double T) {
  if (!(law.Y >= 0.0 && law.Y < 2.0)) {
    Fprintf(0, "The CGMY Fourier-cosine methods need 0 <= Y < 2\n");
    return COMPUTATION_FAILED;
  }
  if (!(law.C > 0.0 && law.G > 0.0 && law.M > 1.0)) {
    Fprintf(0, "The CGMY Fourier-cosine methods need C > 0, G > 0 and M > 1\n");
    return COMPUTATION_FAILED;
  }
  if (!(S > 0.0 && K > 0.0 && T > 0.0)) {
    Fprintf(0, "The CGMY Fourier-cosine methods need a positive spot, strike and maturity\n");
    return COMPUTATION_FAILED;
  }
  return QUORVEL_OK;
}

int cgmy_cosine_terms(double Y, double T, bool american) {
  if (Y < 1.0 || T < 0.1) return 1024;
  return american ? 256 : 128;
}

CgmyCosineRange cgmy_cosine_range(const CgmyLaw &law, double T, double x, double L) {
  const double C = law.C, G = law.G, M = law.M, Y = law.Y;
  const double c1 = (law.r - law.q) * T + T * cgmy_jump_mean_rate(C, G, M, Y);
  const double c2 = C * T * kova_tgamma(2.0 - Y) * (std::pow(M, Y - 2.0) + std::pow(G, Y - 2.0));
  const double c4 = C * T * kova_tgamma(4.0 - Y) * (std::pow(M, Y - 4.0) + std::pow(G, Y - 4.0));
  const double w = L * std::sqrt(c2 + std::sqrt(c4));
  return {c1 - w + x, c1 + w + x};
}

double cgmy_cosine_european_put(const CgmyLaw &law, double S, double K, double T, int N, double L) {
  const double x = std::log(S / K);
  const CgmyCosineRange R = cgmy_cosine_range(law, T, x, L);
  const double disc = std::exp(-law.r * T);
  auto phi = [&](double u) { return disc * std::polar(1.0, u * x) * law.cf(T, u); };
  double put = 0.0, delta = 0.0;
  cosine_call_put(false, N, K, S, R.a, R.b, phi, &put, &delta);
  return put;
}

double cgmy_cosine_bermudan_put(const CgmyLaw &law, double S, double K, double T, int N, double L,
                                int dates) {
  // u, V, G, C and the characteristic function, the kernel of 2N + 1
  // entries and the transforms' three work vectors of 2N.
  quorvel_reserve(quorvel_bytes(4LL * N, sizeof(double)) +
                  quorvel_bytes(N + (2LL * N + 1) + 3LL * 2 * N, sizeof(cplx)));
  const double x0 = std::log(S / K);
  const CgmyCosineRange R = cgmy_cosine_range(law, T, x0, L);
  const double a = R.a, b = R.b;
  const double dt = T / dates, D = std::exp(-law.r * dt);
  std::vector<double> u(N), V(N), Gk(N), Ck(N);
  std::vector<cplx> Phi(N), m(2 * static_cast<std::size_t>(N) + 1), us(N);
  for (int k = 0; k < N; k++) {
    u[k] = k * M_PI / (b - a);
    Phi[k] = law.cf(dt, u[k]);
  }
  // At maturity the put pays left of y = 0 (or of b when the range ends
  // there).
  put_coefficients(N, a, b, K, std::min(b, 0.0), u.data(), V.data());
  CosineRegionFft fft(N);
  double xs = 0.0;
  for (int date = dates - 1; date >= 1; date--) {
    // Exercise point: where the continuation value meets the payoff.
    auto excess = [&](double x, double *slope) {
      double c = 0.0, dc = 0.0;
      continuation(N, V.data(), u.data(), Phi.data(), D, a, b, x, &c, &dc);
      if (x <= 0.0) {
        c -= -K * std::expm1(x);
        dc += K * std::exp(x);
      }
      if (slope != nullptr) *slope = dc;
      return c;
    };
    double x = xs;
    for (int it = 0; it < kNewtonSteps; it++) {
      double df = 0.0;
      const double step = excess(x, &df) / df;
      // A flat or non-finite step leaves the point where it is.
      if (!std::isfinite(step)) break;
      x -= step;
    }
    // The put is never exercised right of y = 0, where it pays nothing.
    const double hi = std::max(a, std::min(b, 0.0));
    xs = std::clamp(x, a, hi);
    // Five Newton steps may stop short of the point, or chase one that does
    // not exist (no interest: the put is never exercised early). Then the
    // exercise region is bracketed instead: none when the continuation value
    // is above the payoff already at a, else the crossing in [a, hi].
    if (!(std::fabs(excess(xs, nullptr)) <= kRootTolerance * K)) {
      double lo = a, up = hi;
      if (excess(lo, nullptr) >= 0.0 || excess(up, nullptr) <= 0.0) {
        xs = excess(lo, nullptr) >= 0.0 ? a : hi;
      } else {
        for (int it = 0; it < kBisections && up - lo > 1e-14 * (b - a); it++) {
          const double mid = 0.5 * (lo + up);
          (excess(mid, nullptr) < 0.0 ? lo : up) = mid;
        }
        xs = 0.5 * (lo + up);
      }
    }
    put_coefficients(N, a, b, K, xs, u.data(), Gk.data());
    mbasic(N, a, b, xs, b, m.data());
    for (int k = 0; k < N; k++) us[k] = V[k] * Phi[k];
    fft.c_fft(m.data(), us.data(), D, Ck.data());
    for (int k = 0; k < N; k++) V[k] = Ck[k] + Gk[k];
  }
  double price = 0.0, dprice = 0.0;
  continuation(N, V.data(), u.data(), Phi.data(), D, a, b, x0, &price, &dprice);
  return price;
}

double cgmy_cosine_american_put(const CgmyLaw &law, double S, double K, double T, int N, double L,
                                double *bermudan) {
  double B[4];
  for (int j = 0; j < 4; j++)
    B[j] = cgmy_cosine_bermudan_put(law, S, K, T, N, L, kCgmyAmericanDates[j]);
  if (bermudan != nullptr) std::copy(B, B + 4, bermudan);
  return (64.0 * B[3] - 56.0 * B[2] + 14.0 * B[1] - B[0]) / 21.0;
}

namespace {

// Doubles the number of terms from N0 until two successive sums differ by at
// most tol, up to max_terms; returns the last sum.
template <class Sum>
CgmyCosinePrice converge(int N0, int max_terms, double tol, const Sum &sum) {
  int N = N0;
  double price = sum(N);
  while (N < max_terms) {
    const double finer = sum(2 * N);
    N *= 2;
    const bool close = std::fabs(finer - price) <= tol;
    price = finer;
    if (close) return {price, N, true};
  }
  return {price, N, false};
}

}  // namespace

CgmyCosinePrice cgmy_cosine_european_put_converged(const CgmyLaw &law, double S, double K, double T,
                                                   int N0, double L) {
  // The range does not depend on N, so the first N frequencies of 2N terms
  // are those of N terms: their characteristic-function values are kept.
  quorvel_reserve(quorvel_bytes(kCgmyEuropeanMaxTerms, sizeof(cplx) + 1));
  const double x = std::log(S / K);
  const CgmyCosineRange R = cgmy_cosine_range(law, T, x, L);
  const double disc = std::exp(-law.r * T), step = M_PI / (R.b - R.a);
  std::vector<cplx> values;
  std::vector<char> known;
  auto phi = [&](double u) {
    const std::size_t k = static_cast<std::size_t>(std::lround(u / step));
    if (k >= values.size()) {
      values.resize(2 * k + 2);
      known.resize(2 * k + 2, 0);
    }
    if (!known[k]) {
      values[k] = disc * std::polar(1.0, u * x) * law.cf(T, u);
      known[k] = 1;
    }
    return values[k];
  };
  return converge(N0, kCgmyEuropeanMaxTerms, kCgmyEuropeanTolerance * K, [&](int N) {
    double put = 0.0, delta = 0.0;
    cosine_call_put(false, N, K, S, R.a, R.b, phi, &put, &delta);
    return put;
  });
}

CgmyCosinePrice cgmy_cosine_american_put_converged(const CgmyLaw &law, double S, double K, double T,
                                                   int N0, double L) {
  return converge(N0, kCgmyAmericanMaxTerms, kCgmyAmericanTolerance * K,
                  [&](int N) { return cgmy_cosine_american_put(law, S, K, T, N, L, nullptr); });
}
