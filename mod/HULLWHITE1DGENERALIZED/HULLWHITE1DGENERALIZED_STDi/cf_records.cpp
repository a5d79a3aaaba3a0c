// The closed forms of the generalized Hull-White model, calibrated to the
// caplet curve and read up to the contract maturity: the European call and
// put on a zero-coupon bond, strike the payoff's own, the nominal not
// applied; the cap (the caplets of the whole periods from the first reset
// date, each a put on its period's bond at the average forward-bond
// volatility) and floor (calls); the payer and receiver swaptions by
// Jamshidian's decomposition into puts (calls) on zero-coupon bonds.
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/rate_records.h"

namespace {

enum class Product { CALL, PUT, CAP, FLOOR, PAYER, RECEIVER };

template <Product P>
int closed_form(void *Opt, void *Mod, PricingMethod *met) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_price(met, [&](double *price) {
    *price = 0.0;
    const double T = in.S - t0;
    // The caps start at the first reset date, the others at the option
    // maturity.
    const bool caps = P == Product::CAP || P == Product::FLOOR;
    const double T1 = (caps ? in.F : in.T) - t0;
    int n = 0;
    if (P != Product::CALL && P != Product::PUT)
      if (int err = rate_period_count(T - T1, in.delta, &n)) return err;
    Hw1dgSetup s;
    if (int err = hw1dg_setup(Mod, T, true, &s)) return err;
    double value = 0.0;
    switch (P) {
      case Product::CALL:
        *price = hw1dg_zc_call_price(&s.curve.zc, &s.model, in.K, T1, T);
        return 0;
      case Product::PUT:
        *price = hw1dg_zc_put_price(&s.curve.zc, &s.model, in.K, T1, T);
        return 0;
      case Product::CAP:
      case Product::FLOOR:
        *price = in.N * hw1dg_capfloor(&s, P == Product::FLOOR, T1, n, in.delta, in.X);
        return 0;
      case Product::PAYER:
      case Product::RECEIVER:
        if (int err = hw1dg_swaption(&s, P == Product::PAYER, T1, n, in.delta, in.X, &value))
          return err;
        *price = in.N * value;
        return 0;
    }
    return static_cast<int>(COMPUTATION_FAILED);
  });
}

}  // namespace

PricingMethod HullWhite1DGeneralized_STDi_CF_ZCCallBondEuroHW1DG =
    rate_method<closed_form<Product::CALL>, RATE_OPT_ZB_CALL_EURO>(
        "CF_HullWhite1dG_ZBCallEuro", "cf_hullwhite1dgeneralized_zbcalleuro");
PricingMethod HullWhite1DGeneralized_STDi_CF_ZCPutBondEuroHW1DG =
    rate_method<closed_form<Product::PUT>, RATE_OPT_ZB_PUT_EURO>(
        "CF_HullWhite1dG_ZBPutEuro", "cf_hullwhite1dgeneralized_zbputeuro");
PricingMethod HullWhite1DGeneralized_STDi_CF_CapHW1dG =
    rate_method<closed_form<Product::CAP>, RATE_OPT_CAP>("CF_HullWhite1dG_Cap",
                                                         "cf_hullwhite1dgeneralized_cap");
PricingMethod HullWhite1DGeneralized_STDi_CF_FloorHW1dG =
    rate_method<closed_form<Product::FLOOR>, RATE_OPT_FLOOR>("CF_HullWhite1dG_Floor",
                                                             "cf_hullwhite1dgeneralized_floor");
PricingMethod HullWhite1DGeneralized_STDi_CF_PayerSwaptionHW1dG =
    rate_method<closed_form<Product::PAYER>, RATE_OPT_PAYER_SWAPTION>(
        "CF_HullWhite1dG_PayerSwaption", "cf_hullwhite1dgeneralized_payerswaption");
PricingMethod HullWhite1DGeneralized_STDi_CF_ReceiverSwaptionHW1dG =
    rate_method<closed_form<Product::RECEIVER>, RATE_OPT_RECEIVER_SWAPTION>(
        "CF_HullWhite1dG_ReceiverSwaption", "cf_hullwhite1dgeneralized_receiverswaption");
