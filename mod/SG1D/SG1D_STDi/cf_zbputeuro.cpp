// European put on a zero-coupon bond in closed form.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"

namespace {

int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, quorvel_no_params))
    met->HelpDocName = "cf_quadratic1d_zbputeuro";
  return 0;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

int CALC_SG1D_STDi_CF_ZCPutBondEuroSG1D(void *Opt, void *Mod, PricingMethod *met) {
  const Sg1dInputs m = sg1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    Sg1dCurve curve;
    if (int err = sg1d_curve(Mod, in.T - m.t, &curve)) return err;
    // Tested up to S, not T, because the put needs bond coefficients at both dates; past a failing
    // point their square root would not be a number.
    if (int err = sg1d_check_fit(&curve.zc, m.a, m.sigma, in.S - m.t)) return err;
    // Dates become times from the current date: t = 1, T = 2, S = 5 give an expiry of 1 and a bond
    // maturity of 4.
    price = zb_put_quad1d(&curve.zc, m.a, m.sigma, in.T - m.t, in.S - m.t, in.K);
    return quorvel_finite({price});
  });
}

int CHK_OPT_SG1D_STDi_CF_ZCPutBondEuroSG1D(Option *opt, Model *) {
  // strcmp gives 0 on a match, so 0 accepts the option.
  return std::strcmp(opt->Name, "ZeroCouponPutBondEuro");
}

PricingMethod SG1D_STDi_CF_ZCPutBondEuroSG1D = quorvel_method(
    "CF_SquareGaussian1d_ZBPutEuro", quorvel_no_params, CALC_SG1D_STDi_CF_ZCPutBondEuroSG1D,
    kResults, CHK_OPT_SG1D_STDi_CF_ZCPutBondEuroSG1D, CHK_ok, Init);
