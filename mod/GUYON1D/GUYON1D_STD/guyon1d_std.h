// The pricing GUYON1D_STD: the forward smile of the GUYON1D model measured
// on forward-start options, and what its method shares.
#ifndef QUORVEL_MOD_GUYON1D_GUYON1D_STD_GUYON1D_STD_H
#define QUORVEL_MOD_GUYON1D_GUYON1D_STD_GUYON1D_STD_H

#include <vector>

#include "common/catalogue.h"
#include "common/payoff.h"
#include "mod/GUYON1D/guyon1d.h"
#include "opt/STD/STD.h"

extern Pricing GUYON1D_STD_pricing;
extern PricingMethod *GUYON1D_STD_methods[];
extern DynamicTest *GUYON1D_STD_tests[];

// Accepts every option and model (returns 0).
int GUYON1D_STD_ChkMix(Option *opt, Model *mod);

// The statistics of each monitoring period i = 0 .. N - 1: the
// forward-start at-the-money call c_i and call spread s_i on the period's
// return, the forward implied volatility v_i and the volatility split d_i.
struct Guyon1dPeriods {
  std::vector<double> atm_call, spread, vol, split;
};

// The particle Monte Carlo of the model: P + 1 = B multiplier + 1 particles,
// floor(10 T f) steps of 1/(10 f) years, the leverage estimated at every step
// from B bins of particles ranked by spot. The call spread's strikes K1, K2
// are read from payoff ("Strike 1", "Strike 2") and taken relative to S0.
// price and deltasigma receive s_i and d_i of the last period (0 when
// T f < 1); periods, when given, every period's statistics.
// Returns 0; COMPUTATION_FAILED with a message when S0, sigma_lo or sigma_up
// is not positive, when f or the particle count is out of range, or when the
// last period's at-the-money price has no implied volatility;
// MEMORY_ALLOCATION_FAILURE when the storage is over the budget.
// error, when not null, receives the standard error of the price: the
// spread of the particles' spread payoffs over sqrt(particles).
struct Guyon1dMcInputs {
  int f, B, multiplier;
  double S0, T, sigma_lo, sigma_up, sigma_LV;
};
int MCGuyon(NumFunc_1 *payoff, const Guyon1dMcInputs &in, double *price, double *deltasigma,
            Guyon1dPeriods *periods = nullptr, double *error = nullptr);

// The method records, in menu order.
extern PricingMethod GUYON1D_STD_MC_Guyon;

#endif
