// The pricing GUYON2D_STD2D: options on two assets under the GUYON2D model.
#ifndef QUORVEL_MOD_GUYON2D_GUYON2D_STD2D_GUYON2D_STD2D_H
#define QUORVEL_MOD_GUYON2D_GUYON2D_STD2D_GUYON2D_STD2D_H

#include "common/catalogue.h"
#include "mod/GUYON2D/guyon2d.h"
#include "opt/STD2D/STD2D.h"

extern Pricing GUYON2D_STD2D_pricing;
extern PricingMethod *GUYON2D_STD2D_methods[];
extern DynamicTest *GUYON2D_STD2D_tests[];

// Accepts every option and model (returns 0).
int GUYON2D_STD2D_ChkMix(Option *opt, Model *mod);

// Particle Monte Carlo of the model: P + 1 = B multiplier + 1 particles,
// floor(f T) steps of 1/f years; at every step the correlation of each
// particle comes from B bins of particles ranked by X = S1/S2, so that X
// keeps its local volatility. price receives the mean of
// max(K - min(S1, S2), 0) at maturity, undiscounted (the model has no
// rate). Returns 0; COMPUTATION_FAILED with a message when "Spot 2" is not
// positive while there are steps, or the particle count is out of range;
// MEMORY_ALLOCATION_FAILURE when the storage is over the budget.
// error, when not null, receives the standard error of the price: the
// spread of the particles' payoffs over sqrt(particles).
int MCGuyon2D(int f, int B, int multiplier, double *price, double S1, double S2, double K, double T,
              double *error = nullptr);

// The method records, in menu order.
extern PricingMethod GUYON2D_STD2D_MC_Guyon2D;

#endif
