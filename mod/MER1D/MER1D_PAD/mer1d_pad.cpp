// The pricing record MER1D_PAD and its consistency check.
#include "mod/MER1D/MER1D_PAD/mer1d_pad.h"

#include <cmath>

#include "kova/kova_rand.h"
#include "mod/jump_path_methods/jump_lookback_method.h"
#include "mod/jump_path_methods/lim_chkmix.h"

// Feeds option and model parameters to shared path-method code: the check adds the current date
// and spot, the Monte Carlo a jump sampler. The pricing record ties that check to a
// null-terminated method list.
int MER1D_PAD_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return pad_date_extreme_chkmix(opt->OptionParams, kMer1dCurrentDate(m), kMer1dSpot(m));
}

// Menu order.
PricingMethod *MER1D_PAD_methods[] = {
    &MER1D_PAD_AP_Asian_FMMMER, &MER1D_PAD_AP_FixedAsian_FusaiMeucciMER,
    &MER1D_PAD_MC_Merton_FixedLookback, &MER1D_PAD_MC_Merton_FloatingLookback, nullptr};

DynamicTest *MER1D_PAD_tests[] = {nullptr};

Pricing MER1D_PAD_pricing = {"MER1D_PAD", MER1D_PAD_methods, MER1D_PAD_tests, MER1D_PAD_ChkMix};

int mer1d_pad_lookback_mc(void *Opt, void *Mod, PricingMethod *met, bool fixed) {
  const Mer1dModelInputs m = mer1d_model_inputs(Mod);
  const double mean = m.m, sd = std::sqrt(m.v);
  // The mean jump factor exp(m + v/2) must describe the same normal law as the sampler: m = 0, v =
  // 0.04 gives about 1.0202.
  const JumpDiffusionLookbackModel jd{
      m.S, m.r, m.d, m.sigma, m.lambda, m.t0, std::exp(m.m + m.v / 2), [mean, sd](int gen) {
        return mean + sd * kova_rand_normal(gen);
      }};
  return jump_diffusion_lookback_mc_method(jd, Opt, met, fixed);
}
