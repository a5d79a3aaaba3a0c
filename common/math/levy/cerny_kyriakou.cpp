// The backward convolution of the discretely monitored Asian pricers.
#include "common/math/levy/cerny_kyriakou.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_fft.h"

namespace {

using cx = std::complex<double>;

// Fewest and most intervals of the value grids: the remainder has a kink
// where the payoff starts, whose quadrature error falls with the square of
// the spacing.
constexpr int kMinGrid = 4096;
constexpr int kMaxGrid = 1 << 15;
// Frequencies of the transform while their spacing 2 U / N stays at most
// kMaxFrequencyStep; beyond it N = 2 U / kMaxFrequencyStep.
constexpr int kMinFrequencies = 1024;
constexpr double kMaxFrequencyStep = 0.125;
// Value-grid cells per shortest period 2 pi / U the transform resolves.
constexpr double kCellsPerPeriod = 4.0;
// Reach of a source grid beyond its targets, in standard deviations of one
// increment, and the least reaches in log units: below, the remainder is
// flat once e^x is small against a_k; above, it is nearly constant.
constexpr double kReachDeviations = 10.0;
constexpr double kMinReachBelow = 7.0;
constexpr double kMinReachAbove = 2.0;
// States above the mean of the log-sum by this many standard deviations of
// the sum of the increments are reached by linear extrapolation.
constexpr double kStateDeviations = 12.0;
// Exponentials recomputed exactly every this many frequencies.
constexpr int kAnchor = 64;

bool equally_spaced(const double *f, int n) {
  if (n < 2) return true;
  const double step = (f[n] - f[0]) / n;
  const double tol = 1e-12 * (std::fabs(f[0]) + std::fabs(f[n]) + 1.0);
  for (int m = 1; m < n; m++)
    if (std::fabs(f[m] - (f[0] + m * step)) > tol) return false;
  return true;
}

// Smallest length >= n whose only prime factors are 2, 3 and 5.
int smooth_length(int n) {
  for (int len = std::max(n, 1);; len++) {
    int m = len;
    for (int p : {2, 3, 5})
      while (m % p == 0) m /= p;
    if (m == 1) return len;
  }
}

// The sum when both points and frequencies are equally spaced, p_l = p_0 + l
// dp and f_m = f_0 + m df: with alpha = dp df and l m = (l^2 + m^2 - (m -
// l)^2)/2 it is a convolution (chirp transform), done by fast transforms
// of a length of at least nPoints + nFreqs + 1.
//
// The work arrays and the transform's tables are kept by the caller across
// sums of one length: a backward convolution makes two sums per date, and
// fresh arrays of that size cost more in page faults than the transforms.
struct ChirpWork {
  int len = 0;
  std::vector<cx> a, b;
  std::vector<double> wsave;
};

void chirp_sum(const cx *values, double p0, double dp, int nPoints, double f0, double df,
               int nFreqs, double w, cx *out, ChirpWork &work) {
  const int len = smooth_length(nPoints + nFreqs + 1);
  const double alpha = dp * df;
  if (work.len != len) {
    work.len = len;
    work.a.assign(static_cast<std::size_t>(len), cx(0.0));
    work.b.assign(static_cast<std::size_t>(len), cx(0.0));
    work.wsave.assign(4 * static_cast<std::size_t>(len) + 15, 0.0);
    cffti(len, work.wsave.data());
  } else {
    std::fill(work.a.begin(), work.a.end(), cx(0.0));
    std::fill(work.b.begin(), work.b.end(), cx(0.0));
  }
  std::vector<cx> &a = work.a, &b = work.b;
  std::vector<double> &wsave = work.wsave;
  // a_j = v_l e^(i l dp f_0) e^(i alpha l^2/2), l = j + 1.
  for (int j = 0; j < nPoints; j++) {
    const double l = j + 1.0;
    a[j] = values[j + 1] * std::polar(1.0, l * dp * f0 + 0.5 * alpha * l * l);
  }
  // b at d mod len holds e^(-i alpha d^2/2) for d = -nPoints..nFreqs - 1.
  for (int d = -nPoints; d < nFreqs; d++) {
    const double dd = d;
    b[(d + len) % len] = std::polar(1.0, -0.5 * alpha * dd * dd);
  }
  cfftf(len, reinterpret_cast<double *>(a.data()), wsave.data());
  cfftf(len, reinterpret_cast<double *>(b.data()), wsave.data());
  for (int j = 0; j < len; j++) a[j] *= b[j];
  cfftb(len, reinterpret_cast<double *>(a.data()), wsave.data());
  for (int m = 0; m <= nFreqs; m++) {
    const double mm = m;
    const cx conv = a[(m - 1 + len) % len] / static_cast<double>(len);
    out[m] = w * conv * std::polar(1.0, p0 * f0 + mm * p0 * df + 0.5 * alpha * mm * mm);
  }
}

// W(y) by linear interpolation on the grid z (at least two points),
// extended by the end cells' lines beyond the grid.
cx interpolate(const std::vector<double> &z, const std::vector<cx> &W, double y) {
  const int last = static_cast<int>(z.size()) - 1;
  int j;
  if (y <= z[0]) {
    j = 0;
  } else if (y >= z[last]) {
    j = last - 1;
  } else {
    int lo = 0, hi = last;
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      if (y < z[mid])
        hi = mid;
      else
        lo = mid;
    }
    j = lo;
  }
  const double t = (y - z[j]) / (z[j + 1] - z[j]);
  return W[j] + t * (W[j + 1] - W[j]);
}

