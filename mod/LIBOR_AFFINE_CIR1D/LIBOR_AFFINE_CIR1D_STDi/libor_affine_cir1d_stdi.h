// The pricing LIBOR_AFFINE_CIR1D_STDi: caps, floors and European swaptions
// under the CIR affine LIBOR model, in closed form with the noncentral
// chi-square law of the factor and by Fourier inversion.
#ifndef QUORVEL_MOD_LIBOR_AFFINE_CIR1D_LIBOR_AFFINE_CIR1D_STDI_LIBOR_AFFINE_CIR1D_STDI_H
#define QUORVEL_MOD_LIBOR_AFFINE_CIR1D_LIBOR_AFFINE_CIR1D_STDI_LIBOR_AFFINE_CIR1D_STDI_H

#include "common/catalogue.h"
#include "mod/LIBOR_AFFINE_CIR1D/libor_affine_cir1d.h"
#include "mod/rate_methods/libor_affine_pricing.h"

extern Pricing LIBOR_AFFINE_CIR1D_STDi_pricing;
extern PricingMethod *LIBOR_AFFINE_CIR1D_STDi_methods[];
extern DynamicTest *LIBOR_AFFINE_CIR1D_STDi_tests[];
int LIBOR_AFFINE_CIR1D_STDi_ChkMix(Option *opt, Model *mod);

// The model's inputs with the CIR coefficient and bound functions.
LiborAffineSetup libaffcir1d_setup(const void *Mod);

// The law of the CIR factor at a date T > 0 seen from x0: X_T = eta^2 B(T)
// times a noncentral chi-square of nu = lambda theta / eta^2 degrees of
// freedom and noncentrality x0 exp(-lambda T) / (eta^2 B(T)), with B(T) =
// (1 - exp(-lambda T)) / lambda (T at lambda 0). Under the measure tilted by
// exp(Psi X_T) the scale and the noncentrality are divided by s = 1 - 2 eta^2
// B(T) Psi.
struct CirFactorLaw {
  double x0, lambda, theta, eta;
  double T;
};

// (F, G) = (P[X <= x], P[X > x]) under the law tilted by exp(Psi X_T):
// (0, 1) for a level below 0 (the factor is not negative) or at -infinity,
// (1, 0) at +infinity; a step at x0 when
// T is 0. Returns 0, or COMPUTATION_FAILED after a message when the
// distribution cannot be evaluated.
int cir_tilted_tail(const CirFactorLaw &law, double Psi, double x, double *F, double *G);

// The method records, in menu order.
extern PricingMethod LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_CapFloor;
extern PricingMethod LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_CapFloor;
extern PricingMethod LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_Swaption;
extern PricingMethod LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_Swaption;

#endif
