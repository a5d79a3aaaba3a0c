// The closed forms of the two-factor Hull-White model on the model's curve:
// the zero-coupon bond; the European call and put on it, struck at the
// payoff's strike, the nominal not applied; the cap (puts on zero-coupon
// bonds) and floor (calls), each read up to the contract maturity; and the
// European payer or receiver swaption by integration over the first factor
// (the payoff record tells the side: a put is the payer, a call the
// receiver; its own strike plays no part), whose dates beyond a curve file
// take its extrapolation.
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"
#include "mod/rate_methods/rate_records.h"

namespace {

enum class Product { ZC_BOND, CALL, PUT, CAP, FLOOR, SWAPTION };

template <Product P>
int closed_form(void *Opt, void *Mod, PricingMethod *met) {
  const Hw2dInputs m = hw2d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_price(met, [&](double *price) {
    *price = 0.0;
    if (P != Product::ZC_BOND)
      if (int err = hw2d_check_inputs(m)) return err;
    if (P == Product::SWAPTION)
      if (int err = hw2d_check_bond_speeds(m)) return err;
    Hw2dCurve curve;
    if (int err = hw2d_curve(Mod, in.S - m.t, P != Product::SWAPTION, &curve)) return err;
    const ZCMarketData *zc = &curve.zc;
    double other = 0.0;
    switch (P) {
      case Product::ZC_BOND:
        *price = BondPrice(zc, in.S - m.t);
        return 0;
      case Product::CALL:
        hw2d_zb_options(zc, m, in.T - m.t, in.S - m.t, in.K, price, &other);
        return 0;
      case Product::PUT:
        hw2d_zb_options(zc, m, in.T - m.t, in.S - m.t, in.K, &other, price);
        return 0;
      case Product::CAP:
      case Product::FLOOR:
        return hw2d_capfloor(zc, m, in, P == Product::FLOOR, price);
      case Product::SWAPTION: {
        const VAR *opt = static_cast<const VAR *>(Opt);
        const bool payer = kStdiPayoff(opt)->Compute != Call;
        return cf_ps_hw2d(zc, m, payer, in.N, in.delta, in.T - m.t, in.S - m.t, in.X, price);
      }
    }
    return static_cast<int>(COMPUTATION_FAILED);
  });
}

}  // namespace

PricingMethod HullWhite2D_STDi_CF_ZCBONDHW2D =
    rate_method<closed_form<Product::ZC_BOND>, RATE_OPT_ZC_BOND>("CF_ZCBondHW2d");
PricingMethod HullWhite2D_STDi_CF_ZBCALLHW2D =
    rate_method<closed_form<Product::CALL>, RATE_OPT_ZB_CALL_EURO>("CF_ZBCallEuroHW2D");
PricingMethod HullWhite2D_STDi_CF_ZBPUTHW2D =
    rate_method<closed_form<Product::PUT>, RATE_OPT_ZB_PUT_EURO>("CF_ZBPutEuroHW2D");
PricingMethod HullWhite2D_STDi_CF_CAPHW2D =
    rate_method<closed_form<Product::CAP>, RATE_OPT_CAP>("CF_CapHw2d");
PricingMethod HullWhite2D_STDi_CF_FLOORHW2D =
    rate_method<closed_form<Product::FLOOR>, RATE_OPT_FLOOR>("CF_FloorHW2D");
PricingMethod HullWhite2D_STDi_CF_EuropeanSwaption_HW2D =
    rate_method<closed_form<Product::SWAPTION>, RATE_OPT_SWAPTIONS>("CF_SwaptionHW2D",
                                                                    "CF_SwaptionHW2D");
