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

// Points of the value grids (intervals + 1).
constexpr int kGrid = 1024;
// Exponentials recomputed exactly every this many frequencies.
constexpr int kAnchor = 64;
// Shrinks of the increment width allowed before the source range fits.
constexpr int kMaxShrinks = 2000;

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
void chirp_sum(const cx *values, double p0, double dp, int nPoints, double f0, double df,
               int nFreqs, double w, cx *out) {
  const int len = smooth_length(nPoints + nFreqs + 1);
  const double alpha = dp * df;
  std::vector<cx> a(static_cast<std::size_t>(len)), b(static_cast<std::size_t>(len));
  std::vector<double> wsave(4 * static_cast<std::size_t>(len) + 15);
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
  cffti(len, wsave.data());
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

// W(y) by linear interpolation on the grid z (size kGrid + 1), extended by
// the end cells' lines beyond the grid.
cx interpolate(const std::vector<double> &z, const std::vector<cx> &W, double y) {
  int j;
  if (y <= z[0]) {
    j = 0;
  } else if (y >= z[kGrid]) {
    j = kGrid - 1;
  } else {
    int lo = 0, hi = kGrid;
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

}  // namespace

void DFT(const cx *values, const double *points, int nPoints, const double *freqs, int nFreqs,
         cx *out) {
  if (nFreqs < 0 || nPoints < 1) return;
  const double w = std::fabs(points[1] - points[0]);
  const bool uniform_freqs = equally_spaced(freqs, nFreqs);
  if (uniform_freqs && equally_spaced(points, nPoints) &&
      static_cast<double>(nPoints) * (nFreqs + 1.0) > 4096.0) {
    chirp_sum(values, points[0], (points[nPoints] - points[0]) / nPoints, nPoints, freqs[0],
              nFreqs > 0 ? (freqs[nFreqs] - freqs[0]) / nFreqs : 0.0, nFreqs, w, out);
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

std::size_t cerny_kyriakou_bytes(long long n, long long N) {
  // Ranges (4 per date), the two value grids and their values, the
  // frequency grid, its negation, phi, F and G, and the work arrays of the
  // transform (six per point of the longer side).
  const long long grid = kGrid + 1;
  const long long side = std::max(grid, N + 1);
  const long long chirp = 2 * (N + 1 + grid);
  return quorvel_bytes(4 * (n + 1) + 2 * grid + 2 * (N + 1) + 6 * side + 4 * chirp + 15,
                       sizeof(double)) +
         quorvel_bytes(2 * grid + 3 * (N + 1) + 2 * chirp, sizeof(cx));
}

int cerny_kyriakou_expectation(int n, double a0, const std::function<cx(double u)> &phi,
                               double *P) {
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
  int N = kGrid;
  double du = 2.0 * U / kGrid;
  if (du > 0.125) {
    N = static_cast<int>(16.0 * U);
    if (N % 2 != 0) N += 1;
    du = 2.0 * U / N;
  }
  quorvel_reserve(cerny_kyriakou_bytes(n, N));
  std::vector<double> u(N + 1), minus_u(N + 1);
  std::vector<cx> phi_conj(N + 1), F(N + 1);
  for (int m = 0; m <= N; m++) {
    u[m] = m * du - U;
    minus_u[m] = -u[m];
    phi_conj[m] = std::conj(phi(u[m]));
  }

  // Coefficients and ranges (indexed 1..n); the increment width 5c shrinks
  // until the source range of the payoff ends at or below 10.
  const double ak = 1.0 / (n + 1);
  std::vector<double> L(n + 1), H(n + 1), ell(n + 1), eta(n + 1);
  double c = 1.0;
  for (int shrink = 0;; shrink++) {
    L[n] = H[n] = std::log(ak);
    for (int k = n - 1; k >= 1; k--) {
      ell[k + 1] = L[k + 1] - 5.0 * c;
      eta[k + 1] = H[k + 1] + 5.0 * c;
      L[k] = std::log(std::exp(ell[k + 1]) + ak);
      H[k] = std::log(std::exp(eta[k + 1]) + ak);
    }
    ell[1] = L[1] - 5.0 * c;
    eta[1] = H[1] + 5.0 * c;
    if (eta[1] <= 10.0) break;
    if (shrink == kMaxShrinks) {
      Fprintf(0, "The range of the Asian payoff grid cannot be fitted\n");
      return COMPUTATION_FAILED;
    }
    c *= 0.95;
  }

  std::vector<double> x(kGrid + 1), z(kGrid + 1);
  std::vector<cx> v(kGrid + 1), W(kGrid + 1);
  auto source_grid = [&](int k) {
    for (int l = 0; l <= kGrid; l++) x[l] = ell[k] + l * (eta[k] - ell[k]) / kGrid;
  };
  source_grid(1);
  for (int l = 0; l <= kGrid; l++) v[l] = std::max(std::exp(x[l]) + a0, 0.0);

  // One expectation over an increment from the values v on the grid x to
  // the points z: W = (1/2 pi) inverse transform of F conj(phi).
  auto expectation = [&]() {
    DFT(v.data(), x.data(), kGrid, u.data(), N, F.data());
    for (int m = 0; m <= N; m++) F[m] *= phi_conj[m];
    DFT(F.data(), minus_u.data(), N, z.data(), kGrid, W.data());
    for (int i = 0; i <= kGrid; i++) W[i] /= 2.0 * M_PI;
  };
  for (int k = 1; k <= n - 1; k++) {
    for (int i = 0; i <= kGrid; i++) z[i] = L[k] + i * (H[k] - L[k]) / kGrid;
    expectation();
    source_grid(k + 1);
    for (int l = 0; l <= kGrid; l++) v[l] = interpolate(z, W, std::log(std::exp(x[l]) + ak));
  }
  std::fill(z.begin(), z.end(), L[n]);
  expectation();
  *P = W[0].real();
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