// The sum of DFT, with the chirp transform's work arrays kept in work.
void fourier_sum(const cx *values, const double *points, int nPoints, const double *freqs,
                 int nFreqs, cx *out, ChirpWork &work) {
  if (nFreqs < 0 || nPoints < 1) return;
  const double w = std::fabs(points[1] - points[0]);
  const bool uniform_freqs = equally_spaced(freqs, nFreqs);
  if (uniform_freqs && equally_spaced(points, nPoints) &&
      static_cast<double>(nPoints) * (nFreqs + 1.0) > 4096.0) {
    chirp_sum(values, points[0], (points[nPoints] - points[0]) / nPoints, nPoints, freqs[0],
              nFreqs > 0 ? (freqs[nFreqs] - freqs[0]) / nFreqs : 0.0, nFreqs, w, out, work);
    return;
  }
  if (!uniform_freqs) {
    for (int m = 0; m <= nFreqs; m++) {
      cx sum = 0.0;
      for (int l = 1; l <= nPoints; l++) sum += values[l] * std::polar(1.0, points[l] * freqs[m]);
      out[m] = w * sum;
    }
    return;
  }
  // e^(i p_l f_m) = e^(i p_l f_0) (e^(i p_l df))^m, with the powers carried
  // in separate real and imaginary arrays.
  const double f0 = freqs[0], df = nFreqs > 0 ? (freqs[nFreqs] - freqs[0]) / nFreqs : 0.0;
  const std::size_t n = static_cast<std::size_t>(nPoints);
  std::vector<double> er(n), ei(n), sr(n), si(n), vr(n), vi(n);
  for (std::size_t l = 0; l < n; l++) {
    const double p = points[l + 1];
    sr[l] = std::cos(p * df);
    si[l] = std::sin(p * df);
    vr[l] = values[l + 1].real();
    vi[l] = values[l + 1].imag();
  }
  for (int m = 0; m <= nFreqs; m++) {
    if (m % kAnchor == 0) {
      const double f = f0 + m * df;
      for (std::size_t l = 0; l < n; l++) {
        er[l] = std::cos(points[l + 1] * f);
        ei[l] = std::sin(points[l + 1] * f);
      }
    } else {
      for (std::size_t l = 0; l < n; l++) {
        const double r = er[l] * sr[l] - ei[l] * si[l];
        ei[l] = er[l] * si[l] + ei[l] * sr[l];
        er[l] = r;
      }
    }
    double re0 = 0.0, im0 = 0.0, re1 = 0.0, im1 = 0.0;
    std::size_t l = 0;
    for (; l + 1 < n; l += 2) {
      re0 += vr[l] * er[l] - vi[l] * ei[l];
      im0 += vr[l] * ei[l] + vi[l] * er[l];
      re1 += vr[l + 1] * er[l + 1] - vi[l + 1] * ei[l + 1];
      im1 += vr[l + 1] * ei[l + 1] + vi[l + 1] * er[l + 1];
    }
    for (; l < n; l++) {
      re0 += vr[l] * er[l] - vi[l] * ei[l];
      im0 += vr[l] * ei[l] + vi[l] * er[l];
    }
    out[m] = w * cx(re0 + re1, im0 + im1);
  }
}

}  // namespace

