// European put under Bates by the two-probability form of
// calc_price_svj.
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_cf.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

int CALC_MERHES1D_STD_CF_PutMertonHeston(void *Opt, void *Mod, PricingMethod *met) {
  // The -1.0 selects the put in the routine shared with the call method, and the returned status
  // passes through unchanged.
  return merhes1d_std_cf(Opt, Mod, met, -1.0);
}

// Acceptance must stay limited to puts, because the sign above does not depend on Opt.
PricingMethod MERHES1D_STD_CF_PutMertonHeston =
    quorvel_method("CF_Put_MerHes", quorvel_no_params, CALC_MERHES1D_STD_CF_PutMertonHeston,
                   quorvel_price_delta, quorvel_chk_accepts<merhes1d_std_put_euro_only>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
