// The Carr-Madan and Attari methods' shared compute body.
#ifndef QUORVEL_MOD_HES1D_FOURIER_KITS_H
#define QUORVEL_MOD_HES1D_FOURIER_KITS_H

#include "common/catalogue.h"
#include "common/math/levy/levy_diffusion.h"

enum Hes1dFourierKit { HES1D_CARR, HES1D_ATTARI };

// Price and delta of the European (american 0) call or put of the payoff
// record (strike K) on the model by the kit's vanilla pricer, spot S,
// maturity T, continuous rates r and q. Returns 0, MEMORY_ALLOCATION_FAILURE
// or COMPUTATION_FAILED (a failed or not finite pricing; nothing written).
int levy_diffusion_fourier_vanilla(Levy_diffusion *model, int american, NumFunc_1 *payoff, double S,
                                   double K, double T, double r, double q, Hes1dFourierKit kit,
                                   double *price, double *delta);

// Prices the option by the kit's vanilla pricer and writes "Price" and
// "Delta". Returns 0 or an error index.
int hes1d_std_fourier_kit(void *Opt, void *Mod, PricingMethod *met, Hes1dFourierKit kit);

#endif
