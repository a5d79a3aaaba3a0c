// The pricing record BS1D_DOUBLIM: its method table in menu order, the
// consistency check, the Kunitomo-Ikeda series, the vanilla boundary value
// and the option check of the closed forms.
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/date_check.h"
#include "common/dynamic_tests.h"
#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"

int BS1D_DOUBLIM_ChkMix(Option *opt, Model *mod) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(opt->OptionParams, mod->ModelParams);
  int failures = 0;
  failures += date_past_maturity(0.0, in.T, DATE_NOT_AT_MATURITY);
  if (in.lower->Compute(in.lower->Par, in.t) > in.S && in.parisian == 0) {
    Fprintf(2, "Limit Down greater than spot!\n");
    failures++;
  }
  if (in.S > in.upper->Compute(in.upper->Par, in.t) && in.parisian == 0) {
    Fprintf(2, "Limit Up lower than spot!\n");
    failures++;
  }
  return failures;
}

namespace {

// Sums of the A_n and B_n terms of the series for n = -5..5: the call
// (put) price is s e^(-divid t) A - K e^(-r t) B (its negative). The
// forward limits of the call and the put are U and L. The strike enters
// the series as the inner end of the range where the payoff is positive:
// a call struck below L (a put struck above U) pays on the whole of
// (L, U), so that end is the limit, and one struck beyond the other limit
// never pays.
// The spot, the time to maturity, the rate, the dividend yield and the
// volatility of one valuation.
struct Market {
  double s, t, r, divid, sigma;
};

void kunitomo_ikeda_sums(bool call, double L, double U, double K, const Market &mk, double *sum_a,
                         double *sum_b) {
  const double s = mk.s, t = mk.t, r = mk.r, divid = mk.divid, sigma = mk.sigma;
  *sum_a = 0;
  *sum_b = 0;
  if (call ? K >= U : K <= L) return;
  const double b = r - divid, v = sigma * std::sqrt(t);
  const double m = (b + sigma * sigma / 2) * t, c = 2 * b / (sigma * sigma) + 1;
  const double lL = std::log(L), lU = std::log(U), ls = std::log(s);
  const double lK = std::log(call ? std::max(K, L) : std::min(K, U));
  const double lF = call ? lU : lL;  // second level of the first pair
  double a = 0, bb = 0;
  for (int n = -5; n <= 5; n++) {
    // ln(s U^(2n) / L^(2n)) and ln(L^(2n+2) / (s U^(2n))).
    const double up = ls + 2 * n * (lU - lL);
    const double down = (2 * n + 2) * lL - ls - 2 * n * lU;
    double z1, z2, z3, z4;
    if (call) {
      z1 = (up - lK + m) / v;
      z2 = (up - lF + m) / v;
      z3 = (down - lK + m) / v;
      z4 = (down - lF + m) / v;
    } else {
      z1 = (up - lF + m) / v;
      z2 = (up - lK + m) / v;
      z3 = (down - lF + m) / v;
      z4 = (down - lK + m) / v;
    }
    const double ratio = n * (lU - lL);                   // ln (U/L)^n
    const double reflected = (n + 1) * lL - n * lU - ls;  // ln (L^(n+1) / (U^n s))
    a += std::exp(ratio * c) * (cdf_nor(z1) - cdf_nor(z2)) -
         std::exp(reflected * c) * (cdf_nor(z3) - cdf_nor(z4));
    bb += std::exp(ratio * (c - 2)) * (cdf_nor(z1 - v) - cdf_nor(z2 - v)) -
          std::exp(reflected * (c - 2)) * (cdf_nor(z3 - v) - cdf_nor(z4 - v));
  }
  *sum_a = a;
  *sum_b = bb;
}

int kunitomo_ikeda(bool call, NumFunc_1 *lower, NumFunc_1 *upper, NumFunc_1 *payoff,
                   const Market &mk, double *price, double *delta) {
  const double s = mk.s, t = mk.t, r = mk.r, divid = mk.divid;
  const double L = lower->Compute(lower->Par, 0), U = upper->Compute(upper->Par, 0);
  const double K = kDoublimPayoffStrike(payoff->Par);
  double a = 0, b = 0;
  kunitomo_ikeda_sums(call, L, U, K, mk, &a, &b);
  const double value = s * std::exp(-divid * t) * a - K * std::exp(-r * t) * b;
  *price = call ? value : -value;
  *delta = 0;
  return 0;
}

}  // namespace

int BS1D_DOUBLIM_CallOut_KunitomoIkeda_91_lib(const Bs1dDoublimInputs &in, double *price,
                                              double *delta) {
  return kunitomo_ikeda(true, in.lower, in.upper, in.payoff, {in.S, in.T, in.r, in.q, in.sigma},
                        price, delta);
}

int BS1D_DOUBLIM_PutOut_KunitomoIkeda_91_lib(const Bs1dDoublimInputs &in, double *price,
                                             double *delta) {
  return kunitomo_ikeda(false, in.lower, in.upper, in.payoff, {in.S, in.T, in.r, in.q, in.sigma},
                        price, delta);
}

double BS1D_DOUBLIM_Boundary_lib(NumFunc_1 *payoff, double s, double t, double r, double divid,
                                 double sigma) {
  const double K = kDoublimPayoffStrike(payoff->Par);
  double price = 0, delta = 0;
  if (payoff->Compute == Call)
    kova_cf_call_bs(s, K, t, r, divid, sigma, &price, &delta);
  else if (payoff->Compute == Put)
    kova_cf_put_bs(s, K, t, r, divid, sigma, &price, &delta);
  return price;
}

int bs1d_doublim_closed_form_flags(Option *opt, Model *) {
  const VAR *o = opt->OptionParams;
  return kDoublimParisian(o) != 0 || kDoublimRebateFlag(o) != 1 ? 1 : 0;
}

// Menu order.
PricingMethod *BS1D_DOUBLIM_methods[] = {&BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda,
                                         &BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda,
                                         &BS1D_DOUBLIM_CF_CallIn_KunitomoIkeda,
                                         &BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda,
                                         &BS1D_DOUBLIM_AP_Out_Laplace,
                                         &BS1D_DOUBLIM_FD_Psor_Out,
                                         &BS1D_DOUBLIM_FD_Psor_In,
                                         &BS1D_DOUBLIM_FD_Cryer_Out,
                                         &BS1D_DOUBLIM_FD_Cryer_In,
                                         &BS1D_DOUBLIM_FD_Gauss_In,
                                         &BS1D_DOUBLIM_FD_Gauss_Out,
                                         &BS1D_DOUBLIM_FD_Fem_Out,
                                         &BS1D_DOUBLIM_TR_Ritchken_In,
                                         &BS1D_DOUBLIM_TR_Ritchken_Out,
                                         &BS1D_DOUBLIM_MC_OutBaldi,
                                         &BS1D_DOUBLIM_MC_InBaldi,
                                         &BS1D_DOUBLIM_MC_ParisianOut,
                                         &BS1D_DOUBLIM_MC_ParisianIn,
                                         &BS1D_DOUBLIM_AP_LaplaceDoubleParisian,
                                         &BS1D_DOUBLIM_TR_AGZ,
                                         nullptr};

DynamicTest *BS1D_DOUBLIM_tests[] = {&BS1D_DOUBLIM_test, nullptr};

Pricing BS1D_DOUBLIM_pricing = {"BS1D_DOUBLIM", BS1D_DOUBLIM_methods, BS1D_DOUBLIM_tests,
                                BS1D_DOUBLIM_ChkMix};
