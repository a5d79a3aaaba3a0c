// Zero-coupon bond by fully implicit finite differences on the (r, f) plane.
#include <cstring>

#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"

namespace {
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
}  // namespace

int CALC_BharChiarella1D_STDi_FD_IMPLICIT_ZCBond(void *Opt, void *Mod, PricingMethod *met) {
  return bc1d_fd_compute(Opt, Mod, met, false, bc1d_fd_implicit);
}

int CHK_OPT_BharChiarella1D_STDi_FD_IMPLICIT_ZCBond(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponBond");
}

PricingMethod BharChiarella1D_STDi_FD_IMPLICIT_ZCBond = quorvel_method(
    "FD_Implicit_BharChiarella1d_ZCBond", kBc1dFdParams,
    CALC_BharChiarella1D_STDi_FD_IMPLICIT_ZCBond, kResults,
    CHK_OPT_BharChiarella1D_STDi_FD_IMPLICIT_ZCBond, CHK_ok, quorvel_method_init<kBc1dFdParams>);
