// The pricing record VARSWAP3D_STD: its method table, consistency check and
// the checks its methods share.
#include "mod/VARSWAP3D/VARSWAP3D_STD/varswap3d_std.h"

#include <cmath>
#include <cstring>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "opt/STD/STD.h"

// Guards a pricing at two stages: the mix check reads the raw parameters for date order and vector
// lengths, and the shared check tests a completed working record for signs, ranges and finiteness.
// Both return zero to accept, and a refusal comes with a printed reason. The tables that follow
// join the methods and the mix check into one pricing record, each list ending in a null pointer.
int VARSWAP3D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kVarswap3dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return varswap3d_check_vectors(mod->ModelParams) != 0 ? 1 : 0;
}

int varswap3d_std_check(const svs_model *m, const char *method) {
  const char *why = nullptr;
  // Lengths come first because the loop below indexes nu by kappa's size. The negated comparisons
  // also refuse NaN, for which every ordered comparison is false.
  if (m->nu->size != m->kappa->size)
    why = "\"Volatility of Volatility\" and \"Mean Reversion Factor\" must have the same length";
  else if (!(m->sigma0 >= 0.0) || !std::isfinite(m->sigma0))
    why = "\"Current Variance\" (the base volatility) must not be negative";
  else if (!(m->S0 > 0.0) || !std::isfinite(m->S0))
    why = "\"Spot\" must be positive";
  else if (!(m->strike >= 0.0) || !std::isfinite(m->strike))
    why = "the strike must not be negative";
  else if (!(m->T > 0.0) || !std::isfinite(m->T))
    why = "the maturity must come after the current date";
  else if (!std::isfinite(m->r) || !std::isfinite(m->divid))
    why = "the interest and dividend rates must be above -100";
  else if (!(std::fabs(m->rho) <= 1.0))
    why = "\"Correlation\" must lie in [-1, 1]";
  // Stops at the first bad factor: kappa = {2, 0, 0.8} ends after k = 1. An earlier reason skips
  // the loop entirely.
  for (int k = 0; why == nullptr && k < m->kappa->size; k++)
    if (!(m->kappa->array[k] > 0.0) || !std::isfinite(m->kappa->array[k]))
      why = "every \"Mean Reversion Factor\" must be positive";
    else if (!std::isfinite(m->nu->array[k]))
      why = "every \"Volatility of Volatility\" must be finite";
  if (why == nullptr) return 0;
  Fprintf(2, "%s: %s\n", method, why);
  return UNTREATED_CASE;
}

// Menu order.
PricingMethod *VARSWAP3D_STD_methods[] = {&VARSWAP3D_STD_FD_AchdouPommier,
                                          &VARSWAP3D_STD_MC_VARSWAP3D, nullptr};

DynamicTest *VARSWAP3D_STD_tests[] = {nullptr};

Pricing VARSWAP3D_STD_pricing = {"VARSWAP3D_STD", VARSWAP3D_STD_methods, VARSWAP3D_STD_tests,
                                 VARSWAP3D_STD_ChkMix};
