// The pricing HESCIR1D_STD: the standard one-asset options under the Heston
// model with a CIR short rate.
#ifndef QUORVEL_MOD_HESCIR1D_HESCIR1D_STD_HESCIR1D_STD_H
#define QUORVEL_MOD_HESCIR1D_HESCIR1D_STD_HESCIR1D_STD_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/HESCIR1D/hescir1d.h"
#include "opt/STD/STD.h"

extern Pricing HESCIR1D_STD_pricing;
extern PricingMethod *HESCIR1D_STD_methods[];
extern DynamicTest *HESCIR1D_STD_tests[];
// Refuses a current date at or after the option's maturity.
int HESCIR1D_STD_ChkMix(Option *opt, Model *mod);

// Short-maturity expansion of the put: the European price, or with american
// non-zero the best of the strategies that exercise when the spot first
// reaches a fixed level; delta by a forward difference over 0.0001 S, S
// the model's spot S0, over the maturity T. The strike is the payoff
// record's "Strike". Returns 0, or COMPUTATION_FAILED
// when the inputs give no finite price (a zero rate or variance).
int ApMedvedevScaillet(int american, NumFunc_1 *payoff, const Hescir1dInputs &m, double T,
                       double *price, double *delta);

// European call (payoff Call) or put by the Fourier-cosine expansion with an
// approximate characteristic function: key 0 the closed-form deterministic
// approximation, key 1 the stochastic one (an ODE system by Runge-Kutta).
// rho_1 is the spot-variance correlation, rho_2 the spot-rate correlation;
// the rate-variance correlation is taken as 0. Returns 0, or UNTREATED_CASE
// when kappa_v or sigma_v is 0, COMPUTATION_FAILED on a non-finite result.
// The model values come from m (its rho_SV is rho_1, its rho_Sr rho_2),
// the time to maturity is T.
int ApGrzelakOosterlee(NumFunc_1 *payoff, int key, const Hescir1dInputs &m, double T,
                       double *price, double *delta);

// The method records, in menu order.
extern PricingMethod HESCIR1D_STD_AP_MedvedevScaillet;
extern PricingMethod HESCIR1D_STD_AP_GrzelakOosterlee;

#endif
