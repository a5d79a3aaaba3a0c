// Transition density of the square-root factor dZ = (delta - c Z) dt +
// 2 sqrt(Z) dW over a horizon T, the normal tail in logarithms, and the
// quadrature of a function of z over (0, inf) after the map z = (1 - u)/u.
#ifndef QUORVEL_COMMON_MATH_FUNCTIONS_SQRT_FACTOR_DENSITY_H
#define QUORVEL_COMMON_MATH_FUNCTIONS_SQRT_FACTOR_DENSITY_H

// The constants of the density from z0 over T: with e = exp(-c T),
// k = c / (2 (1 - e)), lambda = z0 k e and nu = delta / 2 - 1.
struct SqrtFactorLaw {
  double k, lambda, nu;
};
SqrtFactorLaw sqrt_factor_law(double z0, double delta, double c, double T);

// f(z) = k exp(-lambda - k z) (k z / lambda)^(nu/2) I(2 sqrt(k z lambda)),
// the Bessel function of order nu when nu >= -1 (delta >= 0), of order |nu|
// otherwise (the factor absorbed at 0, the density then defective).
// Evaluated in logarithms with the exponentially scaled Bessel function.
double sqrt_factor_density(const SqrtFactorLaw &law, double z);

// N(-x) = erfc(x / sqrt 2) / 2, accurate far in the tail.
double normal_upper_tail(double x);

// The integral over [0, 1] of g, the integrand in z of (0, inf) already
// mapped by z = (1 - u)/u and divided by u^2 (so 0 at u = 0), by adaptive
// Gauss-Kronrod with extrapolation: the factor's density is singular at
// z = 0 below dimension 2, where a fixed rule misses the third digit.
// Returns 0 when the tolerances were met, nonzero otherwise (the value and
// its error estimate are stored in both cases).
int sqrt_factor_integrate(double (*g)(double u, void *params), void *params, double epsabs,
                          double epsrel, double *value, double *abserr);

// A European option whose put is the integral over the factor's law of
// put_integrand (mapped as for sqrt_factor_integrate), plus, when
// density_integrand is given (the factor absorbed at 0), the discounted
// strike K exp(-mu T) times the mass the density misses; the call by
// put-call parity on the spot S0. Quadrature tolerances 1e-10; when the
// quadrature stops short of them, an error estimate up to 1e-7 times
// (K + S0 + 1) is still accepted (1e-7 for the mass). Special-function
// messages are silenced during the integration. Returns COMPUTATION_FAILED
// with a message when the accuracy is not reached.
int sqrt_factor_euro_price(bool call, double S0, double K, double mu, double T,
                           double (*put_integrand)(double u, void *params),
                           double (*density_integrand)(double u, void *params), void *params,
                           double *V);

#endif
