// European calls and puts on a model in the Levy_diffusion form of
// common/math/stochastic_vol/levy_diffusion.h by the Fourier vanilla pricers
// (Carr-Madan, Attari): the course a pricing method shares once its model
// has given its law.
#ifndef QUORVEL_COMMON_MATH_FOURIER_LEVY_DIFFUSION_VANILLA_H
#define QUORVEL_COMMON_MATH_FOURIER_LEVY_DIFFUSION_VANILLA_H

#include "common/catalogue.h"
#include "common/math/fourier/option_eqd.h"
#include "common/math/stochastic_vol/levy_diffusion.h"

// A vanilla pricer of the kit: CarrMethod_Vanilla_option_LD or
// AttariMethod_Vanilla_option_LD.
using LevyDiffusionVanillaPricer = int (*)(option_eqd *option, Levy_diffusion *diffusion,
                                           double sigma);

// A model's law for one pricing: the Levy_diffusion and the model record it
// wraps (both from malloc; either may be null), with the option; or, in err,
// the error index that refused the model's inputs (after its message).
struct LevyDiffusionLaw {
  int err = 0;
  void *record = nullptr;
  Levy_diffusion *model = nullptr;
  int american = 0;
  NumFunc_1 *payoff = nullptr;
  double S = 0.0, K = 0.0, T = 0.0, r = 0.0, q = 0.0;
};

// Price and delta of the law's European (american 0) call or put of the
// payoff record (strike K) on its model by pricer, spot S, maturity T,
// continuous rates r and q (err and record are not read). Returns 0,
// MEMORY_ALLOCATION_FAILURE or COMPUTATION_FAILED (a failed or not finite
// pricing; nothing written).
int levy_diffusion_fourier_vanilla(const LevyDiffusionLaw &law, LevyDiffusionVanillaPricer pricer,
                                   double *price, double *delta);

// Prices the law's option by pricer and writes "Price" and "Delta", then
// releases the law. Returns law.err when set, MEMORY_ALLOCATION_FAILURE when
// the law could not be built, or what the pricing returns.
int levy_diffusion_fourier_method(const LevyDiffusionLaw &law, LevyDiffusionVanillaPricer pricer,
                                  PricingMethod *met);

#endif
