// Zero-coupon bond by alternating-direction finite differences on the (r, f)
// plane.
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"

namespace {
// Prices the bond by handing the model and grid inputs to bc1d_fd_adi with no payoff set here, and
// copies the price to the result only when the guarded run returns 0.
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
}  // namespace

int CALC_BharChiarella1D_STDi_FD_ADI_ZCBond(void *Opt, void *Mod, PricingMethod *met) {
  const Bc1dInputs m = bc1d_model_inputs(Mod);
  const Bc1dFdInputs in = bc1d_fd_inputs(Opt, met);
  if (m.tau > in.T) return TAU_GREATER_THAN_BOND_MATURITY;
  double price = 0.0;
  if (int err = quorvel_guard([&] { return bc1d_fd_adi(m, in, &price); })) return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  return 0;
}

int CHK_OPT_BharChiarella1D_STDi_FD_ADI_ZCBond(Option *opt, Model *) {
  // strcmp gives 0, the accepting value, only on an exact match; any other option name yields a
  // nonzero value and is refused.
  return std::strcmp(opt->Name, "ZeroCouponBond");
}

PricingMethod BharChiarella1D_STDi_FD_ADI_ZCBond =
    quorvel_method("FD_Adi_BharChiarella1d_ZCBond", kBc1dFdParams,
                   CALC_BharChiarella1D_STDi_FD_ADI_ZCBond, kResults,
                   CHK_OPT_BharChiarella1D_STDi_FD_ADI_ZCBond, CHK_ok, bc1d_fd_init);
