// The pricing record MER1D_STD: its method table in menu order, the mixing
// check and the series shared by the two closed forms.
#include "mod/MER1D/MER1D_STD/mer1d_std.h"

#include <cmath>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/math/functions/poisson_series.h"
#include "kova/kova_normal.h"

int MER1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kMer1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

namespace {

// The series stops once the Poisson mass left out is below 1e-13: a
// coverage of 0.99999 left errors up to 1e-5 of the largest conditional
// price (2.5e-4 on an at-the-money call), visible in the fourth decimal.
constexpr double kTail = 1e-13;

// N(x) of a term whose standard deviation may be 0 (no diffusion and no
// jump variance): the limit of N(num/s) as s decreases to 0.
double cdf_term(double num, double s) {
  if (s > 0.0) return cdf_nor(num / s);
  return num >= 0.0 ? 1.0 : 0.0;
}

}  // namespace

int mer1d_series(const Mer1dInputs &in, bool put, double *price, double *delta) {
  const double T = in.T, K = in.K();
  const double L = in.lambda * T;
  const double c = in.m + in.v / 2.0;
  const double k = std::exp(c) - 1.0;
  const double lnSK = std::log(in.S / K) + (in.r - in.d - in.lambda * k) * T;
  // Conditional on n jumps the log-price is normal with variance s_n^2 and
  // the call is S e^(-qT) e^(n c - lambda k T) N(d1_n) - K e^(-rT) N(d2_n).
  // Weighted by the Poisson(L) law, the spot terms carry the weights of a
  // Poisson law of mean L' = L e^c (e^(-L) L^n/n! e^(n c - L k) =
  // e^(-L') L'^n/n!), whose mass sits near L' rather than L: with many jumps
  // (L = 1e6, L' = 1.08e6) the two sums cover different ranges of n, so
  // each is taken over its own law.
  const auto d1 = [&](long n, double *s) {
    *s = std::sqrt(in.sigma * in.sigma * T + n * in.v);
    return lnSK + n * c + *s * *s / 2.0;
  };
  double spot_sum = 0.0, strike_sum = 0.0;
  poisson_series(L * std::exp(c), kTail, [&](long n, double logw) {
    double s;
    const double num1 = d1(n, &s);
    const double N1 = cdf_term(num1, s);
    spot_sum += std::exp(logw) * (put ? 1.0 - N1 : N1);
  });
  poisson_series(L, kTail, [&](long n, double logw) {
    double s;
    const double num2 = d1(n, &s) - s * s;
    const double N2 = cdf_term(num2, s);
    strike_sum += std::exp(logw) * (put ? 1.0 - N2 : N2);
  });
  const double spot = in.S * std::exp(-in.d * T), strike = K * std::exp(-in.r * T);
  *price = put ? strike * strike_sum - spot * spot_sum : spot * spot_sum - strike * strike_sum;
  *delta = put ? -std::exp(-in.d * T) * spot_sum : std::exp(-in.d * T) * spot_sum;
  return quorvel_finite({*price, *delta});
}

// Menu order.
PricingMethod *MER1D_STD_methods[] = {&MER1D_STD_CF_Call_Merton,
                                      &MER1D_STD_CF_Put_Merton,
                                      &MER1D_STD_AP_Carr,
                                      &MER1D_STD_MC_Merton,
                                      &MER1D_STD_MC_Privault,
                                      &MER1D_STD_FD_ImpExp2,
                                      &MER1D_STD_TR_MSS_MER,
                                      &MER1D_STD_FD_AndersenAndreasen,
                                      &MER1D_STD_FD_ImpExp,
                                      &MER1D_STD_FD_Explicit,
                                      &MER1D_STD_AP_STATICHEDGING_CARRWU,
                                      nullptr};

DynamicTest *MER1D_STD_tests[] = {nullptr};

Pricing MER1D_STD_pricing = {"MER1D_STD", MER1D_STD_methods, MER1D_STD_tests, MER1D_STD_ChkMix};
