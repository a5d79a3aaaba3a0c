// American digitals of one starting regime, paying the amount when the
// spot first reaches the strike from below, by the regime-switching fast
// Wiener-Hopf pricer.
#include "common/defaults_once.h"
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

int CHK_OPT_RSTEMPEREDSTABLE1D_STD_AP_fastwhamerdig_rstemperedstable(Option *opt, Model *) {
  return rs_std_accepts(opt, "DigitAmer");
}

PricingMethod RSTEMPEREDSTABLE1D_STD_AP_fastwhamerdig_rstemperedstable = quorvel_method(
    "AP_FastWHDig_RSTS", kParams, CALC_RSTEMPEREDSTABLE1D_STD_AP_fastwhamerdig_rstemperedstable,
    kRsMethodResults, CHK_OPT_RSTEMPEREDSTABLE1D_STD_AP_fastwhamerdig_rstemperedstable,
    rs_method_check, jump_method_init_once<kParams>);
