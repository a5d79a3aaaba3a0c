// The pricing STEIN1D_STD: European calls and puts in the Stein-Stein model
// by two closed-form approximations.
#ifndef QUORVEL_MOD_STEIN1D_STEIN1D_STD_STEIN1D_STD_H
#define QUORVEL_MOD_STEIN1D_STEIN1D_STD_STEIN1D_STD_H

#include "common/catalogue.h"
#include "common/math/stochastic_vol/ou_stochastic_vol.h"
#include "mod/STEIN1D/stein1d.h"

extern Pricing STEIN1D_STD_pricing;
extern PricingMethod *STEIN1D_STD_methods[];
extern DynamicTest *STEIN1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int STEIN1D_STD_ChkMix(Option *opt, Model *mod);

// Time average over [0, T] of E[sigma(s)^2], sigma the Ornstein-Uhlenbeck
// volatility started at V0.
double stein_mean_variance(double T, double V0, double kappa, double theta, double nu);
// The integral Lambda of the correlation correction of the decomposition
// (ou_sv_alos_price) for the Stein-Stein volatility.
double stein_alos_lambda(double T, double V0, double kappa, double theta, double nu);
// The decomposition: Black-Scholes at the mean volatility plus the
// correlation correction. Writes price and delta; 0 or an error index.
int ApAlosStein(const OuSvInputs &in, double *price, double *delta);

// The first-order coefficient of the correlation expansion.
double g1_c_stein(double V0, double T, double theta, double kappa, double nu);
// The expansion in the correlation and the volatility of volatility: a
// Black-Scholes term on the integrated variance V, a first-order
// correlation term and a second-order term in nu; puts by put-call parity.
// The delta is the derivative in S0 of the first two terms. An integrated
// variance that is not positive is refused with a message (code 1).
int ApAntonelliScarlattiStein(const OuSvInputs &in, double *price, double *delta);

// The method records, in menu order.
extern PricingMethod STEIN1D_STD_AP_Alos_Stein;
extern PricingMethod STEIN1D_STD_AP_AntonelliScarlatti_Stein;

#endif
