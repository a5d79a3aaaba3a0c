// European or American option on a zero-coupon bond by the explicit
// three-branch scheme: the time grid runs to the bond maturity and the option
// expires at the first level at or after its maturity. The nominal is not
// applied.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_fd.h"
#include "mod/rate_checks/rate_curve.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 500)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_Vasicek1D_STDi_FD_ZBO(void *Opt, void *Mod, PricingMethod *met) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    if (int err = vasicek1d_fd_zbo_price(Opt, m, in, steps, vasicek1d_explicit_maker(m), &price))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_Vasicek1D_STDi_FD_ZBO(Option *opt, Model *) {
  for (const char *name : {"ZeroCouponCallBondEuro", "ZeroCouponCallBondAmer",
                           "ZeroCouponPutBondEuro", "ZeroCouponPutBondAmer"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod Vasicek1D_STDi_FD_ZBO =
    quorvel_method("FD_Explicit_Vasicek1d_ZBO", kParams, CALC_Vasicek1D_STDi_FD_ZBO, kResults,
                   CHK_OPT_Vasicek1D_STDi_FD_ZBO, CHK_ok, Init);
