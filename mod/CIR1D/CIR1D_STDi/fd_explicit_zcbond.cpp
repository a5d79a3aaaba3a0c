// Zero-coupon bond on the explicit lattice in sqrt(r); the nominal is not
// applied.
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_fd_products.h"

namespace {

// Position in met->Par, which must follow the order of kParams.
enum Param { STEPS = 0 };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 400)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_Cir1D_STDi_FD_ZCBOND(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const long N = met->Par[STEPS].Vvalue.V_LONG;
  // Tested before the step (S - t) / N is formed, so a zero count never reaches the division.
  if (N < 1) return STEP_NUMBER_TOO_SMALL;
  // A reference into the result record: the rollback writes its price straight there.
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&]() -> int {
    Cir1dLattice lat;
    // The last argument only sizes the memory check: the bond needs no stored history, as each
    // step reads one level and writes the next.
    if (int err = lat.build(m, (in.S - m.t) / N, 2)) return err;
    if (int err = cir1d_fd::zcbond(cir1d_fd::Explicit(lat), N, m.r0, &price)) return err;
    return quorvel_finite({price});
  });
}

// Zero means the option is accepted; strcmp gives that for the exact name and a nonzero value for
// other names.
int CHK_OPT_Cir1D_STDi_FD_ZCBond(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponBond");
}

PricingMethod Cir1D_STDi_FD_ZCBond =
    quorvel_method("FD_Explicit_Cir1d_ZCBond", kParams, CALC_Cir1D_STDi_FD_ZCBOND, kResults,
                   CHK_OPT_Cir1D_STDi_FD_ZCBond, CHK_ok, Init);
