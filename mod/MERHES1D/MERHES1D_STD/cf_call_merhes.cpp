// European call under Bates by the two-probability form of
// calc_price_svj.
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_cf.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

constexpr char kHelp[] = "cf_call_merhes";

}  // namespace

// Hands the work to merhes1d_std_cf with sign 1.0 for the call; the put method calls the same
// routine with -1.0, so a change there moves both prices.
int CALC_MERHES1D_STD_CF_CallMertonHeston(void *Opt, void *Mod, PricingMethod *met) {
  return merhes1d_std_cf(Opt, Mod, met, 1.0);
}

// The sign is fixed above without looking at Opt, so only this acceptance check ties the method to
// calls.
PricingMethod MERHES1D_STD_CF_CallMertonHeston =
    quorvel_method("CF_Call_MerHes", quorvel_no_params, CALC_MERHES1D_STD_CF_CallMertonHeston,
                   quorvel_price_delta, quorvel_chk_accepts<merhes1d_std_call_euro_only>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
