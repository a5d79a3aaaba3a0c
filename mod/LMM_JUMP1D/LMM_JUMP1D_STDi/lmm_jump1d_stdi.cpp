// The pricing record LMM_JUMP1D_STDi: its method table, the consistency
// check and the inputs its methods share.
#include "mod/LMM_JUMP1D/LMM_JUMP1D_STDi/lmm_jump1d_stdi.h"

#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_specfun.h"
#include "mod/LMM_JUMP1D/glassmer.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/stdi_inputs.h"

namespace {

// The largest total variance sigma^2 t of the caplet's LIBOR up to its
// payment date that both pricers resolve: beyond it the Monte Carlo's
// simulated rates lose their mean and the approximation's jump-diffusion
// expansion turns down, so that both fall towards 0 where the caplet tends
// to its upper bound (the discounted forward).
constexpr double kMaxTotalVariance = 10.0;

}  // namespace

int LMM_JUMP1D_STDi_ChkMix(Option *opt, Model *mod) {
  int bad = rate_stdi_chkmix(opt, mod, RATE_CHK_ALL);
  if (std::strcmp(opt->Name, "Caplet") != 0) return bad;
  const double sigma = kLmmJump1dFlatVolatility(mod->ModelParams);
  const double span =
      kStdiContractMaturity(opt->OptionParams) - kLmmJump1dCurrentDate(mod->ModelParams);
  const double variance = sigma * sigma * span;
  if (variance > kMaxTotalVariance) {
    Fprintf(2,
            "Flat Volatility Libor Rates %g over the caplet's %g years gives a total variance "
            "sigma^2 t of %g: the caplet pricers resolve at most %g!\n",
            sigma, span, variance, kMaxTotalVariance);
    bad++;
  }
  return bad;
}

int lmm_jump1d_inputs(const void *Opt, const void *Mod, LmmJump1dInputs *in) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  const StdiInputs s = stdi_inputs(Opt);
  in->delta = s.delta;
  in->T = s.S - kLmmJump1dCurrentDate(mod);
  in->K = s.X;
  in->L0 = kLmmJump1dFlatInitialRate(mod);
  in->sigma = kLmmJump1dFlatVolatility(mod);
  if (!(in->delta > 0.0) || !std::isfinite(in->delta)) {
    Fprintf(0, "Reset Period must be positive!\n");
    return COMPUTATION_FAILED;
  }
  const double q = in->T / in->delta;
  if (!(q >= 0.5) || !(q <= RATE_MAX_PERIODS)) {
    Fprintf(0,
            "The caplet needs a whole reset period between the current date and the Contract "
            "Maturity, and at most %.0f!\n",
            RATE_MAX_PERIODS);
    return COMPUTATION_FAILED;
  }
  const double bytes = GlassMer::storage_bytes(kova_iround(q));
  if (!(bytes < 1e18)) return MEMORY_ALLOCATION_FAILURE;
  return quorvel_check_budget(static_cast<std::size_t>(bytes));
}

PricingMethod *LMM_JUMP1D_STDi_methods[] = {&LMM_JUMP1D_STDi_AP_GM, &LMM_JUMP1D_STDi_MC_GM,
                                            nullptr};

DynamicTest *LMM_JUMP1D_STDi_tests[] = {nullptr};

Pricing LMM_JUMP1D_STDi_pricing = {"LMM_JUMP1D_STDi", LMM_JUMP1D_STDi_methods,
                                   LMM_JUMP1D_STDi_tests, LMM_JUMP1D_STDi_ChkMix};
