// European call on a zero-coupon bond in closed form, struck at the payoff's
// strike; the nominal is not applied.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"

namespace {

// Prices a European call on a zero-coupon bond: the model and option inputs are read, the curve is
// built up to the bond's maturity, and the closed form's value goes into the single result.
int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

int CALC_HullWhite1D_STDi_CF_ZCCallBondEuroHW1D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw1dInputs m = hw1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    Hw1dCurve curve;
    if (int err = hw1d_curve(Mod, in.S - m.t, &curve)) return err;
    // The bond maturity comes before the option expiry, and the callee names them T and S, the
    // reverse of the fields here. With t = 0, T = 1 and S = 5, it prices a one-year option on a
    // five-year bond.
    price = cf_hw1d_zbcall(&curve.zc, m.a, m.sigma, in.S - m.t, in.T - m.t, in.K);
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite1D_STDi_CF_ZCCallBondEuroHW1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponCallBondEuro");
}

PricingMethod HullWhite1D_STDi_CF_ZCCallBondEuroHW1D = quorvel_method(
    "CF_HullWhite1d_ZBCallEuro", quorvel_no_params, CALC_HullWhite1D_STDi_CF_ZCCallBondEuroHW1D,
    kResults, CHK_OPT_HullWhite1D_STDi_CF_ZCCallBondEuroHW1D, CHK_ok, Init);
