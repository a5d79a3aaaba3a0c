// Draws from the Bessel distribution of order nu and parameter a:
// P(m) = (a/2)^(2m + nu) / (I_nu(a) m! Gamma(m + nu + 1)), m = 0, 1, ...
#include "kova/kova_rand.h"

#include "kova/kova_bessel.h"
#include "kova/kova_specfun.h"

#include <cmath>

namespace {
// Sequential inversion walks from 0 to about the mode; beyond this mode the
// walk would take too long and the count could leave the range of int.
constexpr double MAX_MODE = 1e7;
}  // namespace

int kova_rng_bessel(double nu, double a, KovaRng *rng) {
  if (!(nu > -1.0) || !(a >= 0.0) || !std::isfinite(a) || !std::isfinite(nu)) return -1;
  const double mode = (std::sqrt(a * a + nu * nu) - nu) / 2.0;
  if (mode > MAX_MODE) {
    kova_error_soft("parameter too large for the Bessel draw", "kova_rng_bessel");
    return -1;
  }
  // The probability of 0 in logarithms, with the scaled Bessel function
  // e^-a I_nu(a): the unscaled values overflow or underflow for large a.
  double logP = 0.0;
  if (a > 0.0) {
    const double Is = kova_bessel_i_scaled(nu, a);
    if (!(Is > 0.0) || !std::isfinite(Is)) return -1;
    logP = nu * std::log(a / 2.0) - (std::log(Is) + a) - kova_lgamma(1.0 + nu);
  }
  const double u = kova_rng_uni(rng);
  if (a == 0.0) return 0;  // the law is a point mass at 0
  double P = std::exp(logP);
  if (u <= P) return 0;
  const double log_a2 = 2.0 * std::log(a);
  double S = 0.0;
  int m = 0;
  do {
    S += P;
    ++m;
    logP += log_a2 - std::log(4.0 * m * (m + nu));
    P = std::exp(logP);
    // Past the mode the terms only decrease: once they no longer change the
    // sum (u rounded just below the sum's limit), the tail is exhausted.
    if (m > mode && S + P == S) break;
  } while (S + P < u);
  return m;
}

int kova_rand_bessel(double nu, double a, int gen) {
  if (gen < 0 || gen >= KOVA_RNG_NB_IDS - 1 || KovaRngArray[gen] == nullptr)
    kova_error_fatal("generator index out of range", "kova_rand_bessel");
  return kova_rng_bessel(nu, a, KovaRngArray[gen]);
}
