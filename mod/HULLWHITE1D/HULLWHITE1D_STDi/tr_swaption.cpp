// European payer or receiver swaption on the tree: the coupon bond against
// par at the expiry (the payoff record tells the side), rolled back to today.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 200)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

// Checks the inputs, fits the tree to the curve, then takes the node payoffs at the expiry back to
// step 0; the first non-zero code ends the run before the price is written.
int CALC_HullWhite1D_STDi_TR_SwaptionHW1D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw1dInputs m = hw1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    // Times are counted from the model's date m.t: T0 is the expiry, T the end of the swap.
    const double T0 = in.T - m.t, T = in.S - m.t;
    int steps = 0;
    if (int err = hw1d_step_count(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    // The number of payments comes from a division by delta; the negated test also stops a NaN.
    if (!(in.delta > 0.0)) {
      Fprintf(2, "Reset Period must be positive!\n");
      // The lambda's return type is deduced, so its returns must agree on int.
      return static_cast<int>(COMPUTATION_FAILED);
    }
    Hw1dCurve curve;
    if (int err = hw1d_curve(Mod, T0, &curve)) return err;
    Hw1dTree t(m.a, m.sigma);
    // The grid ends at T0, so the last step holds the exercise values.
    if (int err = SetTimeGrid(&t.tree, steps, T0)) return err;
    if (int err = hw1d_tree_build(&t, &curve.zc)) return err;
    double unit = 0.0;
    // With T0 = 1, delta = 0.5 and T = 2.95, floor(3.9 + 0.2) gives 4 payments, the last at 3. The
    // rate in.X enters through the coupons, as the payoff's strike is set to 1.
    if (int err = tr_hw1d_swaption(&t, &curve.zc, opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1, in.delta, T0,
                                   T, in.X, &unit))
      return err;
    price = in.N * unit;
    return quorvel_finite({price});
  });
}

// Returns 0 to accept the option, 1 to refuse it; names must match exactly, case included.
int CHK_OPT_HullWhite1D_STDi_TR_SwaptionHW1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverSwaption") == 0
             ? 0
             : 1;
}

PricingMethod HullWhite1D_STDi_TR_SwaptionHW1D =
    quorvel_method("TR_HullWhite1d_Swaption", kParams, CALC_HullWhite1D_STDi_TR_SwaptionHW1D,
                   kResults, CHK_OPT_HullWhite1D_STDi_TR_SwaptionHW1D, CHK_ok, Init);
