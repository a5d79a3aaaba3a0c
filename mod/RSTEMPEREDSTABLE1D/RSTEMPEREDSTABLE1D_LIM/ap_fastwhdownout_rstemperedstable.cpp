// European knock-out calls and puts of one starting regime by the
// regime-switching fast Wiener-Hopf pricer; the rebate is paid at the touch.
#include "common/defaults_once.h"
#include "common/payoff.h"
#include "mod/RSTEMPEREDSTABLE1D/RSTEMPEREDSTABLE1D_LIM/rstemperedstable1d_lim.h"
#include "mod/regime_switching/rs_methods.h"

namespace {

constexpr QuorvelVarList kParams = rs_method_params(0.001, 10);

}  // namespace

int CALC_RSTEMPEREDSTABLE1D_LIM_AP_fastwhdownout_rstemperedstable(void *Opt, void *Mod,
                                                                  PricingMethod *met) {
  return rs_compute_lim(Opt, Mod, met, WhExponent::TemperedStable);
}

int CHK_OPT_RSTEMPEREDSTABLE1D_LIM_AP_fastwhdownout_rstemperedstable(Option *opt, Model *) {
  return rs_lim_accepts(opt);
}

PricingMethod RSTEMPEREDSTABLE1D_LIM_AP_fastwhdownout_rstemperedstable = quorvel_method(
    "AP_FastWHBar_RSTS", kParams, CALC_RSTEMPEREDSTABLE1D_LIM_AP_fastwhdownout_rstemperedstable,
    kRsMethodResults, CHK_OPT_RSTEMPEREDSTABLE1D_LIM_AP_fastwhdownout_rstemperedstable,
    rs_method_check, jump_method_init_once<kParams>);
