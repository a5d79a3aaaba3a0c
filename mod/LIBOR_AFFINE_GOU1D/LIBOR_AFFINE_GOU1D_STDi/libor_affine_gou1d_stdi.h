// The pricing LIBOR_AFFINE_GOU1D_STDi: caps, floors and European swaptions
// under the Gamma Ornstein-Uhlenbeck affine LIBOR model by Fourier inversion.
#ifndef QUORVEL_MOD_LIBOR_AFFINE_GOU1D_LIBOR_AFFINE_GOU1D_STDI_LIBOR_AFFINE_GOU1D_STDI_H
#define QUORVEL_MOD_LIBOR_AFFINE_GOU1D_LIBOR_AFFINE_GOU1D_STDI_LIBOR_AFFINE_GOU1D_STDI_H

#include "common/catalogue.h"
#include "mod/LIBOR_AFFINE_GOU1D/libor_affine_gou1d.h"
#include "mod/rate_methods/libor_affine_pricing.h"

extern Pricing LIBOR_AFFINE_GOU1D_STDi_pricing;
extern PricingMethod *LIBOR_AFFINE_GOU1D_STDi_methods[];
extern DynamicTest *LIBOR_AFFINE_GOU1D_STDi_tests[];
int LIBOR_AFFINE_GOU1D_STDi_ChkMix(Option *opt, Model *mod);

// The model's inputs with the Gamma OU coefficient and bound functions.
LiborAffineSetup libaffgou1d_setup(const void *Mod);

// The method records, in menu order.
extern PricingMethod LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_CapFloor;
extern PricingMethod LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_Swaption;

#endif
