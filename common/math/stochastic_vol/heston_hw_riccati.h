// Characteristic function of the log-moneyness of a Heston spot with a
// domestic and a foreign Gaussian (Hull-White or Vasicek) short rate, in the
// affine approximation in which every product of sqrt(V_s) with a rate's
// Brownian motion has sqrt(V_s) replaced by the deterministic
//   E(s) = beta1 + beta2 exp(-beta3 s)  ~  E[sqrt(V_s)].
// The variance coefficient C(u, tau) is the Heston one; the constant term is
// a sum of time integrals over [0, T] taken by composite Simpson's rule with
// 50 subintervals. With y = ln(F_T/K) (under the domestic T-forward measure)
//   ln phi(u) = I1 - i u I2 + i u I3 + (u^2 + i u) Izeta + V0 C(u, T) + i u X,
// X the log-moneyness of the forward handed in by the caller, so that
// phi(0) = 1 and phi(-i) = exp(X) for any parameters.
#ifndef QUORVEL_COMMON_MATH_STOCHASTIC_VOL_HESTON_HW_RICCATI_H
#define QUORVEL_COMMON_MATH_STOCHASTIC_VOL_HESTON_HW_RICCATI_H

#include <complex>

// The Heston functions of the Riccati solution (u may be complex):
//   d(u) = sqrt((i rho gamma u - kappa)^2 - gamma^2 i u (i u - 1)),
//   g(u) = (kappa - i rho gamma u - d)/(kappa - i rho gamma u + d),
//   C(u, tau) = (1 - e^(-d tau))/(gamma^2 (1 - g e^(-d tau)))
//               (kappa - i u gamma rho - d).
// d is 0 when kappa or gamma is 0, and g is 1 when d is 0; C needs
// gamma != 0.
std::complex<double> heston_riccati_d(std::complex<double> u, double kappa, double gamma,
                                      double rho);
std::complex<double> heston_riccati_g(std::complex<double> u, double kappa, double gamma,
                                      double rho, std::complex<double> d);
std::complex<double> heston_riccati_C(std::complex<double> u, std::complex<double> d,
                                      std::complex<double> g, double tau, double kappa,
                                      double gamma, double rho);
// C(u, tau) with d(u) and g(u) computed here.
std::complex<double> heston_riccati_C(std::complex<double> u, double tau, double kappa,
                                      double gamma, double rho);

// Coefficients of E(s) = beta1 + beta2 exp(-beta3 s), fitted to the
// long-run level, to sqrt(V0) at s = 0 and to the mean of the square root
// of the noncentral chi-square law of V_1 at s = 1. When
// theta < gamma^2/(8 kappa) a message is printed, beta1 is taken as 0 and
// below_limit is set. When the fit at s = 1 has no real beta3 (the value
// there lies beyond the long-run level, as for a small gamma with V0 near
// theta) beta3 is taken as kappa, the decay rate of sqrt(E[V_s]) towards
// its long-run level, and fallback is set. valid is false when a value is
// not finite.
struct SqrtVarianceCurve {
  double beta1 = 0.0, beta2 = 0.0, beta3 = 0.0;
  bool below_limit = false;
  bool fallback = false;
  bool valid = true;
};
SqrtVarianceCurve heston_sqrt_variance_curve(double V0, double kappa, double theta, double gamma);

// The integral over [0, T] of E(s) (1 - exp(-lambda (T - s))), with the
// limits of its closed form at beta3 = 0, beta3 = lambda and lambda = 0.
double sqrt_variance_rate_integral(const SqrtVarianceCurve &E, double lambda, double T);

// The model as the characteristic function reads it. Indices of the
// correlations: 1 spot, 2 variance, 3 domestic rate, 4 foreign rate.
struct HestonHwRiccatiParams {
  double V0 = 0.0, kappa = 0.0, theta = 0.0, gamma = 0.0;  // variance
  double eta_d = 0.0, lambda_d = 0.0;                      // domestic rate
  double eta_f = 0.0, lambda_f = 0.0;                      // foreign rate
  double rho12 = 0.0, rho13 = 0.0, rho14 = 0.0, rho23 = 0.0, rho24 = 0.0, rho34 = 0.0;
  double T = 0.0;      // horizon, > 0
  double phase = 0.0;  // X, the log-moneyness of the forward
};

// The integrals over [0, T] of the constant term (Simpson's rule, 50
// subintervals), with psi_x(s) = (exp(-lambda_x (T - s)) - 1)/lambda_x:
//   I1 = int (kappa theta + rho23 gamma eta_d E psi_d) C(u, s) ds,
//   I2 = int rho23 gamma eta_d E psi_d C ds, I3 = int rho24 gamma eta_f E psi_f C ds,
//   Izeta = int zeta(s) ds (zeta as in heston_hw_zeta_integral).
struct HestonHwRiccatiIntegrals {
  std::complex<double> I1, I2, I3;
  double Izeta = 0.0;
};
HestonHwRiccatiIntegrals heston_hw_riccati_integrals(const HestonHwRiccatiParams &p,
                                                     const SqrtVarianceCurve &E,
                                                     std::complex<double> u);

