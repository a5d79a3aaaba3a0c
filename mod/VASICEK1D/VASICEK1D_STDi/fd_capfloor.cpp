// Cap (puts) or floor (calls) by the explicit three-branch scheme: each
// caplet is an option on the bond of its period with strike 1 / (1 + X delta),
// laid backward from the contract maturity, n levels a period.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_fd.h"
#include "mod/rate_checks/rate_curve.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber for Period", QUORVEL_COUNTTYPE, 40)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_Vasicek1D_STDi_FD_CAPFLOOR(void *Opt, void *Mod, PricingMethod *met) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    if (int err =
            vasicek1d_fd_capfloor_price(Opt, m, in, steps, vasicek1d_explicit_maker(m), &price))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_Vasicek1D_STDi_FD_CAPFLOOR(Option *opt, Model *) {
  return std::strcmp(opt->Name, "Cap") == 0 || std::strcmp(opt->Name, "Floor") == 0 ? 0 : 1;
}

PricingMethod Vasicek1D_STDi_FD_CAPFLOOR =
    quorvel_method("FD_Explicit_Vasicek1d_CapFloor", kParams, CALC_Vasicek1D_STDi_FD_CAPFLOOR,
                   kResults, CHK_OPT_Vasicek1D_STDi_FD_CAPFLOOR, CHK_ok, Init);
