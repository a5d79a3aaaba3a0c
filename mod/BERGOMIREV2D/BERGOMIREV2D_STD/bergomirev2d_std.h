// The pricing BERGOMIREV2D_STD: European calls and puts under the
// BERGOMIREV2D model by an expansion around the Black-Scholes price whose
// coefficients are closed-form sums over the intervals of the
// forward-variance data.
//
// Not offered in the catalogue: the coefficients as written do not match
// the model. Against a simulation of the model at small vol of vol, the
// first-order covariance term of one interval is up to 14 times too small
// (it stops growing at 1/(2 k^2)), the outer factor moves the forward at
// first order, and beyond the first data intervals the terms E and G of the
// fast factor grow like e^(k t) (in E the first bracket term,
// e^(k t_(i+1))/(36 k^3); in G the second term of the sum over earlier
// intervals, e^(k t_(i+1))/(2 k^2)). With the data file's times and a vol
// of vol of 0.1 everywhere, the at-the-money call on a spot of 100 is worth
// 47 at two years and 7.5e4 at three (Black-Scholes 14.5 and 19.1). The
// Black-Scholes limits, parity and the grid hold and are tested.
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
