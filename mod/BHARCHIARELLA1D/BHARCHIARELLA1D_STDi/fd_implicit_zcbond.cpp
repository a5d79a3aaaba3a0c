// Zero-coupon bond by fully implicit finite differences on the (r, f) plane.

#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"

namespace {
// Prices the bond by passing the fully implicit solver to bc1d_fd_compute and returning its status
// unchanged, for options named ZeroCouponBond.
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
}  // namespace

int CALC_BharChiarella1D_STDi_FD_IMPLICIT_ZCBond(void *Opt, void *Mod, PricingMethod *met) {
  // The false is what sets this call apart from the bond option method, which passes true with the
  // same solver and the same grid parameters.
  return bc1d_fd_compute(Opt, Mod, met, false, bc1d_fd_implicit);
}

static constexpr QuorvelAccepts BharChiarella1D_STDi_FD_IMPLICIT_ZCBond_accepts =
    quorvel_accepts({"ZeroCouponBond"});

PricingMethod BharChiarella1D_STDi_FD_IMPLICIT_ZCBond =
    quorvel_method("FD_Implicit_BharChiarella1d_ZCBond", kBc1dFdParams,
                   CALC_BharChiarella1D_STDi_FD_IMPLICIT_ZCBond, kResults,
                   quorvel_chk_accepts<BharChiarella1D_STDi_FD_IMPLICIT_ZCBond_accepts>, CHK_ok,
                   quorvel_method_init<kBc1dFdParams>);
