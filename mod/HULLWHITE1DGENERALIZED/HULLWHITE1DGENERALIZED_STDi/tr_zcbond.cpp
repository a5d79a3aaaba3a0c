// Zero-coupon bond on the generalized tree: 1 on every node of the last step,
// rolled back to the root. The curve file is not range-tested: beyond its
// last maturity the curve is extrapolated.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

// Prices the bond by handing the raw model parameters to tr_zcbond1d, with no set-up or tree of
// its own, and registers the method under one option name. The step count is checked first, and
// the result goes straight into the method's price slot.
enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "tr_hullwhite1dgeneralized_zcbond";
  return 0;
}

}  // namespace

int CALC_HullWhite1DGeneralized_STDi_TR_ZCBondHW1dG(void *Opt, void *Mod, PricingMethod *met) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    // S is the bond's maturity date; the time to it, counted from the current date, is the one
    // option input this price needs.
    const double T = in.S - t0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    VAR *mod = static_cast<VAR *>(Mod);
    // The address of price is passed, so the value is already in the result slot when the finite
    // test below reads it; an error code skips that test.
    if (int err = tr_zcbond1d(
            mod[HW1DG_INITIAL_YIELD_CURVE].Vvalue.V_INT, HullWhite1DGeneralized_GetCurve(mod),
            mod[HW1DG_CAPLET_CURVE].Vvalue.V_INT, steps, &price,
            HullWhite1DGeneralized_GetYield(mod), mod[HW1DG_SPEED].Vvalue.V_DOUBLE, T))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite1DGeneralized_STDi_TR_ZCBondHW1dG(Option *opt, Model *) {
  for (const char *name : {"ZeroCouponBond"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HullWhite1DGeneralized_STDi_TR_ZCBondHW1dG = quorvel_method(
    "TR_HullWhite1dG_ZCBond", kParams, CALC_HullWhite1DGeneralized_STDi_TR_ZCBondHW1dG, kResults,
    CHK_OPT_HullWhite1DGeneralized_STDi_TR_ZCBondHW1dG, CHK_ok, Init);
