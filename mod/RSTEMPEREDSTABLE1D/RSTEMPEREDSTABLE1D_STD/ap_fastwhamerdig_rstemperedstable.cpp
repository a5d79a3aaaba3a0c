// American digitals of one starting regime, paying the amount when the
// spot first reaches the strike from below, by the regime-switching fast
// Wiener-Hopf pricer.
#include "common/defaults_once.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "mod/RSTEMPEREDSTABLE1D/RSTEMPEREDSTABLE1D_STD/rstemperedstable1d_std.h"
#include "mod/regime_switching/rs_methods.h"

namespace {

constexpr QuorvelVarList kParams = rs_method_params(0.002, 200);

}  // namespace

int CALC_RSTEMPEREDSTABLE1D_STD_AP_fastwhamerdig_rstemperedstable(void *Opt, void *Mod,
                                                                  PricingMethod *met) {
  return rs_compute_std(Opt, Mod, met, WhExponent::TemperedStable, RsProduct::Digital);
}

static constexpr QuorvelAccepts RSTEMPEREDSTABLE1D_STD_AP_fastwhamerdig_rstemperedstable_accepts =
    quorvel_accepts({"DigitAmer"});

PricingMethod RSTEMPEREDSTABLE1D_STD_AP_fastwhamerdig_rstemperedstable = quorvel_method(
    "AP_FastWHDig_RSTS", kParams, CALC_RSTEMPEREDSTABLE1D_STD_AP_fastwhamerdig_rstemperedstable,
    kRsMethodResults,
    quorvel_chk_accepts<RSTEMPEREDSTABLE1D_STD_AP_fastwhamerdig_rstemperedstable_accepts>,
    rs_method_check, jump_method_init_once<kParams>);
