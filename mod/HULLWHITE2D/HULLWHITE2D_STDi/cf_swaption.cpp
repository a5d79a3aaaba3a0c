// European payer or receiver swaption by integration over the first factor
// (the payoff record tells the side: a put is the payer, a call the
// receiver; its own strike plays no part).
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"

namespace {

int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, quorvel_no_params)) met->HelpDocName = "CF_SwaptionHW2D";
  return 0;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

int CALC_HullWhite2D_STDi_CF_EuropeanSwaption_HW2D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw2dInputs m = hw2d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    if (int err = hw2d_check_inputs(m)) return err;
    if (int err = hw2d_check_bond_speeds(m)) return err;
    // Dates beyond a curve file take its extrapolation.
    Hw2dCurve curve;
    if (int err = hw2d_curve(Mod, in.S - m.t, false, &curve)) return err;
    const bool payer = opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Compute != Call;
    if (int err =
            cf_ps_hw2d(&curve.zc, m, payer, in.N, in.delta, in.T - m.t, in.S - m.t, in.X, &price))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite2D_STDi_CF_EuropeanSwaption_HW2D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverSwaption") == 0
             ? 0
             : 1;
}

PricingMethod HullWhite2D_STDi_CF_EuropeanSwaption_HW2D = quorvel_method(
    "CF_SwaptionHW2D", quorvel_no_params, CALC_HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, kResults,
    CHK_OPT_HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, CHK_ok, Init);
