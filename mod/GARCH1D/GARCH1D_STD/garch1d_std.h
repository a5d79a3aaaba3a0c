// The pricing GARCH1D_STD: European calls and puts under the GARCH model by
// simulation of daily prices.
#ifndef QUORVEL_MOD_GARCH1D_GARCH1D_STD_GARCH1D_STD_H
#define QUORVEL_MOD_GARCH1D_GARCH1D_STD_GARCH1D_STD_H

#include "common/catalogue.h"
#include "kova/kova_vector.h"

extern Pricing GARCH1D_STD_pricing;
extern PricingMethod *GARCH1D_STD_methods[];
int GARCH1D_STD_ChkMix(Option *opt, Model *mod);

// The keys of "EMS".
enum GarchEms { GARCH_WITH_EMS = 1, GARCH_WITHOUT_EMS = 2 };

// The GARCH coefficients.
struct GarchParams {
  double alpha0, alpha1, lambda, beta1;
};

// 0 when the recursion has a stationary variance (non-negative coefficients
// and alpha1 (1 + lambda^2) + beta1 < 1); otherwise a message and
// COMPUTATION_FAILED.
int garch_check_params(const GarchParams &p);

// Simulates G steps of n paths from S0 and leaves the prices of step G in
// terminal (resized to n): per step rate mu = f r/252, every path starting
// from the stationary volatility. The generator is reset for dimension n;
// each step draws one n-dimensional point, entry i for path i. Returns 0, or
// COMPUTATION_FAILED after a message when the generator refuses the
// dimension, MEMORY_ALLOCATION_FAILURE when storage cannot be had.
int garch_terminal_prices(double S0, KovaVect *terminal, int f, int n, int G, int generator,
                          double r, const GarchParams &p);

extern PricingMethod GARCH1D_STD_MC_Duan;

#endif
