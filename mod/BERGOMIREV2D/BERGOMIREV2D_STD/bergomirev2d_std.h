// The pricing BERGOMIREV2D_STD: European calls and puts under the
// BERGOMIREV2D model by an expansion, to second order in the vol of vol,
// around the Black-Scholes price with the total variance of the
// forward-variance data; its coefficients are time integrals over the
// intervals of the data.
#ifndef QUORVEL_MOD_BERGOMIREV2D_BERGOMIREV2D_STD_BERGOMIREV2D_STD_H
#define QUORVEL_MOD_BERGOMIREV2D_BERGOMIREV2D_STD_BERGOMIREV2D_STD_H

#include "common/catalogue.h"

extern Pricing BERGOMIREV2D_STD_pricing;
extern PricingMethod *BERGOMIREV2D_STD_methods[];
int BERGOMIREV2D_STD_ChkMix(Option *opt, Model *mod);

// The expansion's inputs: spot S0, time to maturity T, continuous rate r
// and dividend yield q, and the factor parameters theta, k1, k2, rho1, rho2.
struct Bergomirev2dExpansionInputs {
  double S0, T, r, q, theta, k1, k2, rho1, rho2;
};

// Price and delta of the payoff (a call when its compute function is Call,
// else a put) with the forward-variance data file. Returns 0, or an error index (the file; a
// zero forward variance, a maturity where the total variance's relative
// deviation exceeds 1.2, or an expansion that is not a number, message
// printed).
int ApExpansionBergomiReviOA(NumFunc_1 *payoff, const char *data_file,
                             const Bergomirev2dExpansionInputs &in, double *price, double *delta);

extern PricingMethod BERGOMIREV2D_STD_AP_EXPANSION_BERGOMIREV;

#endif
