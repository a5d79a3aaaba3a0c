// The pricing WISHART2D_STD2D: maximum and minimum options on the two assets
// of the Wishart model.
#ifndef QUORVEL_MOD_WISHART2D_WISHART2D_STD2D_WISHART2D_STD2D_H
#define QUORVEL_MOD_WISHART2D_WISHART2D_STD2D_WISHART2D_STD2D_H

#include "common/catalogue.h"
#include "common/method_accepts.h"
#include "mod/WISHART2D/wishart2d.h"
#include "opt/STD2D/STD2D.h"

extern Pricing WISHART2D_STD2D_pricing;
extern PricingMethod *WISHART2D_STD2D_methods[];
extern DynamicTest *WISHART2D_STD2D_tests[];

// Refuses a current date at or after the option's maturity.
int WISHART2D_STD2D_ChkMix(Option *opt, Model *mod);

// 0 for "CallMaximumEuro" and "PutMinimumEuro", 1 for any other option.
inline constexpr QuorvelAccepts wishart2d_std2d_accepts =
    quorvel_accepts({"CallMaximumEuro", "PutMinimumEuro"});

// Monte Carlo with random-order splitting: the covariance X is the square of
// an n x 2 Gaussian factor (n = floor(alpha)) moved by two exact half steps
// around the constant term (alpha - n) h Q^T Q; the log-prices move by Euler
// steps with X frozen; the order of the two moves is drawn at every step.
// out receives the discounted Price, Error Price, Inf Price and Sup Price.
// Returns 0, UNTREATED_CASE when alpha < 2, or the generator's refusal.
int MCBaldiPisaniWishart(const Wishart2dInputs &in, NumFunc_2 *payoff, double T, double c, long N,
                         long M, int gen, double out[4]);

// The method records, in menu order.
extern PricingMethod WISHART2D_STD2D_MC_WISHART;
extern PricingMethod WISHART2D_STD2D_MC_BaldiPisani_Wishart;

#endif
