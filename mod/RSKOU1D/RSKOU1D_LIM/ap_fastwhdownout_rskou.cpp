// European knock-out calls and puts of one starting regime by the
// regime-switching fast Wiener-Hopf pricer; the rebate is paid at the touch.
#include "common/defaults_once.h"
#include "common/payoff.h"
#include "mod/RSKOU1D/RSKOU1D_LIM/rskou1d_lim.h"
#include "mod/regime_switching/rs_methods.h"

namespace {

constexpr QuorvelVarList kParams = rs_method_params(0.001, 10);

}  // namespace

int CALC_RSKOU1D_LIM_AP_fastwhdownout_rskou(void *Opt, void *Mod, PricingMethod *met) {
  return rs_compute_lim(Opt, Mod, met, WhExponent::Kou);
}

int CHK_OPT_RSKOU1D_LIM_AP_fastwhdownout_rskou(Option *opt, Model *) { return rs_lim_accepts(opt); }

PricingMethod RSKOU1D_LIM_AP_fastwhdownout_rskou = quorvel_method(
    "AP_FastWHBar_RSKOU", kParams, CALC_RSKOU1D_LIM_AP_fastwhdownout_rskou, kRsMethodResults,
    CHK_OPT_RSKOU1D_LIM_AP_fastwhdownout_rskou, rs_method_check, jump_method_init_once<kParams>);
