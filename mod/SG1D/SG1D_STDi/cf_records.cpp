// The closed forms of the squared-Gaussian model on the model's curve, each
// checked to fit the curve up to the contract maturity: the zero-coupon bond
// exp(-(r0 B + y0 I1 + I2)); the European call and put on it (the curve read
// up to the option maturity); the cap (puts on zero-coupon bonds) and floor
// (calls); the payer (puts on the coupon bond's zero-coupon bonds, struck at
// their values at the critical short rate) and receiver (calls) swaptions.
#include <cmath>

#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/rate_methods/rate_records.h"

namespace {

enum class Product { ZC_BOND, CALL, PUT, CAP, FLOOR, PAYER, RECEIVER };

template <Product P>
int closed_form(void *Opt, void *Mod, PricingMethod *met) {
  const Sg1dInputs m = sg1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const bool bond_option = P == Product::CALL || P == Product::PUT;
  return rate_price(met, [&](double *price) {
    Sg1dCurve curve;
    if (int err = sg1d_curve(Mod, (bond_option ? in.T : in.S) - m.t, &curve)) return err;
    const ZCMarketData *zc = &curve.zc;
    if (int err = sg1d_check_fit(zc, m.a, m.sigma, in.S - m.t)) return err;
    switch (P) {
      case Product::ZC_BOND: {
        double r0, y0;
        initial_short_rate(zc, &r0, &y0);
        BondCoeffs bc;
        bond_coeffs(zc, &bc, in.S - m.t, m.a, m.sigma, y0);
        *price = std::exp(-(r0 * bc.B + y0 * bc.I1 + bc.I2));
        return 0;
      }
      case Product::CALL:
        *price = zb_call_quad1d(zc, m.a, m.sigma, in.T - m.t, in.S - m.t, in.K);
        return 0;
      case Product::PUT:
        *price = zb_put_quad1d(zc, m.a, m.sigma, in.T - m.t, in.S - m.t, in.K);
        return 0;
      case Product::CAP:
      case Product::FLOOR:
        return sg1d_capfloor(zc, m, in, P == Product::FLOOR, price);
      case Product::PAYER:
      case Product::RECEIVER:
        return sg1d_swaption(zc, m, in, P == Product::PAYER, price);
    }
    return static_cast<int>(COMPUTATION_FAILED);
  });
}

}  // namespace

PricingMethod SG1D_STDi_CF_ZCBondSG1D =
    rate_method<closed_form<Product::ZC_BOND>, RATE_OPT_ZC_BOND>("CF_SquareGaussian1d_ZCBond",
                                                                 "cf_quadratic1d_zcbond");
PricingMethod SG1D_STDi_CF_ZCCallBondEuroSG1D =
    rate_method<closed_form<Product::CALL>, RATE_OPT_ZB_CALL_EURO>("CF_SquareGaussian1d_ZBCallEuro",
                                                                   "cf_quadratic1d_zbcalleuro");
PricingMethod SG1D_STDi_CF_ZCPutBondEuroSG1D =
    rate_method<closed_form<Product::PUT>, RATE_OPT_ZB_PUT_EURO>("CF_SquareGaussian1d_ZBPutEuro",
                                                                 "cf_quadratic1d_zbputeuro");
PricingMethod SG1D_STDi_CF_CapSG1D = rate_method<closed_form<Product::CAP>, RATE_OPT_CAP>(
    "CF_SquareGaussian1d_Cap", "cf_quadratic1d_cap");
PricingMethod SG1D_STDi_CF_FloorSG1D = rate_method<closed_form<Product::FLOOR>, RATE_OPT_FLOOR>(
    "CF_SquareGaussian1d_Floor", "cf_quadratic1d_cap");
PricingMethod SG1D_STDi_CF_PayerSwaptionSG1D =
    rate_method<closed_form<Product::PAYER>, RATE_OPT_PAYER_SWAPTION>(
        "CF_SquareGaussian1d_PayerSwaption", "cf_quadratic1d_payerswaption");
PricingMethod SG1D_STDi_CF_ReceiverSwaptionSG1D =
    rate_method<closed_form<Product::RECEIVER>, RATE_OPT_RECEIVER_SWAPTION>(
        "CF_SquareGaussian1d_ReceiverSwaption", "cf_quadratic1d_receiverswaption");
