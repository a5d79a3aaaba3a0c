// The pricing SCOTT1D_STD: European calls and puts in the Scott model by
// multilevel Monte Carlo.
#ifndef QUORVEL_MOD_SCOTT1D_SCOTT1D_STD_SCOTT1D_STD_H
#define QUORVEL_MOD_SCOTT1D_SCOTT1D_STD_SCOTT1D_STD_H

#include "common/catalogue.h"
#include "common/math/stochastic_vol/ou_stochastic_vol.h"
#include "mod/SCOTT1D/scott1d.h"

extern Pricing SCOTT1D_STD_pricing;
extern PricingMethod *SCOTT1D_STD_methods[];
extern DynamicTest *SCOTT1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int SCOTT1D_STD_ChkMix(Option *opt, Model *mod);

// Finest level the multilevel driver adds (2^11 steps).
constexpr int SCOTT_MLMC_MAX_LEVEL = 11;

// Multilevel Monte Carlo price of the European call or put (in.put) with
// V0 and theta the initial and long-run log-volatility. Each sample
// simulates the log-volatility exactly on 2^l steps and prices the option
// conditionally on the path by the Black-Scholes formula; level l pairs
// 2^l fine steps with 2^(l-1) coarse steps of the same draws. Levels 0 to 4
// are always simulated; from level 4 on the driver stops once the last two
// level means are below accuracy/sqrt(2), or after level 11. N0 samples
// start each level and bound every level's count from below; the counts
// then follow the optimal allocation for a variance of accuracy^2/2. The
// put is the call of the same run by put-call parity. Writes the price and,
// when levels is not null, the finest level used and, when error is not
// null, the price's standard error (the levels' errors added in
// quadrature). Returns 0;
// COMPUTATION_FAILED with a message when N0 < 2, the accuracy is not
// positive, the generator is not a pseudo-random one or the planned work
// exceeds 2^32 path steps; MEMORY_ALLOCATION_FAILURE over the budget.
int MCMultiLevelScott(const OuSvInputs &in, long N0, int generator, double accuracy, double *price,
                      int *levels, double *error = nullptr);

// The first-order decomposition around the Black-Scholes price at the mean
// volatility (ou_sv_alos_price), with V0 the initial log-volatility as in
// the Monte Carlo method: the mean variance by a 1000-point and the
// correction integral by a 1000 x 1000-point left Riemann sum over the
// moments of the log-normal volatility. Writes the price and delta and,
// when not null, the mean variance and the correction integral; 0 or an
// error index.
int ApAlosScott(const OuSvInputs &in, double *price, double *delta, double *sigma2_bar,
                double *lambda);

// The method records, in menu order.
extern PricingMethod SCOTT1D_STD_MC_MultiLevel_Scott;
// A complete record that the method table does not list.
extern PricingMethod SCOTT1D_STD_AP_Alos_Scott;

#endif
