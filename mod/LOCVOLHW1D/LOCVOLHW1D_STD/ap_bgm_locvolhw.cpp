// European call by an expansion around a Black formula: the total variance
// joins the local volatility at the spot, the variance of the integrated
// short rate and their covariance; two correction coefficients, of first
// order in beta - 1, weight spot derivatives of the Black price.
//
// With x = kappa T the rate terms are T-scaled functions of x whose closed
// forms cancel to high order when x is small (the variance of the
// integrated rate behaves as xi^2 T^3 / 3, the corrections as powers of x
// divided by x^4): below x = 1 they are summed from their power series.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/LOCVOLHW1D/LOCVOLHW1D_STD/locvolhw1d_std.h"
#include "common/method_accepts.h"

namespace {

// Largest sum of the expansion's two coefficients.
constexpr double kMaxCorrection = 0.5;

int refuse(const char *why) {
  Fprintf(0, "AP_BGM_Locvolhw: %s\n", why);
  return UNTREATED_CASE;
}

}  // namespace

namespace {

// Sum over n >= n0 of coef(n) x^(n - n0), for 0 < x < 1, the terms taken
// until they no longer change the sum (they fall at least as 2^n / n!).
template <class Coef>
double power_series(double x, int n0, Coef coef) {
  double sum = 0.0, xn = 1.0;
  for (int n = n0; n < n0 + 60; n++) {
    const double term = coef(n) * xn;
    sum += term;
    if (std::fabs(term) <= 1e-17 * std::fabs(sum)) break;
    xn *= x;
  }
  return sum;
}

// (-1)^n / n!, built up along the series.
double signed_inv_factorial(int n) {
  double v = 1.0;
  for (int i = 1; i <= n; i++) v /= -i;
  return v;
}

// The rate functions of x = kappa T:
//  phi = (e^-x - 1 + x) / x^2  (the integral of B over [0, T] is T^2 phi);
//  h = (x + 2 e^-x - e^-2x / 2 - 3/2) / x^3  (variance of the integrated
//      rate, xi^2 T^3 h);
//  a = (4 (x - 1) e^-x + 2 e^-2x + 2 (x - 1)^2) / x^4 and
//  b = (2 (2x + 1) e^-x + 3x^2 - 2x - 2) / x^3  (the correlated parts of C2).
struct RateFunctions {
  double phi, h, a, b;
};

RateFunctions rate_functions(double x) {
  RateFunctions f;
  if (x >= 1.0) {
    const double e1 = std::exp(-x), e2 = std::exp(-2.0 * x);
    f.phi = (e1 - 1.0 + x) / (x * x);
    f.h = (x + 2.0 * e1 - e2 / 2.0 - 1.5) / (x * x * x);
    f.a = (4.0 * (x - 1.0) * e1 + 2.0 * e2 + 2.0 * (x - 1.0) * (x - 1.0)) / (x * x * x * x);
    f.b = (2.0 * (2.0 * x + 1.0) * e1 + 3.0 * x * x - 2.0 * x - 2.0) / (x * x * x);
    return f;
  }
  f.phi = power_series(x, 0, [](int n) {
    // (-1)^n / (n + 2)!
    return signed_inv_factorial(n + 2);
  });
  f.h = power_series(
      x, 3, [](int n) { return signed_inv_factorial(n) * (2.0 - std::ldexp(1.0, n - 1)); });
  f.a = power_series(x, 4, [](int n) {
    return signed_inv_factorial(n) * (std::ldexp(1.0, n + 1) - 4.0 * n - 4.0);
  });
  f.b = power_series(x, 3, [](int n) { return signed_inv_factorial(n) * (2.0 - 4.0 * n); });
  return f;
}

}  // namespace

LocvolhwTerms locvolhw_terms(double S0, double T, double xi, double kappa, double v, double beta,
                             double rho, double f) {
  const RateFunctions g = rate_functions(kappa * T);
  const double s0 = v * std::exp((beta - 1.0) * std::log(S0));
  LocvolhwTerms t;
  // The two variance terms of the bond price cancel: P = exp(-f T).
  t.P = std::exp(-f * T);
  t.Sigma = s0 * s0 * T + xi * xi * T * T * T * g.h + 2.0 * rho * s0 * xi * T * T * g.phi;
  t.C2 = (beta - 1.0) * s0 * s0 / 4.0 *
         (s0 * s0 * T * T + rho * s0 * xi * T * T * T * g.b +
          rho * rho * xi * xi * T * T * T * T * g.a);
  const double w = s0 * T + rho * xi * T * T * g.phi;
  t.C3 = (beta - 1.0) * s0 * s0 / 2.0 * w * w;
  return t;
}

