// The closed forms of the one-factor Hull-White model on the model's curve
// (read up to the contract maturity): the zero-coupon bond; the European
// call and put on it, struck at the payoff's strike, the nominal not applied;
// the cap (puts on zero-coupon bonds) and floor (calls); the payer (puts on
// the coupon bond's zero-coupon bonds, struck at their values at the
// critical short rate) and receiver (calls) swaptions.
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "mod/rate_methods/rate_records.h"

namespace {

enum class Product { ZC_BOND, CALL, PUT, CAP, FLOOR, PAYER, RECEIVER };

template <Product P>
int closed_form(void *Opt, void *Mod, PricingMethod *met) {
  const Hw1dInputs m = hw1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_price(met, [&](double *price) {
    Hw1dCurve curve;
    if (int err = hw1d_curve(Mod, in.S - m.t, &curve)) return err;
    const ZCMarketData *zc = &curve.zc;
    switch (P) {
      case Product::ZC_BOND: {
        double A, B;
        ZCPrice_CoefficientHW1D(zc, &A, &B, m.a, m.sigma, 0.0, in.S - m.t);
        *price = ZCPrice_Using_CoefficientHW1D(rate_curve_short_rate(zc), A, B);
        return 0;
      }
      case Product::CALL:
        *price = cf_hw1d_zbcall(zc, m.a, m.sigma, in.S - m.t, in.T - m.t, in.K);
        return 0;
      case Product::PUT:
        *price = cf_hw1d_zbput(zc, m.a, m.sigma, in.S - m.t, in.T - m.t, in.K);
        return 0;
      case Product::CAP:
      case Product::FLOOR:
        return hw1d_capfloor(zc, m, in, P == Product::FLOOR, price);
      case Product::PAYER:
      case Product::RECEIVER:
        return hw1d_swaption(zc, m, in, P == Product::PAYER, price);
    }
    return static_cast<int>(COMPUTATION_FAILED);
  });
}

}  // namespace

PricingMethod HullWhite1D_STDi_CF_ZCBondHW1D =
    rate_method<closed_form<Product::ZC_BOND>, RATE_OPT_ZC_BOND>("CF_HullWhite1d_ZCBond");
PricingMethod HullWhite1D_STDi_CF_ZCCallBondEuroHW1D =
    rate_method<closed_form<Product::CALL>, RATE_OPT_ZB_CALL_EURO>("CF_HullWhite1d_ZBCallEuro");
PricingMethod HullWhite1D_STDi_CF_ZCPutBondEuroHW1D =
    rate_method<closed_form<Product::PUT>, RATE_OPT_ZB_PUT_EURO>("CF_HullWhite1d_ZBPutEuro");
PricingMethod HullWhite1D_STDi_CF_CapHW1D =
    rate_method<closed_form<Product::CAP>, RATE_OPT_CAP>("CF_HullWhite1d_Cap");
PricingMethod HullWhite1D_STDi_CF_FloorHW1D =
    rate_method<closed_form<Product::FLOOR>, RATE_OPT_FLOOR>("CF_HullWhite1d_Floor");
PricingMethod HullWhite1D_STDi_CF_PayerSwaptionHW1D =
    rate_method<closed_form<Product::PAYER>, RATE_OPT_PAYER_SWAPTION>(
        "CF_HullWhite1d_PayerSwaption");
PricingMethod HullWhite1D_STDi_CF_ReceiverSwaptionHW1D =
    rate_method<closed_form<Product::RECEIVER>, RATE_OPT_RECEIVER_SWAPTION>(
        "CF_HullWhite1d_ReceiverSwaption");
