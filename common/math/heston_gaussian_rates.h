// The approximate characteristic function of the Heston model with two
// Gaussian (Hull-White or Vasicek) short rates, a domestic d and a foreign
// f, the four Brownian motions correlated: index 1 the spot (or rate of
// exchange), 2 the variance, 3 the domestic rate, 4 the foreign rate.
// Where a rate's Brownian motion meets the square root of the variance,
// sqrt(V_s) is replaced by the deterministic proxy
// E(s) = beta1 + beta2 exp(-beta3 s) of E[sqrt(V_s)], which makes the model
// affine: the variance coefficient is Heston's C(u, s) and the constant
// term a sum of integrals over [0, T] by Simpson's rule.
#ifndef QUORVEL_COMMON_MATH_HESTON_GAUSSIAN_RATES_H
#define QUORVEL_COMMON_MATH_HESTON_GAUSSIAN_RATES_H

#include <complex>

struct HestonGaussianRates {
  double V0, kappa, theta, gamma;  // Heston variance
  double lambda_d, eta_d;          // domestic rate: mean reversion, volatility
  double lambda_f, eta_f;          // foreign rate
  double rho12, rho13, rho14, rho23, rho24, rho34;
};

// The proxy of E[sqrt(V_s)]: beta1 = sqrt(theta - gamma^2/(8 kappa)) the
// long-run value, beta2 = sqrt(V0) - beta1, beta3 fitted at s = 1 to the
// mean of the non-central chi-square law of V_1 (0 when beta2 = 0 or the
// fit is degenerate). kappa and gamma must not be 0. valid is false when
// theta < gamma^2/(8 kappa); beta1 is then taken as 0.
struct SqrtVarianceProxy {
  double beta1 = 0.0, beta2 = 0.0, beta3 = 0.0;
  bool valid = true;
};
SqrtVarianceProxy sqrt_variance_proxy(double V0, double kappa, double theta, double gamma);

// int_0^T (beta1 + beta2 exp(-beta3 s)) (1 - exp(-lambda (T - s))) ds, with
// the limits of its closed form at beta3 = 0, beta3 = lambda, lambda = 0.
double proxy_decay_integral(const SqrtVarianceProxy &p, double lambda, double T);

// Heston's C(u, tau) of the variance, for real u.
std::complex<double> heston_variance_coefficient(double u, double tau, double kappa, double gamma,
                                                 double rho12);

// The constant term's integrals over [0, T] (Simpson's rule, 50
// subintervals), with psi_x(s) = (exp(-lambda_x (T - s)) - 1)/lambda_x:
// I1 = int (kappa theta + rho23 gamma eta_d E psi_d) C(u, s) ds,
// I2 = int rho23 gamma eta_d E psi_d C ds, I3 = int rho24 gamma eta_f E psi_f C ds,
// Izeta = int rho34 eta_d eta_f psi_d psi_f + E (rho13 eta_d psi_d -
// rho14 eta_f psi_f) - (eta_f^2 psi_f^2 + eta_d^2 psi_d^2)/2 ds.
struct HestonGaussianRatesIntegrals {
  std::complex<double> I1, I2, I3;
  double Izeta;
};
HestonGaussianRatesIntegrals heston_gaussian_rates_integrals(double u, const HestonGaussianRates &m,
                                                             const SqrtVarianceProxy &proxy,
                                                             double T);

// The characteristic function of ln(S_T / F0) for real u, F0 the forward,
// under the domestic T-forward measure (the phase i u ln(F0/K) is the
// caller's): exp(I1 - i u I2 + i u I3 + (u^2 + i u) Izeta + V0 C(u, T)).
// kappa, gamma, lambda_d and lambda_f must not be 0.
std::complex<double> heston_gaussian_rates_chf(double u, const HestonGaussianRates &m,
                                               const SqrtVarianceProxy &proxy, double T);

// The exact integral over [0, T] of the function zeta of the constant term
// (the log-price's second cumulant from the rates), which centres the
// truncation ranges of the cosine expansions.
double heston_gaussian_rates_omega(const HestonGaussianRates &m, const SqrtVarianceProxy &proxy,
                                   double T);

// Cosine coefficients of a call on the truncation range [a, b]:
// chi(c, d) = [e^d (cos alpha_d + omega sin alpha_d) - e^c (cos alpha_c +
// omega sin alpha_c)]/(1 + omega^2) and psi(c, d) = (sin alpha_d -
// sin alpha_c)/omega (d - c at omega = 0), with alpha_x = omega (x - a);
// cosine_Vk = (2 K/(b - a)) (chi(0, b) - psi(0, b)).
double cosine_function_xi(double d, double c, double alpha_d, double alpha_c, double omega);
double cosine_function_psi(double d, double c, double alpha_d, double alpha_c, double omega);
double cosine_Vk(double K, double a, double b, double omega);

// N terms of the cosine expansion of the call of strike K on [a, b] with
// the kit's characteristic function and the phase X = ln(F0/K), not
// discounted: sum' Re(phi(u_k) exp(i u_k (X - a))) cosine_Vk(K, a, b, u_k).
double heston_gaussian_rates_cosine_call(double K, double X, double a, double b, int N,
                                         const HestonGaussianRates &m,
                                         const SqrtVarianceProxy &proxy, double T);

#endif
