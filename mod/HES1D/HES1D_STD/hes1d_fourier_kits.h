// The Carr-Madan and Attari methods' shared compute body.
#ifndef QUORVEL_MOD_HES1D_FOURIER_KITS_H
#define QUORVEL_MOD_HES1D_FOURIER_KITS_H

#include "common/catalogue.h"

enum Hes1dFourierKit { HES1D_CARR, HES1D_ATTARI };

// Prices the option by the kit's vanilla pricer and writes "Price" and
// "Delta". Returns 0 or an error index.
int hes1d_std_fourier_kit(void *Opt, void *Mod, PricingMethod *met, Hes1dFourierKit kit);

#endif
