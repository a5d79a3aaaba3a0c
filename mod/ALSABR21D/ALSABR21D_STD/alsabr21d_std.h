// The pricing ALSABR21D_STD: European calls and puts under the ALSABR21D
// model by integrating the conditional Black put over the factor's law.
#ifndef QUORVEL_MOD_ALSABR21D_ALSABR21D_STD_ALSABR21D_STD_H
#define QUORVEL_MOD_ALSABR21D_ALSABR21D_STD_ALSABR21D_STD_H

#include "common/catalogue.h"

extern Pricing ALSABR21D_STD_pricing;
extern PricingMethod *ALSABR21D_STD_methods[];
int ALSABR21D_STD_ChkMix(Option *opt, Model *mod);

// The value V of the payoff (a call when its compute function is Call,
// else a put) before the dividend discount exp(-q T), with spot S0, factor
// start z0, the model's mu2, eta, a1, a2, c1, c2, time to maturity T and
// carry mu = r - q. Returns 0, or COMPUTATION_FAILED when the quadrature
// missed its accuracy (the message printed).
struct RogersVeraart2Inputs {
  double S0, z0, mu2, eta, a1, a2, c1, c2;
};
int RogersVeraart2(NumFunc_1 *payoff, double *V, const RogersVeraart2Inputs &in, double T,
                   double mu);

extern PricingMethod ALSABR21D_STD_CF_RogersVeraart2;

#endif
