// The pricing BERGOMIREV2D_STD: European calls and puts under the
// BERGOMIREV2D model by an expansion around the Black-Scholes price whose
// coefficients are closed-form sums over the intervals of the
// forward-variance data.
//
// Not offered in the catalogue yet: beyond the first data intervals the
// terms E and G of the fast factor grow like e^(k t) (the exponents of their
// sums do not cancel), so that a call on a spot of 100 is worth hundreds at
// three years for a vol of vol of 0.1. The Black-Scholes limits, parity and
// the grid hold and are tested.
#ifndef QUORVEL_MOD_BERGOMIREV2D_STD_H
#define QUORVEL_MOD_BERGOMIREV2D_STD_H

#include "common/catalogue.h"

extern Pricing BERGOMIREV2D_STD_pricing;
extern PricingMethod *BERGOMIREV2D_STD_methods[];
int BERGOMIREV2D_STD_ChkMix(Option *opt, Model *mod);

// Price and delta of the payoff (a call when its compute function is Call,
// else a put) with spot S0, time to maturity T, continuous rate r and
// dividend yield q, the factor parameters theta, k1, k2, rho1, rho2 and the
// forward-variance data file. Returns 0, or an error index (the file; an
// expansion that is not a number, message printed).
int ApExpansionBergomiReviOA(NumFunc_1 *payoff, const char *data_file, double *price, double *delta,
                             double S0, double T, double r, double q, double theta, double k1,
                             double k2, double rho1, double rho2);

extern PricingMethod BERGOMIREV2D_STD_AP_EXPANSION_BERGOMIREV;

#endif
