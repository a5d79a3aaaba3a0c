// American digitals of one starting regime, paying the amount when the
// spot first reaches the strike from below, by the regime-switching fast
// Wiener-Hopf pricer.
#include "common/defaults_once.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "mod/RSKOU1D/RSKOU1D_STD/rskou1d_std.h"
#include "mod/regime_switching/rs_methods.h"

namespace {

constexpr QuorvelVarList kParams = rs_method_params(0.002, 200);

}  // namespace

int CALC_RSKOU1D_STD_AP_fastwhamerdig_rskou(void *Opt, void *Mod, PricingMethod *met) {
  return rs_compute_std(Opt, Mod, met, WhExponent::Kou, RsProduct::Digital);
}

static constexpr QuorvelAccepts RSKOU1D_STD_AP_fastwhamerdig_rskou_accepts =
    quorvel_accepts({"DigitAmer"});

PricingMethod RSKOU1D_STD_AP_fastwhamerdig_rskou = quorvel_method(
    "AP_FastWHDig_RSKOU", kParams, CALC_RSKOU1D_STD_AP_fastwhamerdig_rskou, kRsMethodResults,
    quorvel_chk_accepts<RSKOU1D_STD_AP_fastwhamerdig_rskou_accepts>, rs_method_check,
    jump_method_init_once<kParams>);