int AP_BGM_Locvolhw(const LocvolhwInputs &in, double *price) {
  const double S0 = in.S0, K = in.K, T = in.T, xi = in.xi, kappa = in.kappa, v = in.v,
               beta = in.beta, rho = in.rho, f = in.f;
  if (!(S0 > 0.0) || !(K > 0.0) || !(T > 0.0))
    return refuse("the spot, the strike and the maturity must be positive");
  if (!(kappa > 0.0)) return refuse("\"kappa\" must be positive");
  const LocvolhwTerms t = locvolhw_terms(S0, T, xi, kappa, v, beta, rho, f);
  if (!(t.Sigma > 0.0)) return refuse("the total variance is not positive");
  // The expansion is of first order in beta - 1 about the Black price of
  // total variance Sigma: its corrections weight prices of the size of the
  // forward by C2 and C3, which must stay small against 1 (a "csi" of 1e12
  // priced the call at -64,238 from coefficients of 1e19 that cancel).
  const double size = std::fabs(t.C2) + std::fabs(t.C3);
  if (!(size <= kMaxCorrection)) {
    Fprintf(0,
            "AP_BGM_Locvolhw: the expansion's coefficients reach %g (total "
            "variance %g from \"csi\" %g, \"v\" %g, \"beta\" %g, maturity %g); they must stay "
            "within %g\n",
            size, t.Sigma, xi, v, beta, T, kMaxCorrection);
    return UNTREATED_CASE;
  }
  const double P = t.P, Sigma = t.Sigma, sq = std::sqrt(Sigma);
  const double F = S0 / P;
  const double d1 = (Sigma / 2.0 + std::log(S0 / (K * P))) / sq;
  const double d2 = d1 - sq;
  const double N1 = kova_cdfnor(d1), N2 = kova_cdfnor(d2);
  const double n1 = kova_normal_density(d1), n2 = kova_normal_density(d2);
  const double A1 = F * (N1 + n1 / sq) - K * n2 / sq;
  const double A2 = F * (N1 + 2.0 * n1 / sq - n1 * d1 / Sigma) + K * n2 * d2 / Sigma;
  const double s32 = Sigma * sq;
  const double A3 = F * (N1 + 3.0 * n1 / sq - 3.0 * n1 * d1 / Sigma + n1 * (d1 * d1 - 1.0) / s32) -
                    K * n2 * (d2 * d2 - 1.0) / s32;
  const double value = P * (F * N1 - K * N2 + t.C2 * A1 - (t.C2 + t.C3) * A2 + t.C3 * A3);
  if (quorvel_finite({value}) != QUORVEL_OK) {
    Fprintf(0, "AP_BGM_Locvolhw: the price is not finite\n");
    return COMPUTATION_FAILED;
  }
  *price = value;
  return QUORVEL_OK;
}

int CALC_LOCVOLHW1D_STD_AP_BGM_Locvolhw(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = kStdMaturity(opt) - kLocvolhw1dCurrentDate(mod);
  const double K = kStdPayoffStrike(kStdPayoff(opt)->Par);
  const LocvolhwInputs in{kLocvolhw1dSpot(mod),
                          K,
                          T,
                          kLocvolhw1dCsi(mod),
                          kLocvolhw1dKappa(mod),
                          kLocvolhw1dV(mod),
                          kLocvolhw1dBeta(mod),
                          kLocvolhw1dRho(mod),
                          kLocvolhw1dForwardRate(mod)};
  return AP_BGM_Locvolhw(in, &kResPrice(met->Res));
}

static constexpr QuorvelAccepts LOCVOLHW1D_STD_AP_BGM_Locvolhw_accepts = quorvel_accepts({"CallEuro"});

PricingMethod LOCVOLHW1D_STD_AP_BGM_Locvolhw =
    quorvel_method("AP_BGM_Locvolhw", quorvel_no_params, CALC_LOCVOLHW1D_STD_AP_BGM_Locvolhw,
                   quorvel_list({quorvel_result("Price")}), quorvel_chk_accepts<LOCVOLHW1D_STD_AP_BGM_Locvolhw_accepts>,
                   CHK_ok, quorvel_method_init<quorvel_no_params>);
