// Zero-coupon bond by the explicit three-branch scheme: 1 on every node at
// the bond maturity, rolled back to today.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_fd.h"
#include "mod/rate_checks/rate_curve.h"

namespace {

// Declares the pricing method for a zero-coupon bond. The calculation reads the model and contract
// inputs, validates the requested step count, and passes them with the explicit scheme's maker to
// the shared roll-back, which writes into the method's own result slot. The option check returns 0
// for the one accepted name and 1 otherwise.
enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 40)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_Vasicek1D_STDi_FD_ZCBond(void *Opt, void *Mod, PricingMethod *met) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    // Set first, so that an early return on an error leaves 0 in the result.
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    if (int err = vasicek1d_fd_zcbond_price(m, in, steps, vasicek1d_explicit_maker(m), &price))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_Vasicek1D_STDi_FD_ZCBond(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponBond") == 0 ? 0 : 1;
}

PricingMethod Vasicek1D_STDi_FD_ZCBond =
    quorvel_method("FD_Explicit_Vasicek1d_ZCBond", kParams, CALC_Vasicek1D_STDi_FD_ZCBond, kResults,
                   CHK_OPT_Vasicek1D_STDi_FD_ZCBond, CHK_ok, Init);