void DFT(const cx *values, const double *points, int nPoints, const double *freqs, int nFreqs,
         cx *out) {
  ChirpWork work;
  fourier_sum(values, points, nPoints, freqs, nFreqs, out, work);
}

std::size_t cerny_kyriakou_bytes(long long n, long long N, long long grid) {
  // Ranges (4 per date), the two value grids and their values, the
  // remainder at the new points, the frequency grid, its negation, phi, F
  // and G, and the work arrays of the transform (six per point of the
  // longer side).
  const long long points = grid + 1;
  const long long side = std::max(points, N + 1);
  const long long chirp = 2 * (N + 1 + points);
  return quorvel_bytes(4 * (n + 1) + 2 * points + 2 * (N + 1) + 6 * side + 4 * chirp + 15,
                       sizeof(double)) +
         quorvel_bytes(3 * points + 3 * (N + 1) + 2 * chirp, sizeof(cx));
}

int cerny_kyriakou_expectation(int n, double a0, double growth,
                               const std::function<cx(double u)> &phi, double *P) {
  // Frequency bound: the transform must have fallen below the level.
  double U = 5.0;
  while (std::abs(phi(U)) + std::abs(phi(-U)) > 1e-6) {
    U += 5.0;
    if (U > CERNY_KYRIAKOU_MAX_FREQUENCY) {
      Fprintf(0,
              "The characteristic function of the increment does not fall below 1e-6 "
              "for frequencies up to %g\n",
              CERNY_KYRIAKOU_MAX_FREQUENCY);
      return COMPUTATION_FAILED;
    }
  }

  // Mean and standard deviation of one increment from the cumulants at
  // the origin: log phi(e) = i k1 e - k2 e^2/2 + O(e^3).
  const double eps = 1e-3;
  const cx lp = std::log(phi(eps)), lm = std::log(phi(-eps));
  const double mean = (lp.imag() - lm.imag()) / (2.0 * eps);
  const double sd = std::sqrt(std::max(-(lp.real() + lm.real()) / (eps * eps), 0.0));
  if (!std::isfinite(mean) || !std::isfinite(sd) || !(growth > 0.0) || !std::isfinite(growth)) {
    Fprintf(0, "The law of the increment has no usable mean, variance or exponential moment\n");
    return COMPUTATION_FAILED;
  }

  // Ranges (indexed 1..n). A state Z_k = log(a_k + e^(Z_(k+1) + dX)) lies
  // above log a_k; the source grid of the increment reaches below it far
  // enough for e^x to be small against a_k and above it by the law's
  // width. Target states are kept below the log of the largest plausible
  // sum of the remaining dates; above it the remainder is extrapolated.
  const double ak = 1.0 / (n + 1);
  const double below = std::max(kReachDeviations * sd, kMinReachBelow);
  const double above = std::max(kReachDeviations * sd, kMinReachAbove);
  std::vector<double> L(n + 1), H(n + 1), ell(n + 1), eta(n + 1);
  L[n] = H[n] = std::log(ak);
  for (int k = n - 1; k >= 1; k--) {
    ell[k + 1] = L[k + 1] - below;
    eta[k + 1] = H[k + 1] + above;
    const int dates = n - k + 1;
    const double top = std::log(dates * ak) + (dates - 1) * std::max(mean, 0.0) +
                       kStateDeviations * sd * std::sqrt(dates - 1.0);
    L[k] = std::log(std::exp(ell[k + 1]) + ak);
    H[k] = std::max(std::min(std::log(std::exp(eta[k + 1]) + ak), top), L[k] + 1.0);
  }
  ell[1] = L[1] - below;
  eta[1] = H[1] + above;

  // Grid size: cells fine enough for the shortest period the transform
  // carries, over the widest source range.
  double width = 0.0;
  for (int k = 1; k <= n; k++) width = std::max(width, eta[k] - ell[k]);
  if (n > 1) width = std::max(width, H[1] - L[1]);
  const double cells = std::ceil(width * kCellsPerPeriod * U / (2.0 * M_PI));
  const int grid = static_cast<int>(std::clamp(cells, double{kMinGrid}, double{kMaxGrid}));

  // Frequency grid: as fine as the transform needs, and finer when the
  // span of the kernel (source range minus target range) would otherwise
  // wrap around a period 2 pi / du.
  int N = kMinFrequencies;
  double du = 2.0 * U / N;
  if (du > kMaxFrequencyStep) {
    N = static_cast<int>(2.0 * U / kMaxFrequencyStep);
    if (N % 2 != 0) N += 1;
    du = 2.0 * U / N;
  }
  double span = 0.0;
  for (int k = 1; k <= n; k++) span = std::max(span, (eta[k] - L[k]) + (H[k] - ell[k]));
  if (du > M_PI / span) {
    N = static_cast<int>(std::ceil(2.0 * U * span / M_PI));
    if (N % 2 != 0) N += 1;
    du = 2.0 * U / N;
  }
  quorvel_reserve(cerny_kyriakou_bytes(n, N, grid));
  std::vector<double> u(N + 1), minus_u(N + 1);
  std::vector<cx> phi_conj(N + 1), F(N + 1);
  for (int m = 0; m <= N; m++) {
    u[m] = m * du - U;
    minus_u[m] = -u[m];
    phi_conj[m] = std::conj(phi(u[m]));
  }

  // The value at a source point x is A e^x + B + s(x): the affine part is
  // carried exactly (E[e^(x + dX)] = growth e^x), and only the remainder s,
  // bounded by |a_0| and zero at the lowest point of the grid, goes through
  // the transforms. Outside the source range s is taken as 0; it is flat
  // below the range and nearly constant above it.
  std::vector<double> x(grid + 1), z(grid + 1);
  std::vector<cx> s(grid + 1), W(grid + 1), next(grid + 1);
  auto source_grid = [&](int k) {
    for (int l = 0; l <= grid; l++) x[l] = ell[k] + l * (eta[k] - ell[k]) / grid;
  };
  source_grid(1);
  double A = 1.0;
  double B = std::max(std::exp(x[0]) + a0, 0.0) - std::exp(x[0]);
  for (int l = 0; l <= grid; l++) s[l] = std::max(std::exp(x[l]) + a0, 0.0) - std::exp(x[l]) - B;

  // One expectation of the remainder over an increment from the grid x to
  // the points z: W = (1/2 pi) inverse transform of F conj(phi).
  ChirpWork work;
  auto expectation = [&]() {
    fourier_sum(s.data(), x.data(), grid, u.data(), N, F.data(), work);
    for (int m = 0; m <= N; m++) F[m] *= phi_conj[m];
    fourier_sum(F.data(), minus_u.data(), N, z.data(), grid, W.data(), work);
    for (int i = 0; i <= grid; i++) W[i] /= 2.0 * M_PI;
  };
  for (int k = 1; k <= n - 1; k++) {
    for (int i = 0; i <= grid; i++) z[i] = L[k] + i * (H[k] - L[k]) / grid;
    expectation();
    // At y = log(e^x + a_k) the value is A growth (e^x + a_k) + B + W(y).
    source_grid(k + 1);
    for (int l = 0; l <= grid; l++) next[l] = interpolate(z, W, std::log(std::exp(x[l]) + ak));
    A *= growth;
    B += A * ak + next[0].real();
    for (int l = 0; l <= grid; l++) s[l] = next[l] - next[0];
  }
  std::fill(z.begin(), z.end(), L[n]);
  expectation();
  *P = A * growth * ak + B + W[0].real();
  return 0;
}

double cerny_kyriakou_price(bool floating, bool call, int n, double P, double S0, double K,
                            double T, double r, double q) {
  const double dr = std::exp(-r * T), dq = std::exp(-q * T);
  double sum = 0.0;
  for (int k = 0; k <= n; k++) sum += std::exp((r - q) * k * T / n);
  const double average_forward = dr * S0 * sum / (n + 1);
  if (floating) return call ? dq * S0 * P + dq * S0 - average_forward : dq * S0 * P;
  return call ? dr * S0 * P : dr * S0 * P + dr * K - average_forward;
}
