// The pricing TIMEHES1D_STD: European calls and puts in the time-dependent
// Heston model by the second-order expansion around the Black-Scholes price
// at the integrated expected variance.
#ifndef QUORVEL_MOD_TIMEHES1D_TIMEHES1D_STD_TIMEHES1D_STD_H
#define QUORVEL_MOD_TIMEHES1D_TIMEHES1D_STD_TIMEHES1D_STD_H

#include <vector>

#include "common/catalogue.h"
#include "mod/TIMEHES1D/timehes1d.h"

extern Pricing TIMEHES1D_STD_pricing;
extern PricingMethod *TIMEHES1D_STD_methods[];
extern DynamicTest *TIMEHES1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int TIMEHES1D_STD_ChkMix(Option *opt, Model *mod);

// The values the expansion reads besides the interval parameters: spot,
// strike, time to maturity, continuous rates, current variance, mean
// reversion and the length of the intervals of constancy.
struct TimeHesInputs {
  double S0, K, T, r, q, v0, kappa, interval;
};

// Number of intervals [i D, (i + 1) D) that [0, T] meets: the whole ones
// and, when T is not a multiple of D (up to rounding), the last partial
// one. 0 when D or T is not positive and finite or the count exceeds
// max_count.
long timehes_interval_count(double T, double interval, long max_count);

// Put price and delta of the expansion with theta_i, xi_i, rho_i on the
// i-th interval (the vectors hold at least timehes_interval_count entries;
// the last interval ends at T). Returns 0, or COMPUTATION_FAILED with a
// message when the inputs leave no variance or give a value that is not
// finite.
int ApBGMHeston(const std::vector<double> &theta, const std::vector<double> &xi,
                const std::vector<double> &rho, const TimeHesInputs &in, double *price,
                double *delta);

// The method records, in menu order.
extern PricingMethod TIMEHES1D_STD_AP_BGM_TimeHeston;

#endif
