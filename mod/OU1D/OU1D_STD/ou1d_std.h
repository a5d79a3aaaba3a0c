// The pricing OU1D_STD: the American put of the OU1D energy model, valued as
// a Bermudan put by the Fourier-cosine method.
#ifndef QUORVEL_MOD_OU1D_OU1D_STD_OU1D_STD_H
#define QUORVEL_MOD_OU1D_OU1D_STD_OU1D_STD_H

#include "common/catalogue.h"
#include "mod/OU1D/ou1d.h"

extern Pricing OU1D_STD_pricing;
extern PricingMethod *OU1D_STD_methods[];
extern DynamicTest *OU1D_STD_tests[];

// Accepts every option and model (returns 0).
int OU1D_STD_ChkMix(Option *opt, Model *mod);

// The model values the pricer reads (rates continuous, T the time left).
struct Ou1dInputs {
  double S0, K, T, r, kappa, sigma, a1, a2, a3;
};

// The put of strike K exercisable at the M dates m T/M, m = 1 .. M (M = 1:
// the European put), by 128 cosine terms in x = ln(S/K) on a range of twelve
// standard deviations of ln S_T around the means of ln S at the dates. Over
// each step the mean reversion acts on the expected log-price rather than on
// the current one, which keeps the recursion's Fourier factor; the exercise
// point of each date is where the continuation value meets the payoff.
// Returns 0; UNTREATED_CASE with a message when M < 1, when S0, K or T is not
// positive or when the seasonal level is not positive at a date;
// MEMORY_ALLOCATION_FAILURE over the budget.
int ou1d_bermudan_put(const Ou1dInputs &in, int M, double *price);

// The method records, in menu order.
extern PricingMethod OU1D_STD_AP_FOURIERCOSINE_OU;

#endif
