// The pricing record KOU1D_PAD and its consistency check.
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"

#include <cmath>

#include "kova/kova_rand.h"
#include "mod/jump_path_methods/jump_lookback_method.h"
#include "mod/jump_path_methods/lim_chkmix.h"

// Holds the tables that register the pricing, and the lookback Monte Carlo for fixed and floating
// strikes. The check hands the option's parameters, with the model's date and spot, to a shared
// routine; the Monte Carlo describes Kou as a jump diffusion with its own jump sampler and leaves
// the simulation to a common method.
int KOU1D_PAD_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return pad_date_extreme_chkmix(opt->OptionParams, kKou1dCurrentDate(m), kKou1dSpot(m));
}

// Menu order.
PricingMethod *KOU1D_PAD_methods[] = {&KOU1D_PAD_AP_Kou_Fixed,
                                      &KOU1D_PAD_MC_Kou_Fixed,
                                      &KOU1D_PAD_AP_Kou_Floating,
                                      &KOU1D_PAD_MC_Kou_Floating,
                                      &KOU1D_PAD_AP_Asian_FMMKOU,
                                      &KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU,
                                      &KOU1D_PAD_MC_FixedAsian_IS,
                                      &KOU1D_PAD_FFT_Kou_FixedLookback,
                                      &KOU1D_PAD_FFT_Kou_FloatingLookback,
                                      &KOU1D_PAD_AP_WH_KOU_Lookback,
                                      nullptr};

DynamicTest *KOU1D_PAD_tests[] = {nullptr};

Pricing KOU1D_PAD_pricing = {"KOU1D_PAD", KOU1D_PAD_methods, KOU1D_PAD_tests, KOU1D_PAD_ChkMix};

int kou1d_pad_lookback_mc(void *Opt, void *Mod, PricingMethod *met, bool fixed) {
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  // Adding 1 to zeta gives the mean of e^J; the last member stays empty until draw_jump is set
  // below.
  JumpDiffusionLookbackModel jd{m.S, m.r, m.d, m.sigma, m.lambda, m.t0, kou1d_pad_zeta(m) + 1, {}};
  const double p = m.p, q = 1 - m.p, eta1 = m.eta1, eta2 = m.eta2;
  // One uniform: above q an upward jump of rate eta1, below it a downward
  // one of rate eta2, each by inversion of its distribution function.
  jd.draw_jump = [p, q, eta1, eta2](int gen) {
    const double u = kova_rand_uni(gen);
    // With p = 0.4, q = 0.6, eta1 = 10 and eta2 = 5, u = 0.8 gives -log(0.5)/10 = 0.069 and u =
    // 0.3 gives log(0.5)/5 = -0.139.
    return u >= q ? -std::log(1 - (u - q) / p) / eta1 : std::log(u / q) / eta2;
  };
  return jump_diffusion_lookback_mc_method(jd, Opt, met, fixed);
}
