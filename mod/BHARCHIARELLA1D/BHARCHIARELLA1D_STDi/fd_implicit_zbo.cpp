// European call or put on a zero-coupon bond by fully implicit finite
// differences on the (r, f) plane: the bond back to the option maturity, the
// payoff, then back to the current date.
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"

namespace {
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
}  // namespace

int CALC_BharChiarella1D_STDi_FD_IMPLICIT_ZBO(void *Opt, void *Mod, PricingMethod *met) {
  return bc1d_fd_compute(Opt, Mod, met, true, bc1d_fd_implicit);
}

PricingMethod BharChiarella1D_STDi_FD_IMPLICIT_ZBO = quorvel_method(
    "FD_Implicit_BharChiarella1d_ZBO", kBc1dFdParams, CALC_BharChiarella1D_STDi_FD_IMPLICIT_ZBO,
    kResults, quorvel_chk_accepts<bc1d_accepts_bond_option>, CHK_ok,
    quorvel_method_init<kBc1dFdParams>);