// phi(u) of y = ln(F_T/K). Needs kappa > 0, gamma > 0, lambda_d > 0 and
// lambda_f > 0 (callers check them); the E(s) coefficients are those of
// heston_sqrt_variance_curve, computed once per call.
std::complex<double> heston_hw_chf(const HestonHwRiccatiParams &p, std::complex<double> u);

// The same with the E(s) coefficients given (to evaluate many u at once).
std::complex<double> heston_hw_chf(const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E,
                                   std::complex<double> u);

// The exact integral over [0, T] of the constant-term integrand
//   zeta(s) = rho34 eta_d eta_f psi_d psi_f + E(s)(rho13 eta_d psi_d
//             - rho14 eta_f psi_f) - (eta_f^2 psi_f^2 + eta_d^2 psi_d^2)/2,
// psi_x(s) = (exp(-lambda_x (T - s)) - 1)/lambda_x. Needs lambda_d > 0
// and lambda_f > 0; beta3 = 0 and lambda = beta3 take their limits.
double heston_hw_zeta_integral(const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E);

// Cosine coefficients of a call on the truncation range [a, b]:
// chi(c, d) = [e^d (cos alpha_d + omega sin alpha_d) - e^c (cos alpha_c +
// omega sin alpha_c)]/(1 + omega^2) and psi(c, d) = (sin alpha_d -
// sin alpha_c)/omega (d - c at omega = 0), with alpha_x = omega (x - a);
// cosine_Vk = (2 K/(b - a)) (chi(0, b) - psi(0, b)).
double cosine_function_xi(double d, double c, double alpha_d, double alpha_c, double omega);
double cosine_function_psi(double d, double c, double alpha_d, double alpha_c, double omega);
double cosine_Vk(double K, double a, double b, double omega);

// N terms of the cosine expansion of the call of strike K on [a, b] with
// phi of the parameters (their phase included), not discounted:
// sum' Re(phi(u_k) exp(-i u_k a)) cosine_Vk(K, a, b, u_k).
double heston_hw_cosine_call(const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E, double K,
                             double a, double b, int N);

// N terms of the cosine expansion of the put of strike K on [a, b], not
// discounted, by the shared cosine kit (the put's coefficients integrate
// over the part of [a, b] below 0; none when a >= 0). They stay below K,
// where the call's grow like e^b, so the call is best taken from the put
// by parity: since phi(-i) = exp(X), the undiscounted call is
// put + K (exp(X) - 1).
double heston_hw_cosine_put(const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E, double K,
                            double a, double b, int N);

// The most cosine terms the methods on this kit take: 2^22 price in a few
// seconds.
constexpr long long kHestonHwMostCosineTerms = 1LL << 22;

// 0 when the count N of cosine terms on [a, b] (the method's parameter
// `param`) is a power of two from the least whose highest frequency reaches
// where |phi| has decayed (cosine_least_terms) to kHestonHwMostCosineTerms;
// otherwise the refusal naming the range, and COMPUTATION_FAILED. Fewer
// terms than the law's width and its transform's decay ask for price a
// distorted density (4 terms print 41.4 for a call worth 13.9).
int heston_hw_cosine_terms_check(const char *method, const char *param,
                                 const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E,
                                 double a, double b, long long N);

// Truncation range [a, b] of the cosine expansion of y = ln(F_T/K): centred
// on the phase plus the leading variance and rate corrections to the mean,
//   c1 = (exp(-kappa T) - 1) V0/(2 kappa) + X + Omega,
// Omega = heston_hw_zeta_integral, with the half-width
// 10 sqrt(s^2 + sqrt(c4)), s the Heston standard deviation of the log-spot
// (with gamma and rho12) plus the rates' Gaussian one and c4 the fourth
// cumulant of y (by differences of ln phi on the imaginary axis; left out
// when not finite), bounded below by min_half_width.
void heston_hw_cosine_range(const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E,
                            double min_half_width, double *a, double *b);

// The curve E stands for E[sqrt(V_s)] only when theta >= gamma^2/(8 kappa);
// below, its long-run value has no square root and the terms it carries
// (a rate correlated with the spot or with the variance) are not the model's.
// 0 when the curve is sound or no such term is present; else a message on
// standard error naming the long-run variance (theta_label), its value and
// the range it takes, and COMPUTATION_FAILED.
int heston_hw_curve_check(const char *method, const char *theta_label,
                          const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E);

#endif
