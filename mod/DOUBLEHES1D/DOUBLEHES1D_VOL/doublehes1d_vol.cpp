// The pricing record DOUBLEHES1D_VOL: an empty method table.
#include "mod/DOUBLEHES1D/DOUBLEHES1D_VOL/doublehes1d_vol.h"

#include "mod/DOUBLEHES1D/DOUBLEHES1D_STD/doublehes1d_std.h"
#include "opt/VOL/VOL.h"

// The volatility options hold their maturity second, as the standard ones.
static_assert(static_cast<int>(VOL_MATURITY) == static_cast<int>(STD_MATURITY));
int DOUBLEHES1D_VOL_ChkMix(Option *opt, Model *mod) { return doublehes1d_chk_mix(opt, mod); }

namespace {
PricingMethod *DOUBLEHES1D_VOL_methods[] = {nullptr};
DynamicTest *DOUBLEHES1D_VOL_tests[] = {nullptr};
}  // namespace

Pricing DOUBLEHES1D_VOL_pricing = {"DOUBLEHES1D_VOL", DOUBLEHES1D_VOL_methods,
                                   DOUBLEHES1D_VOL_tests, DOUBLEHES1D_VOL_ChkMix};
