// European Asian options under the CGMY model on the average of the price
// today and at n equally spaced dates, fixed or floating strike, by the
// Fourier-matrix recursion driven by the model's characteristic function.

#include "common/record_init.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/jump_path_methods/jump_fmm_asian_method.h"

namespace {

constexpr QuorvelVarList kParams = fmm_asian_params(52, 5000);

int CALC_CGMY1D_PAD_AP_Asian_FMMCGMY(void *Opt, void *Mod, PricingMethod *met) {
  const Cgmy1dModelInputs m = cgmy1d_model_inputs(Mod);
  if (int err = cgmy1d_pad_law_check(m)) return err;
  // The law in the Levy kit's form (code 5); E[e^(kX)] is finite for
  // -G < k < M.
  const FmmAsianLaw law = fmm_asian_levy_law(5, {0.0, m.C, m.G, m.M, m.Y}, m.M, m.G);
  return fmm_asian_compute(Opt, m.t0, m.S, m.r, m.q, law, met);
}

int CHK_OPT_CGMY1D_PAD_AP_Asian_FMMCGMY(Option *opt, Model *) { return fmm_asian_accepts(opt); }

}  // namespace

PricingMethod CGMY1D_PAD_AP_Asian_FMMCGMY = quorvel_method(
    "AP_Asian_FMM_CGMY", kParams, CALC_CGMY1D_PAD_AP_Asian_FMMCGMY, quorvel_price_delta,
    CHK_OPT_CGMY1D_PAD_AP_Asian_FMMCGMY, CHK_ok, quorvel_method_init<kParams>);
