// Zero-coupon bond in closed form: the model is fitted to the curve, so the
// bond is the curve's price.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"

namespace {

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

// Only the current date is used from the model's values. The speeds, volatilities and correlation
// do not enter the price, which is why hw2d_check_inputs is not called here.
int CALC_HullWhite2D_STDi_CF_ZCBONDHW2D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw2dInputs m = hw2d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    Hw2dCurve curve;
    if (int err = hw2d_curve(Mod, in.S - m.t, true, &curve)) return err;
    // BondPrice takes a time from today, not a calendar date: with a current date of 1 and a
    // maturity of 5 it reads the curve at 4.
    price = BondPrice(&curve.zc, in.S - m.t);
    return quorvel_finite({price});
  });
}

// Accepts this one option name by returning 0, strcmp's value for equal strings.
int CHK_OPT_HullWhite2D_STDi_CF_ZCBONDHW2D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponBond");
}

PricingMethod HullWhite2D_STDi_CF_ZCBONDHW2D =
    quorvel_method("CF_ZCBondHW2d", quorvel_no_params, CALC_HullWhite2D_STDi_CF_ZCBONDHW2D,
                   kResults, CHK_OPT_HullWhite2D_STDi_CF_ZCBONDHW2D, CHK_ok, Init);
