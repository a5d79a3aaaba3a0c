// The pricing record MERHES1D_STD: its method table in menu order, the
// mixing check and what the closed forms share.
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/math/fourier/carr.h"
#include "common/math/stochastic_vol/levy_diffusion.h"

int MERHES1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kMerhes1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

int merhes1d_std_zero_vol_of_variance(double sigma) {
  if (sigma != 0.0) return 0;
  Fprintf(0, "BLACK-SHOLES MODEL\n\n\n");
  return COMPUTATION_FAILED;
}

LevyDiffusionLaw merhes1d_std_bates_law(void *Opt, void *Mod, bool carr_madan) {
  const Merhes1dInputs in = merhes1d_inputs(Opt, Mod);
  const Merhes1dModelInputs &m = in.m;
  LevyDiffusionLaw law;
  if ((law.err = merhes1d_std_zero_vol_of_variance(m.sigma))) return law;
  if ((law.err = merhes1d_check_inputs(m))) return law;
  const VAR *opt = static_cast<const VAR *>(Opt);
  // The Carr-Madan transform runs along Im u = -(1 + alpha) with a fixed
  // frequency step eta = pi/20.48; it needs a finite moment of order
  // 1 + alpha, and its Simpson sum is accurate only when the transform is
  // analytic in a strip of half-width about 0.5 around that line (error
  // near exp(-2 pi 0.5/eta), 1e-9). The lognormal jumps have every moment;
  // the Heston part loses them past an explosion time that long maturities
  // with a large volatility of variance and a positive correlation reach.
  // There the transform would silently give a wrong price (0.1 off at ten
  // years, sigma = 1, rho = 0.5), so the pricing is refused.
  const double order = CARR_MOMENT_ORDER;
  if (carr_madan && !(in.T < heston_moment_explosion_time(order, m.kappa, m.sigma, m.rho))) {
    Fprintf(0,
            "The moment of order %g of the price is infinite at this maturity: the Carr-Madan "
            "method cannot price it accurately (use \"CF_Call_MerHes\" or "
            "\"CF_Attari_MerHes\")\n",
            order);
    law.err = COMPUTATION_FAILED;
    return law;
  }
  std::int64_t status = 0;
  // The kit's record takes the initial volatility sqrt(V0) and the standard
  // deviation of the log jump.
  Bates_diffusion *bates = Bates_diffusion_create(&status, m.theta, m.kappa, m.rho, m.sigma,
                                                  std::sqrt(m.V0), m.m, std::sqrt(m.v), m.lambda);
  law.record = bates;
  law.model = bates == nullptr
                  ? nullptr
                  : Levy_diffusion_create(bates, Bates_diffusion_characteristic_exponent,
                                          Bates_diffusion_ln_characteristic_function);
  law.american = kStdExercise(opt);
  law.payoff = in.payoff;
  law.S = m.S;
  law.K = in.K();
  law.T = in.T;
  law.r = m.r;
  law.q = m.q;
  return law;
}

// Menu order.
PricingMethod *MERHES1D_STD_methods[] = {&MERHES1D_STD_CF_CallMertonHeston,
                                         &MERHES1D_STD_CF_PutMertonHeston,
                                         &MERHES1D_STD_CF_CarrMertonHeston,
                                         &MERHES1D_STD_CF_AttariMertonHeston,
                                         &MERHES1D_STD_MC_Polynomial,
                                         &MERHES1D_STD_MC_Alfonsi_Bates,
                                         &MERHES1D_STD_MC_HybridTree_Bates,
                                         &MERHES1D_STD_FD_HybridTree_Bates,
                                         &MERHES1D_STD_FD_NataliniBriani_MERHES,
                                         &MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates,
                                         &MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates,
                                         &MERHES1D_STD_AP_Alos_Bates,
                                         nullptr};

DynamicTest *MERHES1D_STD_tests[] = {nullptr};

Pricing MERHES1D_STD_pricing = {"MERHES1D_STD", MERHES1D_STD_methods, MERHES1D_STD_tests,
                                MERHES1D_STD_ChkMix};
