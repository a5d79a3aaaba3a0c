// The closed forms of the CIR++ model: the zero-coupon bond (the curve's
// price at time 0, the CIR++ bond at the short rate of the current date
// otherwise); the European call (non-central chi-square laws) and put (by
// parity, its bonds the CIR++ expression at every current date) on it, with
// their sensitivities to the bond price; the cap (1 + K delta times puts on
// zero-coupon bonds) and floor (calls); the payer (puts on the coupon bond's
// zero-coupon bonds, struck at their values at the critical short rate) and
// receiver (calls) swaptions.
#include "common/param_binder.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"
#include "mod/rate_methods/rate_records.h"

namespace {

int zcbond_price(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_price(met, [&](double *price) {
    CirPP1dCurve curve;
    if (int err = cirpp1d_check_bond_date(m, in.S)) return err;
    if (int err = cirpp1d_curve(Mod, in.S, &curve)) return err;
    *price = zcbond(&curve.zc, m, m.r, m.t, in.S);
    return 0;
  });
}

int bond_option(void *Opt, void *Mod, PricingMethod *met, bool call) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = kResPrice(met->Res);
  double &delta = kResDelta(met->Res);
  return quorvel_guard([&] {
    CirPP1dCurve curve;
    if (int err = cirpp1d_curve(Mod, in.T, &curve)) return err;
    const auto bond = call ? zcbond : zcb_cirpp1d;
    const double PT = bond(&curve.zc, m, m.r, m.t, in.T);
    const double PS = bond(&curve.zc, m, m.r, m.t, in.S);
    CirPP1dBondOption o;
    if (int err = cirpp1d_zbo(&curve.zc, m, m.t, in.T, in.S, in.K, PT, PS, call, &o)) return err;
    price = call ? o.call : o.put;
    delta = call ? o.chi1 : o.chi1 - 1.0;
    return quorvel_finite({price, delta});
  });
}

int capfloor(void *Opt, void *Mod, PricingMethod *met, bool floor) {
  return cirpp1d_cf_product(Opt, Mod, met, cirpp1d_capfloor, floor);
}

int swaption(void *Opt, void *Mod, PricingMethod *met, bool payer) {
  return cirpp1d_cf_product(Opt, Mod, met, cirpp1d_swaption, payer);
}

}  // namespace

PricingMethod CirPP1D_STDi_CF_ZCBond =
    rate_method<zcbond_price, RATE_OPT_ZC_BOND>("CF_Cirpp1d_ZCBond");
PricingMethod CirPP1D_STDi_CF_ZCCallBondEuro =
    rate_flag_method<bond_option, true, RATE_OPT_ZB_CALL_EURO, quorvel_no_params,
                     quorvel_price_delta>("CF_Cirpp1d_ZBCallEuro");
PricingMethod CirPP1D_STDi_CF_ZCPutBondEuro =
    rate_flag_method<bond_option, false, RATE_OPT_ZB_PUT_EURO, quorvel_no_params,
                     quorvel_price_delta>("CF_Cirpp1d_ZBPutEuro");
PricingMethod CirPP1D_STDi_CF_Cap =
    rate_flag_method<capfloor, false, RATE_OPT_CAP>("CF_Cirpp1d_Cap");
PricingMethod CirPP1D_STDi_CF_Floor =
    rate_flag_method<capfloor, true, RATE_OPT_FLOOR>("CF_Cirpp1d_Floor");
PricingMethod CirPP1D_STDi_CF_PayerSwaption =
    rate_flag_method<swaption, true, RATE_OPT_PAYER_SWAPTION>("CF_Cirpp1d_PayerSwaption");
PricingMethod CirPP1D_STDi_CF_ReceiverSwaption =
    rate_flag_method<swaption, false, RATE_OPT_RECEIVER_SWAPTION>("CF_Cirpp1d_ReceiverSwaption");
