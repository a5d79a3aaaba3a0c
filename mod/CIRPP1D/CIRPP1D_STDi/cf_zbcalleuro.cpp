// European call on a zero-coupon bond in closed form (non-central chi-square
// laws), with its sensitivity to the bond price.
#include <cstring>

#include "common/compute_guard.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"

// Prices the call by building the curve up to the option maturity T, valuing the bonds maturing at
// T and S with zcbond, and passing both to cirpp1d_zbo. An error code from either step leaves the
// lambda before price and delta are written.
int CALC_CirPP1D_STDi_CF_ZCCallBondEuro(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double &delta = met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    CirPP1dCurve curve;
    if (int err = cirpp1d_curve(Mod, in.T, &curve)) return err;
    const double PT = zcbond(&curve.zc, m, m.r, m.t, in.T);
    const double PS = zcbond(&curve.zc, m, m.r, m.t, in.S);
    CirPP1dBondOption o;
    // The true argument raises a negative critical factor value to 0, where both chi-square
    // probabilities, and so the call, are 0.
    if (int err = cirpp1d_zbo(&curve.zc, m, m.t, in.T, in.S, in.K, PT, PS, true, &o)) return err;
    price = o.call;
    delta = o.chi1;
    return quorvel_finite({price, delta});
  });
}

int CHK_OPT_CirPP1D_STDi_CF_ZCCallBondEuro(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponCallBondEuro");
}

PricingMethod CirPP1D_STDi_CF_ZCCallBondEuro = quorvel_method(
    "CF_Cirpp1d_ZBCallEuro", quorvel_no_params, CALC_CirPP1D_STDi_CF_ZCCallBondEuro,
    quorvel_price_delta, CHK_OPT_CirPP1D_STDi_CF_ZCCallBondEuro, CHK_ok, CirPP1D_STDi_Init);
