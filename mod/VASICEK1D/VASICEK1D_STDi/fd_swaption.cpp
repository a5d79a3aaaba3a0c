// Payer (put) or receiver (call) swaption by the explicit three-branch
// scheme: the coupon bond is rolled back from the contract maturity to the
// option maturity, adding each coupon at its level, and the option on it at
// par is rolled back to today.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_fd.h"
#include "mod/rate_checks/rate_curve.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber for Period", QUORVEL_COUNTTYPE, 30)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_Vasicek1D_STDi_FD_SWAPTION(void *Opt, void *Mod, PricingMethod *met) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    if (int err = vasicek1d_fd_swaption_price(Opt, m, in, steps, false, vasicek1d_explicit_maker(m),
                                              &price))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_Vasicek1D_STDi_FD_SWAPTION(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverSwaption") == 0
             ? 0
             : 1;
}

PricingMethod Vasicek1D_STDi_FD_SWAPTION =
    quorvel_method("FD_Explicit_Vasicek1d_Swaption", kParams, CALC_Vasicek1D_STDi_FD_SWAPTION,
                   kResults, CHK_OPT_Vasicek1D_STDi_FD_SWAPTION, CHK_ok, Init);
