// The closed forms of the Vasicek model: the zero-coupon bond P(t, S); the
// European call and put on it with their deltas; the cap (puts on the bonds
// of its periods) and floor (calls); the payer (puts on the coupon bond's
// zero-coupon bonds, struck at their values at the critical rate) and
// receiver (calls) swaptions.
#include "common/param_binder.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"
#include "mod/rate_methods/rate_records.h"

namespace {

int zcbond(void *Opt, void *Mod, PricingMethod *met) {
  double &price = kResPrice(met->Res);
  price = vasicek1d_model_inputs(Mod).P(stdi_inputs(Opt).S);
  return quorvel_finite({price});
}

int bond_option(void *Opt, void *Mod, PricingMethod *met, bool call) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const ZcBondOption o =
      call ? vasicek1d_zbc(m, in.T, in.S, in.K) : vasicek1d_zbp(m, in.T, in.S, in.K);
  kResPrice(met->Res) = o.price;
  kResDelta(met->Res) = o.delta;
  return quorvel_finite({o.price, o.delta});
}

int capfloor(void *Opt, void *Mod, PricingMethod *met, bool floor) {
  return rate_price(met, [&](double *price) {
    return vasicek1d_capfloor(vasicek1d_model_inputs(Mod), stdi_inputs(Opt), floor, price);
  });
}

int swaption(void *Opt, void *Mod, PricingMethod *met, bool payer) {
  return rate_price(met, [&](double *price) {
    return vasicek1d_swaption(vasicek1d_model_inputs(Mod), stdi_inputs(Opt), payer, price);
  });
}

}  // namespace

PricingMethod Vasicek1D_STDi_CF_ZCBond =
    rate_method<zcbond, RATE_OPT_ZC_BOND>("CF_Vasicek1d_ZCBond");
PricingMethod Vasicek1D_STDi_CF_ZCCallBondEuro =
    rate_flag_method<bond_option, true, RATE_OPT_ZB_CALL_EURO, quorvel_no_params,
                     quorvel_price_delta>("CF_Vasicek1d_ZBCallEuro");
PricingMethod Vasicek1D_STDi_CF_ZCPutBondEuro =
    rate_flag_method<bond_option, false, RATE_OPT_ZB_PUT_EURO, quorvel_no_params,
                     quorvel_price_delta>("CF_Vasicek1d_ZBPutEuro");
PricingMethod Vasicek1D_STDi_CF_Cap =
    rate_flag_method<capfloor, false, RATE_OPT_CAP>("CF_Vasicek1d_Cap");
PricingMethod Vasicek1D_STDi_CF_Floor =
    rate_flag_method<capfloor, true, RATE_OPT_FLOOR>("CF_Vasicek1d_Floor");
PricingMethod Vasicek1D_STDi_CF_PayerSwaption =
    rate_flag_method<swaption, true, RATE_OPT_PAYER_SWAPTION>("CF_Vasicek1d_PayerSwaption");
PricingMethod Vasicek1D_STDi_CF_ReceiverSwaption =
    rate_flag_method<swaption, false, RATE_OPT_RECEIVER_SWAPTION>("CF_Vasicek1d_ReceiverSwaption");
