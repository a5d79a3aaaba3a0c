// The square-root factor's transition density and its quadrature.
#include "common/math/functions/sqrt_factor_density.h"

#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_bessel.h"
#include "kova/kova_func.h"
#include "kova/kova_quadrature.h"
#include "kova/kova_specfun.h"

// Here e is the decay factor over T. With c = 1 and T = log 2, e = 0.5, k = 1 and lambda = z0 / 2.
// k comes out positive for either sign of c, but c or T equal to 0 makes 1 - e vanish, so both
// must be nonzero.
SqrtFactorLaw sqrt_factor_law(double z0, double delta, double c, double T) {
  const double e = std::exp(-c * T);
  const double k = c / (2.0 * (1.0 - e));
  return SqrtFactorLaw{k, z0 * k * e, delta / 2.0 - 1.0};
}

double sqrt_factor_density(const SqrtFactorLaw &law, double z) {
  const double kz = law.k * z;
  const double x = 2.0 * std::sqrt(kz * law.lambda);
  // Just the Bessel order changes sign; the power of kz / lambda below keeps the signed nu. For
  // delta = -1, nu = -1.5 and the order is 1.5.
  const double order = law.nu >= -1.0 ? law.nu : -law.nu;
  // The closing + x undoes the exp(-x) scaling of the Bessel function. Summing logarithms keeps a
  // tiny exponential and a huge Bessel value from underflowing or overflowing separately.
  const double log_f = std::log(law.k) - law.lambda - kz +
                       0.5 * law.nu * std::log(kz / law.lambda) +
                       std::log(kova_bessel_i_scaled(order, x)) + x;
  return std::exp(log_f);
}

double normal_upper_tail(double x) { return std::exp(kova_sf_log_erfc(x / M_SQRT2) - M_LN2); }

int sqrt_factor_integrate(double (*g)(double u, void *params), void *params, double epsabs,
                          double epsrel, double *value, double *abserr) {
  KovaFunc F{g, params};
  int neval = 0;
  return kova_integration_qag(&F, 0.0, 1.0, epsabs, epsrel, 0, value, abserr, &neval);
}

int sqrt_factor_euro_price(bool call, double S0, double K, double mu, double T,
                           double (*put_integrand)(double u, void *params),
                           double (*density_integrand)(double u, void *params), void *params,
                           double *V) {
  constexpr double kEps = 1e-10;
  constexpr double kAcceptedError = 1e-7;
  // The tails of the integrands would flood the output with special-function
  // messages; they are restored before returning.
  kova_deactivate_mtherr();
  const double discounted_strike = K * std::exp(-mu * T);
  double put = 0.0, err = 0.0;
  // A nonzero return is not yet a failure: with S0 = K = 100, an error estimate up to 2.01e-5
  // still passes.
  bool accurate = sqrt_factor_integrate(put_integrand, params, kEps, kEps, &put, &err) == 0 ||
                  err <= kAcceptedError * (K + S0 + 1.0);
  if (density_integrand != nullptr) {
    double mass = 0.0, mass_err = 0.0;
    accurate = accurate && (sqrt_factor_integrate(density_integrand, params, kEps, kEps, &mass,
                                                  &mass_err) == 0 ||
                            mass_err <= kAcceptedError);
    // Paths absorbed at 0 are missing from the density, and there the put pays the whole strike.
    put += (1.0 - mass) * discounted_strike;
  }
  kova_activate_mtherr();
  // The finiteness test also rejects a NaN that the quadrature reported as converged. *V is left
  // unwritten on this path.
  if (!accurate || !std::isfinite(put)) {
    Fprintf(0, "The integration over the factor's law did not reach its accuracy\n");
    return COMPUTATION_FAILED;
  }
  *V = call ? put + S0 - discounted_strike : put;
  return 0;
}
