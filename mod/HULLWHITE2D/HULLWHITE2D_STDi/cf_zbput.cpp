// European put on a zero-coupon bond in closed form, struck at the payoff's
// strike; the nominal is not applied.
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

// price refers to the method's result slot and is zeroed first, so an early error return does not
// leave an earlier result there.
int CALC_HullWhite2D_STDi_CF_ZBPUTHW2D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw2dInputs m = hw2d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    if (int err = hw2d_check_inputs(m)) return err;
    Hw2dCurve curve;
    // The bond maturity S is the longest date the formula reads, so it is the horizon to
    // range-test.
    if (int err = hw2d_curve(Mod, in.S - m.t, true, &curve)) return err;
    // The formula fills both sides at once; the call is computed and dropped.
    double call = 0.0;
    hw2d_zb_options(&curve.zc, m, in.T - m.t, in.S - m.t, in.K, &call, &price);
    // hw2d_zb_options reports no error of its own, so the return code comes from this check of the
    // number.
    return quorvel_finite({price});
  });
}

// Zero means accepted, so the strcmp result serves directly: any other option name gives a
// non-zero value.
int CHK_OPT_HullWhite2D_STDi_CF_ZBPUTHW2D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponPutBondEuro");
}

PricingMethod HullWhite2D_STDi_CF_ZBPUTHW2D =
    quorvel_method("CF_ZBPutEuroHW2D", quorvel_no_params, CALC_HullWhite2D_STDi_CF_ZBPUTHW2D,
                   kResults, CHK_OPT_HullWhite2D_STDi_CF_ZBPUTHW2D, CHK_ok, Init);
