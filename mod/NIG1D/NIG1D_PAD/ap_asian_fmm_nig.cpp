// European Asian options under the normal inverse Gaussian model on the average of the price
// today and at n equally spaced dates, fixed or floating strike, by the
// Fourier-matrix recursion driven by the model's characteristic function.

#include "common/record_init.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/jump_path_methods/jump_fmm_asian_method.h"

namespace {

constexpr QuorvelVarList kParams = fmm_asian_params(52, 5000);

int CALC_NIG1D_PAD_AP_Asian_FMMNIG(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dModelInputs m = nig1d_model_inputs(Mod);
  if (int err = nig1d_moment_check(m)) return err;
  // The law in the Levy kit's form (code 2); E[e^(kX)] is finite for
  // -(alpha + beta) < k < alpha - beta.
  const NigAsianLaw nig = nig1d_pad_law(m);
  const FmmAsianLaw law = fmm_asian_levy_law(2, {0.0, nig.alpha, nig.beta, nig.delta},
                                             nig.alpha - nig.beta, nig.alpha + nig.beta);
  return fmm_asian_compute(Opt, m.t0, m.S, m.r, m.q, law, met);
}

int CHK_OPT_NIG1D_PAD_AP_Asian_FMMNIG(Option *opt, Model *) { return fmm_asian_accepts(opt); }

}  // namespace

PricingMethod NIG1D_PAD_AP_Asian_FMMNIG =
    quorvel_method("AP_Asian_FMM_NIG", kParams, CALC_NIG1D_PAD_AP_Asian_FMMNIG, quorvel_price_delta,
                   CHK_OPT_NIG1D_PAD_AP_Asian_FMMNIG, CHK_ok, quorvel_method_init<kParams>);
