// The pricing record JarrowYildirim1D_STDf: its method table, the date check
// and the convexity exponent both methods use.
#include "mod/JARROWYILDIRIM1D/JARROWYILDIRIM1D_STDf/jarrowyildirim1d_stdf.h"

#include <cmath>

#include "common/date_check.h"
#include "common/error_msg.h"

// Ties the method table and an empty test list to a date check in one pricing record, and supplies
// the exponent that adjusts a forward index ratio for the correlation of rates and index. That
// exponent is built from jy_B at two horizons: the time to the period's start and the period's
// length.
int JarrowYildirim1D_STDf_ChkMix(Option *opt, Model *mod) {
  const double now = kJy1dCurrentDate(mod->ModelParams);
  const double maturity = kStdfContractMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// expm1 keeps the digits that 1 - exp(-a x) would lose when a x is small; a must not be 0. For a =
// 0.1 and x = 1 the result is about 0.9516.
double jy_B(double a, double x) { return -std::expm1(-a * x) / a; }

double jy_convexity(const VAR *model, double Tprev, double tau) {
  const double a_n = kJy1dANominal(model), a_r = kJy1dAReal(model);
  const double s_n = kJy1dSigmaNominal(model), s_r = kJy1dSigmaReal(model),
               s_I = kJy1dSigmaCpi(model);
  const double c1 = s_n * kJy1dRhoNr(model) / (a_n + a_r);
  const double x = Tprev - kJy1dCurrentDate(model);
  // Both are 0 when the period starts at the current date, which makes the whole exponent 0.
  const double Br = jy_B(a_r, x), Bn = jy_B(a_n, x);
  return s_r * jy_B(a_r, tau) *
         (Br * (s_I * kJy1dRhoRi(model) - 0.5 * s_r * Br + c1 * (1.0 + a_r * Bn)) - c1 * Bn);
}

// Menu order.
PricingMethod *JarrowYildirim1D_STDf_methods[] = {&JarrowYildirim1D_STDf_CF_YI_YYIIS,
                                                  &JarrowYildirim1D_STDf_CF_YI_IICAPLET, nullptr};

DynamicTest *JarrowYildirim1D_STDf_tests[] = {nullptr};

Pricing JarrowYildirim1D_STDf_pricing = {"JarrowYildirim1D_STDf", JarrowYildirim1D_STDf_methods,
                                         JarrowYildirim1D_STDf_tests, JarrowYildirim1D_STDf_ChkMix};
