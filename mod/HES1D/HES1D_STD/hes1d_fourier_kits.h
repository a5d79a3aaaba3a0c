// The Heston law for the Carr-Madan and Attari vanilla pricers of the Levy
// kit.
#ifndef QUORVEL_MOD_HES1D_HES1D_STD_HES1D_FOURIER_KITS_H
#define QUORVEL_MOD_HES1D_HES1D_STD_HES1D_FOURIER_KITS_H

#include "common/math/fourier/levy_diffusion_vanilla.h"

// The option and the model as a Heston Levy_diffusion, or in err the refusal
// (after its message) of a zero volatility of variance, a negative current
// variance or, for the Carr-Madan pricer (carr_madan), a maturity past the
// explosion of the moment that pricer needs.
LevyDiffusionLaw hes1d_std_heston_law(void *Opt, void *Mod, bool carr_madan);

#endif
