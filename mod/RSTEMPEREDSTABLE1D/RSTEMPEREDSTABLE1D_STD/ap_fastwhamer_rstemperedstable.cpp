// American calls and puts of one starting regime by the regime-switching
// fast Wiener-Hopf pricer.
#include "common/defaults_once.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "mod/RSTEMPEREDSTABLE1D/RSTEMPEREDSTABLE1D_STD/rstemperedstable1d_std.h"
#include "mod/regime_switching/rs_methods.h"

namespace {

// Binds the common regime-switching solver to the tempered stable exponent and the American
// product, then packs that computation with its default parameters, result list and checks into
// one method record.
constexpr QuorvelVarList kParams = rs_method_params(0.002, 200);

}  // namespace

int CALC_RSTEMPEREDSTABLE1D_STD_AP_fastwhamer_rstemperedstable(void *Opt, void *Mod,
                                                               PricingMethod *met) {
  return rs_compute_std(Opt, Mod, met, WhExponent::TemperedStable, RsProduct::American);
}

// The accepted options and the product passed to rs_compute_std must agree, as the computation
// itself does not look at the option's name.
PricingMethod RSTEMPEREDSTABLE1D_STD_AP_fastwhamer_rstemperedstable = quorvel_method(
    "AP_FastWH_RSTS", kParams, CALC_RSTEMPEREDSTABLE1D_STD_AP_fastwhamer_rstemperedstable,
    kRsMethodResults, quorvel_chk_accepts<quorvel_call_put_amer>, rs_method_check,
    jump_method_init_once<kParams>);
