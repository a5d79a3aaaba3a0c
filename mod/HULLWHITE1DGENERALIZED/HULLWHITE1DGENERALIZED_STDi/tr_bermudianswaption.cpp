// Bermudan payer (receiver) swaption on the generalized tree, exercisable
// into the remaining swap on T0, T0 + delta, ..., T - delta: the exercise
// value is a put (call) at par on the remaining coupon bond. The payoff is
// evaluated on a copy with "Strike" 1.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber per Period", QUORVEL_INTEGERTYPE, 50)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

// Leaves the help document name alone unless quorvel_method_defaults returns true.
int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams))
    met->HelpDocName = "tr_hullwhite1dgeneralized_bermudianswaption";
  return 0;
}

}  // namespace

// Starts from the exercise value on the last exercise date and works back: roll to the previous
// date, take the larger of holding and exercising on each node, and repeat down to the first date
// Tm. From there the value is rolled to today without further exercise.
int CALC_HullWhite1DGeneralized_STDi_TR_BermudianSwaptionHW1DG(void *Opt, void *Mod,
                                                               PricingMethod *met) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    const double Tm = in.T - t0, T = in.S - t0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_INT, &steps)) return err;
    int periods = 0;
    if (int err = rate_period_count(T - Tm + 0.2 * in.delta, in.delta, &periods)) return err;
    Hw1dgSetup s;
    // The false skips the test of the curve's range against T.
    if (int err = hw1dg_setup(Mod, T, false, &s)) return err;
    if (periods < 1) return 0;  // no swap
    // The swap's end is rebuilt from whole periods, so the exercise dates and payments stay
    // aligned with the grid even if T is slightly off.
    const double end = Tm + periods * in.delta;
    Hw1dgTree t(&s.model);
    if (int err = SetTimeGrid_TenorHW1dG(&t.tree, steps, Tm, end, in.delta)) return err;
    if (int err = hw1dg_tree_build(&t, &s.curve.zc)) return err;
    // Strike 1 is par of the coupon bond; the nominal is applied only to the final price.
    StdiPayoff unit(Opt, 1.0);
    // The last exercise date lies one period before the end, where a single payment remains.
    int k = hw1dg_tree_step(&t, end - in.delta);
    if (int err =
            BermudianSwaption_InitialPayoffHW1D(k, &t, &s.curve.zc, t.V, unit, in.delta, end, in.X))
      return err;
    // With 4 periods i runs over 2, 1, 0, where 2, 3 and 4 payments remain. With 1 period the loop
    // is skipped and the swaption is European.
    for (int i = periods - 2; i >= 0; i--) {
      const int ks = hw1dg_tree_step(&t, Tm + i * in.delta);
      if (int err = hw1dg_tree_back(&t, t.V, k, ks)) return err;
      k = ks;
      if (int err = BermudianSwaption_InitialPayoffHW1D(k, &t, &s.curve.zc, t.Z, unit, in.delta,
                                                        end, in.X))
        return err;
      // V holds the continuation value and Z the exercise value. Both must be on step ks here, so
      // that entry j is the same node in each; the rollback therefore comes before the comparison.
      for (int j = 0; j < t.V->size; j++) t.V->array[j] = std::fmax(t.V->array[j], t.Z->array[j]);
    }
    if (int err = hw1dg_tree_back(&t, t.V, k, 0)) return err;
    price = in.N * t.V->array[0];
    return quorvel_finite({price});
  });
}

// Accepts both payer and receiver, since the payoff built from Opt decides between put and call.
int CHK_OPT_HullWhite1DGeneralized_STDi_TR_BermudianSwaptionHW1DG(Option *opt, Model *) {
  for (const char *name : {"PayerBermudanSwaption", "ReceiverBermudanSwaption"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HullWhite1DGeneralized_STDi_TR_BermudianSwaptionHW1DG =
    quorvel_method("TR_HullWhite1dG_BermudianSwaption", kParams,
                   CALC_HullWhite1DGeneralized_STDi_TR_BermudianSwaptionHW1DG, kResults,
                   CHK_OPT_HullWhite1DGeneralized_STDi_TR_BermudianSwaptionHW1DG, CHK_ok, Init);
