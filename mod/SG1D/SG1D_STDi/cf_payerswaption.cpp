// European payer swaption in closed form: puts on the coupon bond's zero-coupon
// bonds, struck at their values at the critical short rate.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"

namespace {

// Prices a payer swaption by reading the inputs, building the curve to the final date, checking
// the fit and only then solving; the first nonzero error ends the run.
int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, quorvel_no_params))
    met->HelpDocName = "cf_quadratic1d_payerswaption";
  return 0;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

int CALC_SG1D_STDi_CF_PayerSwaptionSG1D(void *Opt, void *Mod, PricingMethod *met) {
  const Sg1dInputs m = sg1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  // A reference to the result slot, so the swaption routine writes straight into the method's
  // results.
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    Sg1dCurve curve;
    // The curve must reach in.S - m.t, the same horizon that the fit check covers next.
    if (int err = sg1d_curve(Mod, in.S - m.t, &curve)) return err;
    if (int err = sg1d_check_fit(&curve.zc, m.a, m.sigma, in.S - m.t)) return err;
    if (int err = sg1d_swaption(&curve.zc, m, in, true, &price)) return err;
    return quorvel_finite({price});
  });
}

// Passes on strcmp's result: 0 accepts the option, any other value refuses it.
int CHK_OPT_SG1D_STDi_CF_PayerSwaptionSG1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption");
}

PricingMethod SG1D_STDi_CF_PayerSwaptionSG1D = quorvel_method(
    "CF_SquareGaussian1d_PayerSwaption", quorvel_no_params, CALC_SG1D_STDi_CF_PayerSwaptionSG1D,
    kResults, CHK_OPT_SG1D_STDi_CF_PayerSwaptionSG1D, CHK_ok, Init);
