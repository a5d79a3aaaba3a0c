// The pricing BSDISDIV1D_STD: the standard one-asset options under the
// Black-Scholes model with discrete cash dividends, and what its methods
// share.
#ifndef QUORVEL_MOD_BSDISDIV1D_BSDISDIV1D_STD_BSDISDIV1D_STD_H
#define QUORVEL_MOD_BSDISDIV1D_BSDISDIV1D_STD_BSDISDIV1D_STD_H

#include <vector>

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/BSDISDIV1D/bsdisdiv1d.h"
#include "opt/STD/STD.h"

extern Pricing BSDISDIV1D_STD_pricing;
extern PricingMethod *BSDISDIV1D_STD_methods[];
extern DynamicTest *BSDISDIV1D_STD_tests[];
// Refuses a current date at or after the option's maturity.
int BSDISDIV1D_STD_ChkMix(Option *opt, Model *mod);

// The inputs every compute function reads: the model's inputs, the time to
// maturity tau, the option's payoff record and its exercise flag
// (1 American).
struct BsdisdivStdInputs {
  BsdisdivInputs m;
  double T;
  NumFunc_1 *payoff;
  int american;

  double K() const { return kStdPayoffStrike(payoff->Par); }
  double f(double s) const { return payoff->Compute(payoff->Par, s); }
};

// Reads the option and the model; returns what bsdisdiv1d_model_inputs
// returns.
int bsdisdiv1d_std_inputs(void *Opt, void *Mod, BsdisdivStdInputs *in);

// European call by the expansion in the dividends: price and delta for
// spot S0, strike K, time to maturity tau, continuous rate r, volatility
// sigma and the dividends paid within (0, tau]. Returns 0, or
// COMPUTATION_FAILED when a result is not finite.
int etore_gobet_call(double S0, double K, double tau, double r, double sigma,
                     const std::vector<BsdisdivDividend> &dividends, double *price, double *delta);

// Largest number of points a singular-points list may hold.
inline constexpr int SINGULAR_POINTS_CAPACITY = 50000;

// Binomial tree carrying, level by level, the option value as a
// piecewise-linear function of the stock (its singular points), the levels
// lowered by the dividends; M steps between dividend dates, lists thinned
// with tol by chords (upper) or by corners (lower). A list that would hold
// more than capacity points stops the computation with
// MEMORY_ALLOCATION_FAILURE. Returns 0, NEGATIVE_PROBABILITY or an error of
// the storage or result checks.
int singular_points_tree(const BsdisdivStdInputs &in, int M, double tol, bool upper, int capacity,
                         double *price, double *delta);

// The method records, in menu order.
extern PricingMethod BSDISDIV1D_STD_AP_EtoreGobet;
extern PricingMethod BSDISDIV1D_STD_TR_Vellekoop;
extern PricingMethod BSDISDIV1D_STD_TR_SingularPoints_Up;
extern PricingMethod BSDISDIV1D_STD_TR_SingularPoints_Down;

#endif
