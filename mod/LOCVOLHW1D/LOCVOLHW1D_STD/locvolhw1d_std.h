// The pricing LOCVOLHW1D_STD: the standard one-asset options under the
// local volatility model with Hull-White rates.
#ifndef QUORVEL_MOD_LOCVOLHW1D_LOCVOLHW1D_STD_LOCVOLHW1D_STD_H
#define QUORVEL_MOD_LOCVOLHW1D_LOCVOLHW1D_STD_LOCVOLHW1D_STD_H

#include "common/catalogue.h"
#include "mod/LOCVOLHW1D/locvolhw1d.h"
#include "opt/STD/STD.h"

extern Pricing LOCVOLHW1D_STD_pricing;
extern PricingMethod *LOCVOLHW1D_STD_methods[];
extern DynamicTest *LOCVOLHW1D_STD_tests[];
// Refuses an option whose maturity is not after the model's current date.
int LOCVOLHW1D_STD_ChkMix(Option *opt, Model *mod);

// The terms of the expansion of the European call around a Black formula.
struct LocvolhwTerms {
  double P;       // discount factor exp(-f T)
  double Sigma;   // total variance of the Black formula
  double C2, C3;  // correction coefficients
};

// The discount factor, total variance and corrections for maturity T > 0,
// spot S0 > 0, rate volatility xi, mean reversion kappa > 0, local
// volatility v S^(beta - 1), correlation rho and flat forward rate f.
LocvolhwTerms locvolhw_terms(double S0, double T, double xi, double kappa, double v, double beta,
                             double rho, double f);

// European call of strike K and maturity T by the expansion around the
// Black price of F = S0/P with total variance Sigma. Returns 0;
// UNTREATED_CASE (after a message) for a spot, strike, maturity or kappa
// that is not positive, or a total variance that is not positive;
// COMPUTATION_FAILED for a price that is not finite. price is written only
// on success.
struct LocvolhwInputs {
  double S0, K, T, xi, kappa, v, beta, rho, f;
};
int AP_BGM_Locvolhw(const LocvolhwInputs &in, double *price);

extern PricingMethod LOCVOLHW1D_STD_AP_BGM_Locvolhw;

#endif
