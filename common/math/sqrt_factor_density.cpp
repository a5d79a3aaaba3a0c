// The square-root factor's transition density and its quadrature.
#include "common/math/sqrt_factor_density.h"

#include <cmath>

#include "kova/kova_bessel.h"
#include "kova/kova_func.h"
#include "kova/kova_quadrature.h"
#include "kova/kova_specfun.h"

// c = 0 makes k the quotient 0/0, so c must be nonzero; a negative c still gives k > 0 when T > 0.
SqrtFactorLaw sqrt_factor_law(double z0, double delta, double c, double T) {
  const double e = std::exp(-c * T);
  const double k = c / (2.0 * (1.0 - e));
  return SqrtFactorLaw{k, z0 * k * e, delta / 2.0 - 1.0};
}

double sqrt_factor_density(const SqrtFactorLaw &law, double z) {
  const double kz = law.k * z;
  const double x = 2.0 * std::sqrt(kz * law.lambda);
  // Only the Bessel order flips sign below -1 (delta = -1: nu = -1.5, order 1.5); the power term
  // keeps nu.
  const double order = law.nu >= -1.0 ? law.nu : -law.nu;
  // Summed as logs so that large factors cancel before exp; the final + x undoes the Bessel
  // scaling by exp(-x). Needs z and lambda above 0.
  const double log_f = std::log(law.k) - law.lambda - kz +
                       0.5 * law.nu * std::log(kz / law.lambda) +
                       std::log(kova_bessel_i_scaled(order, x)) + x;
  return std::exp(log_f);
}

// Half of erfc(x / sqrt 2), halved in logs: x = 0 gives exp(-ln 2) = 0.5.
double normal_upper_tail(double x) { return std::exp(kova_sf_log_erfc(x / M_SQRT2) - M_LN2); }

// The range is fixed to [0, 1], so g must include the change of variable for another range.
int sqrt_factor_integrate(double (*g)(double u, void *params), void *params, double epsabs,
                          double epsrel, double *value, double *abserr) {
  KovaFunc F{g, params};
  int neval = 0;
  return kova_integration_qag(&F, 0.0, 1.0, epsabs, epsrel, 0, value, abserr, &neval);
}
