// The pricing BERGOMIREV2D_VOL: European calls and puts on the VIX under
// the BERGOMIREV2D model, the VIX at maturity being the square root of a
// mixture of two lognormal factors of one standard normal variable.
#ifndef QUORVEL_MOD_BERGOMIREV2D_BERGOMIREV2D_VOL_BERGOMIREV2D_VOL_H
#define QUORVEL_MOD_BERGOMIREV2D_BERGOMIREV2D_VOL_BERGOMIREV2D_VOL_H

#include "common/catalogue.h"

extern Pricing BERGOMIREV2D_VOL_pricing;
extern PricingMethod *BERGOMIREV2D_VOL_methods[];
int BERGOMIREV2D_VOL_ChkMix(Option *opt, Model *mod);

// The mixture f(x) = b ((1 - p) e^(a x - a^2/2) + p e^(a2 x - a2^2/2)).
struct VixMixture {
  double b, p, a, a2;
};

// The point x* where f(x*) = L: 0 when a = 0, the closed form when a2 = 0,
// else bisection to 1e-6 inside a bracket found by unit steps from 0.
// Returns 0, or UNTREATED_CASE when no bracket is found within a bounded
// number of steps (f not increasing, or not reaching L).
int vix_strike_point(const VixMixture &m, double L, double *x);

// The price of the payoff on the VIX (a call when its compute function is
// Call, else a put) with maturity T in years and continuous rate r, the
// mixture taken from the lines of the data file in force at T. The unused
// argument is kept for the exported signature. Returns 0 or an error
// index (the file, the strike point).
int ApOptionVIXBergomiRev(NumFunc_1 *payoff, const char *data_file, double *price, double unused,
                          double T, double r);

extern PricingMethod BERGOMIREV2D_VOL_AP_OPTIONVIX_BERGOMIREV;

#endif
