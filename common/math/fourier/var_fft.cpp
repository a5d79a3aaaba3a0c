// Value at risk by FFT of the tempered stable log-return, and the bracketing
// searches.
#include "common/math/fourier/var_fft.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/backward_fourier.h"
#include "common/math/wiener_hopf/wh_backward.h"
#include "common/math/wiener_hopf/wh_reach.h"

namespace {

// Vectors of 2n + 2 doubles alive at once.
constexpr long long kVectorsPerPricing = 4;
// Bisection halves the bracket: 64 rounds cover any long n.
constexpr int kMaxBisections = 64;
// Decay lengths of the upper tail kept inside the window: e^-30 of its
// density is left beyond the upper end.
constexpr double kTailDecays = 30.0;

struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using Vect = std::unique_ptr<KovaVect, VectDeleter>;

// Shared bisection; `increasing` selects the comparisons.
int bracket(long n, KovaVect *v, long *lo, long *hi, double y, bool increasing) {
  *lo = *hi = 0;
  if (v == nullptr || n < 1 || n > v->size) return 0;
  const double *a = v->array;
  *hi = n;
  if (increasing ? a[0] >= y : a[0] <= y) *hi = 0;
  for (int round = 0; round<kMaxBisections && * hi> * lo + 1; ++round) {
    const long mid = (*lo + *hi) / 2;
    if (increasing ? y > a[mid] : a[mid] > y)
      *lo = mid;
    else
      *hi = mid;
  }
  return 1;
}

}  // namespace

int var_fft(const WienerHopfInputs &in, double alpha, double *value_at_risk,
            double *tail_expectation) {
  const double mu = in.levy.drift, S0 = in.spot, lambda1 = in.levy.lambda_minus,
               lambda2 = in.levy.lambda_plus, nu1 = in.levy.nu_plus, nu2 = in.levy.nu_minus,
               c1 = in.levy.c_plus, c2 = in.levy.c_minus, tau = in.maturity, h = in.grid.h,
               K = in.strike, scale = in.grid.scale;
  *value_at_risk = *tail_expectation = 0.0;
  if (!(alpha > 0) || !(alpha < 1)) return UNTREATED_CASE;
  if (const int bad = wh_grid_check(h, scale)) return bad;
  if (!(h > 0) || !std::isfinite(h) || !(tau >= 0) || !std::isfinite(tau)) return UNTREATED_CASE;
  const long n = wh_half_size(scale * 1.3862943611198906, h);
  if (n == 0) return MEMORY_ALLOCATION_FAILURE;
  if (const int err = wh_check_storage(n, kVectorsPerPricing)) return err;
  const long N = 2 * n;

  // The window [shift - n h, shift + n h) leans towards the slower of the two
  // exponential tails: its upper end stays kTailDecays decay lengths of the
  // upper tail above the mean drift when the window is wider than that, the
  // rest of the width goes below. The mass beyond an end wraps around to the
  // other end; a slowly decaying lower tail left outside a centred window
  // would shift the quantile up and, wrapped to the top where the price
  // e^x is large, swamp the tail expectation.
  const double half = n * h;
  const double upper = std::max(mu * tau, 0.0) + kTailDecays / -lambda1;
  const double shift = -lambda1 > lambda2 ? std::min(upper - half, 0.0) : 0.0;

  Vect mass(kova_vect_create_from_zero(N + 2)), cf(kova_vect_create_from_zero(N + 2));
  if (!mass || !cf) return MEMORY_ALLOCATION_FAILURE;

  // Characteristic function of the log-return over tau at xi_k = k pi/(n h),
  // and the spectrum of the unit mass at node n.
  const double B = c2 * std::pow(lambda2, nu2) + c1 * std::pow(-lambda1, nu1);
  const double dxi = M_PI / (n * h);
  double xi = 0.0;
  double *c = cf->array, *u = mass->array;
  for (long k = 0; k <= n; ++k) {
    double re = 0.0, im = 0.0;
    if (k > 0) {
      const double m2 = std::pow(lambda2 * lambda2 + xi * xi, 0.5 * nu2);
      const double t2 = nu2 * std::atan(xi / lambda2);
      const double m1 = std::pow(lambda1 * lambda1 + xi * xi, 0.5 * nu1);
      const double t1 = nu1 * std::atan(xi / lambda1);
      re = B - c2 * m2 * std::cos(t2) - c1 * m1 * std::cos(t1);
      im = -c2 * m2 * std::sin(t2) - c1 * m1 * std::sin(t1) - mu * xi;
    }
    const double modulus = std::exp(-tau * re);
    const double phase = -tau * im - shift * xi;  // the law of x - shift
    if (k == 0) {
      c[0] = 1.0;
      u[0] = 1.0;
    } else if (k == n) {
      c[1] = modulus * std::cos(phase);
      u[1] = 1.0;
    } else {
      c[2 * k] = modulus * std::cos(phase);
      c[2 * k + 1] = modulus * std::sin(phase);
      u[2 * k] = k % 2 == 0 ? 1.0 : -1.0;
      u[2 * k + 1] = 0.0;
    }
    xi += dxi;
  }
  expectation(n, mass.get(), cf.get());
  const double *p = mass->array;

  // Quantile node: the first where the cumulative probability reaches alpha.
  double below = 0.0;  // probability of the nodes before j
  long j = 0;
  for (; j < N - 2; ++j) {
    if (below + p[j] >= alpha) break;
    below += p[j];
  }
  const double x_alpha = (j - n) * h + shift;
  *value_at_risk = S0 * std::exp(x_alpha) - K;
  // Upper tail of mass 1 - alpha: the part of node j above the level alpha,
  // then every node above it.
  double tail = (below + p[j] - alpha) * std::exp(x_alpha);
  for (long i = j + 1; i < N; ++i) tail += std::exp((i - n) * h + shift) * p[i];
  *tail_expectation = S0 * tail / (1.0 - alpha) - K;
  return 0;
}

double var_fft_log_return_sd(const WienerHopfInputs &in) {
  const double lambda1 = in.levy.lambda_minus, lambda2 = in.levy.lambda_plus, nu1 = in.levy.nu_plus,
               nu2 = in.levy.nu_minus, c1 = in.levy.c_plus, c2 = in.levy.c_minus;
  const double rate = c2 * nu2 * (nu2 - 1.0) * std::pow(lambda2, nu2 - 2.0) +
                      c1 * nu1 * (nu1 - 1.0) * std::pow(-lambda1, nu1 - 2.0);
  return std::sqrt(std::max(rate, 0.0) * std::max(in.maturity, 0.0));
}

double var_fft_largest_step(const WienerHopfInputs &in) {
  return var_fft_log_return_sd(in) / kVarFftSdPerStep;
}

double var_fft_smallest_scale(const WienerHopfInputs &in) {
  const double reach =
      std::fabs(in.levy.drift * in.maturity) + kVarFftSdPerHalfWidth * var_fft_log_return_sd(in);
  return reach / 1.3862943611198906;  // the half width is scale ln 4
}

int froot(long n, KovaVect *v, long *lo, long *hi, double y) {
  return bracket(n, v, lo, hi, y, true);
}

int frootm(long n, KovaVect *v, long *lo, long *hi, double y) {
  return bracket(n, v, lo, hi, y, false);
}
