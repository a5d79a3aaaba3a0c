// Zero-coupon bond on the tree: 1 on every path of the last level (the
// bond maturity), rolled back and read at the current date.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/LRSHJM1D/LRSHJM1D_STDi/lrshjm1d_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

// The calculation checks the step count, builds the curve up to the bond maturity, lays the grid,
// builds the tree, fills its last level and rolls it back into the price slot. Each step needs the
// one before, and the first nonzero code ends the run.
enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_LRSHJM1D_STDi_TR_ZCBondLRS1D(void *Opt, void *Mod, PricingMethod *met) {
  const Lrs1dInputs m = lrs1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    // Cleared first, so a return before the roll-back leaves 0 and not an earlier price.
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    RateCurve curve;
    if (int err = lrs1d_curve(Mod, in.S, &curve)) return err;
    // The tree is given the address of the curve's zc, so the curve is declared first and
    // destroyed last.
    Lrs1dTree t(m.params, &curve.zc);
    if (SetTimegridLRS1D(&t.tree, steps, m.t0, in.S) < 0) return lrs1d_grid_refused();
    if (int err = lrs1d_tree_build(&t)) return err;
    const int N = t.tree.N;
    if (int err = lrs1d_fill(&t, t.V, N, [](double, double) { return 1.0; })) return err;
    // With no payoff and exercise flag 0, the roll-back only discounts.
    if (int err = lrs1d_price_at_t0(&t, N, m.t0, m.r0, nullptr, 0, 0.0, &price)) return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_LRSHJM1D_STDi_TR_ZCBondLRS1D(Option *opt, Model *) {
  for (const char *name : {"ZeroCouponBond"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod LRSHJM1D_STDi_TR_ZCBondLRS1D =
    quorvel_method("TR_LRS1D_ZCBond", kParams, CALC_LRSHJM1D_STDi_TR_ZCBondLRS1D, kResults,
                   CHK_OPT_LRSHJM1D_STDi_TR_ZCBondLRS1D, CHK_ok, Init);
