// European or American option on a zero-coupon bond on the generalized tree:
// the payoff (with the option's own strike) of the bond at the option
// maturity, rolled back step by step with early exercise when the option's
// exercise flag is set, today included (the bond's price today is the
// curve's); the nominal is not applied.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

// Runs one backward sweep for both exercise styles and registers it under the four bond option
// names. t.V carries the option value from the last step to the root, while t.Z holds the exercise
// value of the step just reached, so the two must stand at the same step when they are compared.
// The exercise flag read from the option, not its name, decides whether that comparison takes
// place.
enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 200)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "tr_hullwhite1dgeneralized_zbo";
  return 0;
}

}  // namespace

int CALC_HullWhite1DGeneralized_STDi_TR_ZBOHW1DG(void *Opt, void *Mod, PricingMethod *met) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    const double Tm = in.T - t0, T = in.S - t0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    Hw1dgSetup s;
    if (int err = hw1dg_setup(Mod, T, false, &s)) return err;
    Hw1dgTree t(&s.model);
    if (SetTimeGridHW1dG(&t.tree, steps, 0.0, Tm) < 0) return static_cast<int>(COMPUTATION_FAILED);
    if (int err = hw1dg_tree_build(&t, &s.curve.zc)) return err;
    const NumFunc_1 *payoff = opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1;
    const int american = opt[STDI_EXERCISE].Vvalue.V_INT;
    // Works in two stages: the outer call fixes the step's time once, then the returned function
    // prices the bond at a node's rate r and applies the payoff. tk is captured by value because
    // it is gone once the outer call returns.
    auto exercise = [&](int k) {
      const double tk = hw1dg_step_time(&t, k);
      return [&, tk](double r) {
        return payoff->Compute(const_cast<VAR *>(payoff->Par),
                               DiscountFactor(&s.curve.zc, &s.model, tk, T, r));
      };
    };
    const int N = t.tree.N;
    if (int err = hw1dg_tree_fill(&t, t.V, N, exercise(N))) return err;
    // Stops at step 1 because the root is handled apart: with N = 3 the loop rolls 3 to 2 and 2 to
    // 1, and with N = 1 it does not run.
    for (int k = N; k >= 2; k--) {
      if (int err = hw1dg_tree_back(&t, t.V, k, k - 1)) return err;
      if (american == 0) continue;
      if (int err = hw1dg_tree_fill(&t, t.Z, k - 1, exercise(k - 1))) return err;
      for (int j = 0; j < t.V->size; j++) t.V->array[j] = std::fmax(t.V->array[j], t.Z->array[j]);
    }
    if (int err = hw1dg_tree_back(&t, t.V, 1, 0)) return err;
    price = t.V->array[0];
    // At the root the bond comes straight from the curve, so no node rate is needed.
    if (american != 0)
      price = std::fmax(price,
                        payoff->Compute(const_cast<VAR *>(payoff->Par), BondPrice(&s.curve.zc, T)));
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite1DGeneralized_STDi_TR_ZBOHW1DG(Option *opt, Model *) {
  for (const char *name : {"ZeroCouponCallBondEuro", "ZeroCouponCallBondAmer",
                           "ZeroCouponPutBondEuro", "ZeroCouponPutBondAmer"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HullWhite1DGeneralized_STDi_TR_ZBOHW1DG =
    quorvel_method("TR_HullWhite1dG_ZBO", kParams, CALC_HullWhite1DGeneralized_STDi_TR_ZBOHW1DG,
                   kResults, CHK_OPT_HullWhite1DGeneralized_STDi_TR_ZBOHW1DG, CHK_ok, Init);
