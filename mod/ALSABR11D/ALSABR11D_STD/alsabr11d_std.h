// The pricing ALSABR11D_STD: European calls and puts under the ALSABR11D
// model by integrating the conditional Black put over the factor's law.
#ifndef QUORVEL_MOD_ALSABR11D_ALSABR11D_STD_ALSABR11D_STD_H
#define QUORVEL_MOD_ALSABR11D_ALSABR11D_STD_ALSABR11D_STD_H

#include "common/catalogue.h"

extern Pricing ALSABR11D_STD_pricing;
extern PricingMethod *ALSABR11D_STD_methods[];
int ALSABR11D_STD_ChkMix(Option *opt, Model *mod);

// The undiscounted-by-dividend value V of the payoff (a call when its
// compute function is Call, else a put) with spot S0, factor start z0,
// exponent gamma, eta, time to maturity T and carry mu = r - q; the price
// is exp(-q T) V. Returns 0, or COMPUTATION_FAILED when the quadrature
// missed its accuracy (the message printed).
int RogersVeraart1(NumFunc_1 *payoff, double *V, double S0, double z0, double gamma, double eta,
                   double T, double mu);

extern PricingMethod ALSABR11D_STD_CF_RogersVeraart1;

#endif
