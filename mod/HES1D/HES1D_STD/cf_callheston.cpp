// European call and put by Heston's formula: the probabilities P1 and P2 as
// integrals of the characteristic function of the log-price, each over a
// finite range chosen from the decay of the integrand; the put over the same
// ranges as the call.
#include <cmath>
#include <complex>
#include <vector>

#include "common/error_msg.h"
#include "common/math/fourier/fourier_batch.h"
#include "common/math/levy/levy_complex.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_quadrature.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

using cplx = std::complex<double>;

// 12 ln 10: the integrand has decayed by about 1e-12 beyond the range.
constexpr double kLogTolerance = 27.63102111592855;
// Bound on the range when the decay rate of the integrand is close to 0 (a
// maturity of 1e-14 years still fits under it).
constexpr double kMaxRange = 1.0e9;
constexpr int kSubintervals = 200;
constexpr int kMaxSubintervals = 20000;
// Largest error estimate of an integral accepted from a failed integration
// (the probabilities then carry an error below about 3e-9).
constexpr double kMaxError = 1e-8;

struct HestonIntegrand {
  double lnS, lnK, T, mu, v, kappa, theta, sigma, rho;
  int j;  // 1 or 2
  double at_zero;
};

// Real part of exp(-i phi ln K) f_j(phi) / (i phi), with f_j written in the
// form whose logarithm stays on the principal branch: g = (e - d)/(e + d)
// with Re d >= 0 makes |g e^(-dT)| < 1, so (1 - g e^(-dT))/(1 - g) never
// winds round the origin as phi grows.
double integrand(double phi, void *params) {
  using levy_cx::exp_finite;
  using levy_cx::log_principal;
  using levy_cx::sqrt_principal;
  const HestonIntegrand &p = *static_cast<const HestonIntegrand *>(params);
  if (phi == 0.0) return p.at_zero;
  const double b = p.j == 1 ? p.kappa - p.rho * p.sigma : p.kappa;
  const double s = p.j == 1 ? 1.0 : -1.0;
  const double a = p.kappa * p.theta, s2 = p.sigma * p.sigma;
  // e = b - i rho sigma phi; d^2 = e^2 + sigma^2 (phi^2 - s i phi).
  const cplx e(b, -p.rho * p.sigma * phi);
  const cplx d = sqrt_principal(e * e + cplx(s2 * phi * phi, -s2 * s * phi));
  // With e+ = e + d and e- = e - d: g = e-/e+, 1 - g = 2d/e+, so
  // (1 - g E)/(1 - g) = N/(2d) with N = e+ - e- E, and since
  // e- e+ = e^2 - d^2 = -sigma^2 (phi^2 - s i phi),
  // D = (e-/sigma^2)(1 - E)/(1 - g E) = (s i phi - phi^2)(1 - E)/N.
  const cplx em = e - d, ep = e + d;
  const cplx E = exp_finite(-d * p.T);
  const cplx N = ep - em * E;
  const cplx D = cplx(-phi * phi, s * phi) * (1.0 - E) / N;
  const cplx L = log_principal(N / (2.0 * d));
  // X = C + D V0 + i phi (ln S - ln K), C = mu phi T i + (a/sigma^2)((e - d) T - 2 L);
  // Re(e^X/(i phi)) = e^(Re X) sin(Im X)/phi.
  const cplx X =
      (a / s2) * (em * p.T - 2.0 * L) + D * p.v + cplx(0.0, phi * (p.mu * p.T + p.lnS - p.lnK));
  double sin_x, cos_x;
  fast_math::sincos(X.imag(), &sin_x, &cos_x);
  return std::exp(X.real()) * sin_x / phi;
}

// Upper end of the range of P_j: the integrand decays like exp(-c phi) with
// c = (kappa theta T + V0) sqrt(1 - rho^2) / sigma; the logarithm of the mean
// m_j of ln(S_T/K) is floored at 0 so that m_j near 0 cannot shrink the range.
// With a small sigma the integrand is nearly Gaussian, exp(-Sigma phi^2/2)
// with Sigma the expected integrated variance, and decays more slowly than
// that estimate says: the range is at least the Gaussian one.
double upper_limit(double m, double c, double Sigma) {
  double u = 2.0 * (std::fmax(std::log(std::fabs(m)), 0.0) + kLogTolerance) / c;
  if (Sigma > 0.0) u = std::fmax(u, std::sqrt(4.0 * kLogTolerance / Sigma));
  if (!(u > 0.0) || u > kMaxRange) return kMaxRange;
  return u;
}

// The integrand at the 21 abscissae of a rule at once; the abscissae the
// line kernels leave out are evaluated one by one.
void integrand_vec(const double *phi, double *y, int n, void *params) {
  HestonIntegrand &p = *static_cast<HestonIntegrand *>(params);
  const HestonProbabilityModel model{
      p.mu * p.T + p.lnS - p.lnK, p.T, p.v, p.kappa, p.theta, p.sigma, p.rho, p.j, p.at_zero};
  heston_probability_integrand(model, phi, y, n);
  for (int i = 0; i < n; i++)
    if (std::isnan(y[i])) y[i] = integrand(phi[i], params);
}

