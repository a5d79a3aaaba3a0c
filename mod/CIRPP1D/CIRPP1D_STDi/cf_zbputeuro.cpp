// European put on a zero-coupon bond in closed form, by parity with the call;
// its bonds are the CIR++ expression at every current date.
#include <cstring>

#include "common/compute_guard.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"

int CALC_CirPP1D_STDi_CF_ZCPutBondEuro(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double &delta = met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    CirPP1dCurve curve;
    if (int err = cirpp1d_curve(Mod, in.T, &curve)) return err;
    const double PT = zcb_cirpp1d(&curve.zc, m, m.r, m.t, in.T);
    const double PS = zcb_cirpp1d(&curve.zc, m, m.r, m.t, in.S);
    CirPP1dBondOption o;
    if (int err = cirpp1d_zbo(&curve.zc, m, m.t, in.T, in.S, in.K, PT, PS, false, &o)) return err;
    price = o.put;
    delta = o.chi1 - 1.0;
    return quorvel_finite({price, delta});
  });
}

int CHK_OPT_CirPP1D_STDi_CF_ZCPutBondEuro(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponPutBondEuro");
}

PricingMethod CirPP1D_STDi_CF_ZCPutBondEuro = quorvel_method(
    "CF_Cirpp1d_ZBPutEuro", quorvel_no_params, CALC_CirPP1D_STDi_CF_ZCPutBondEuro,
    quorvel_price_delta, CHK_OPT_CirPP1D_STDi_CF_ZCPutBondEuro, CHK_ok, CirPP1D_STDi_Init);
