// European payer swaption in closed form: puts on the coupon bond's
// zero-coupon bonds, struck at their values at the critical short rate.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"

namespace {

// Prices a European payer swaption by building the curve up to the swap's last date and passing it
// to hw1d_swaption, whose true argument selects the payer side.
int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

int CALC_HullWhite1D_STDi_CF_PayerSwaptionHW1D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw1dInputs m = hw1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  // Bound to the result slot itself, so hw1d_swaption writes straight into the method's output.
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    Hw1dCurve curve;
    // Dates become times from the model's current date, and a curve error returns before any
    // pricing.
    if (int err = hw1d_curve(Mod, in.S - m.t, &curve)) return err;
    if (int err = hw1d_swaption(&curve.zc, m, in, true, &price)) return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite1D_STDi_CF_PayerSwaptionHW1D(Option *opt, Model *) {
  // strcmp gives 0 only on an exact name match, so 0 is the accepting value.
  return std::strcmp(opt->Name, "PayerSwaption");
}

PricingMethod HullWhite1D_STDi_CF_PayerSwaptionHW1D = quorvel_method(
    "CF_HullWhite1d_PayerSwaption", quorvel_no_params, CALC_HullWhite1D_STDi_CF_PayerSwaptionHW1D,
    kResults, CHK_OPT_HullWhite1D_STDi_CF_PayerSwaptionHW1D, CHK_ok, Init);