// The adaptive integration with room for `limit` subintervals; returns the
// status of the integrator (0, or the codes of its failures) and its error
// estimate.
int integrate(HestonIntegrand &p, double upper, int limit, double *result, double *abserr) {
  KovaFuncVec F{integrand_vec, &p};
  const double lo = 0.0, epsabs = 1e-14, epsrel = 1e-10;
  int neval = 0, ier = 0, last = 0;
  std::vector<double> alist(limit), blist(limit), rlist(limit), elist(limit);
  std::vector<int> iord(limit);
  kova_dqagse_vec(&F, &lo, &upper, &epsabs, &epsrel, &limit, result, abserr, &neval, &ier,
                  alist.data(), blist.data(), rlist.data(), elist.data(), iord.data(), &last);
  return ier;
}

int probability(HestonIntegrand &p, double upper, double *P) {
  double result = 0.0, abserr = 0.0;
  int ier = integrate(p, upper, kSubintervals, &result, &abserr);
  // At very short maturities the range grows to millions and, away from
  // the money, holds thousands of oscillations: more subintervals.
  if (ier == 1) ier = integrate(p, upper, kMaxSubintervals, &result, &abserr);
  *P = 0.5 + result / M_PI;
  // The tolerances are tight: a roundoff flag on a finite result is normal.
  // A result whose error estimate stays large is refused.
  if (!std::isfinite(*P)) {
    Fprintf(0, "Heston's formula: the probability integral is not finite for these inputs\n");
    return COMPUTATION_FAILED;
  }
  if (ier != 0 && abserr > kMaxError) {
    Fprintf(0,
            "Heston's formula: the probability integral does not converge for these inputs "
            "(error estimate %g)\n",
            abserr / M_PI);
    return COMPUTATION_FAILED;
  }
  return 0;
}

}  // namespace

// P1 and P2 of Heston's formula (shared by the call and the put, over the
// same ranges so that the two satisfy put-call parity).
int hes1d_heston_probabilities(const Hes1dFormulaInputs &in, double *P1, double *P2) {
  const double S = in.S, K = in.K, T = in.T, r = in.r, divid = in.divid, v = in.v;
  const double kappa = in.kappa, theta = in.theta, sigma = in.sigma, rho = in.rho;
  const double a = kappa * theta, mu = r - divid, x = std::log(S / K);
  const double b1 = kappa - rho * sigma;
  double m1;
  if (b1 != 0.0)
    m1 = v * (1.0 - std::exp(-b1 * T)) / (2.0 * b1) + mu * T + x +
         (a / 2.0) * (b1 * T + std::exp(-b1 * T) - 1.0) / (b1 * b1);
  else
    m1 = v * T / 2.0 + mu * T + x + a * T * T / 4.0;
  double m2;
  if (kappa != 0.0)
    m2 = mu * T + x - (a / 2.0) * (kappa * T + std::exp(-kappa * T) - 1.0) / (kappa * kappa) -
         v * (1.0 - std::exp(-kappa * T)) / (2.0 * kappa);
  else
    m2 = mu * T + x - v * T / 2.0;  // the kappa -> 0 limit
  const double c = std::fabs((a * T + v) * std::sqrt(std::fmax(1.0 - rho * rho, 0.0)) / sigma);
  const double Sigma =
      kappa * T > 1e-8 ? theta * T + (v - theta) * (1.0 - std::exp(-kappa * T)) / kappa : v * T;
  HestonIntegrand p{std::log(S), std::log(K), T, mu, v, kappa, theta, sigma, rho, 1, m1};
  int err = probability(p, upper_limit(m1, c, Sigma), P1);
  if (err) return err;
  p.j = 2;
  p.at_zero = m2;
  return probability(p, upper_limit(m2, c, Sigma), P2);
}

namespace {

// The price and delta of the call (call true) or the put from P1 and P2.
int heston_formula(bool call, const Hes1dFormulaInputs &in, double *ptprice, double *ptdelta) {
  const double S = in.S, K = in.K, T = in.T, r = in.r, divid = in.divid;
  double P1 = NAN, P2 = NAN;
  const int err = hes1d_heston_probabilities(in, &P1, &P2);
  const double forward = S * std::exp(-divid * T), strike = K * std::exp(-r * T);
  const double carry = std::exp(-divid * T);
  *ptprice = call ? forward * P1 - strike * P2 : strike * (1.0 - P2) - forward * (1.0 - P1);
  *ptdelta = call ? carry * P1 : -carry * (1.0 - P1);
  if (err) return err;
  return quorvel_finite({*ptprice, *ptdelta});
}

template <bool Call>
int compute_formula(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  return heston_formula(
      Call, {in.S, in.K(), in.T, in.r, in.q, in.V0, in.kappa, in.theta, in.sigma, in.rho},
      &kResPrice(met->Res), &kResDelta(met->Res));
}

template <bool Call>
constexpr QuorvelAccepts formula_accepts = quorvel_accepts({Call ? "CallEuro" : "PutEuro"});

template <bool Call>
constexpr PricingMethod formula_record(const char *name) {
  return quorvel_method(name, quorvel_no_params, compute_formula<Call>, quorvel_price_delta,
                        quorvel_chk_accepts<formula_accepts<Call>>, CHK_ok,
                        quorvel_method_init<quorvel_no_params>);
}

}  // namespace

int CFCallHeston(const Hes1dFormulaInputs &in, double *ptprice, double *ptdelta) {
  return heston_formula(true, in, ptprice, ptdelta);
}

int CFPutHeston(const Hes1dFormulaInputs &in, double *ptprice, double *ptdelta) {
  return heston_formula(false, in, ptprice, ptdelta);
}

PricingMethod HES1D_STD_CF_CallHeston = formula_record<true>("CF_Call_Heston");
PricingMethod HES1D_STD_CF_PutHeston = formula_record<false>("CF_Put_Heston");
