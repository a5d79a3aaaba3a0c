// The pricing CEV1D_STD: European options under the CEV model.
#ifndef QUORVEL_MOD_CEV1D_CEV1D_STD_CEV1D_STD_H
#define QUORVEL_MOD_CEV1D_CEV1D_STD_CEV1D_STD_H

#include "common/catalogue.h"
#include "mod/CEV1D/cev1d.h"
#include "opt/STD/STD.h"

extern Pricing CEV1D_STD_pricing;
extern PricingMethod *CEV1D_STD_methods[];
extern DynamicTest *CEV1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int CEV1D_STD_ChkMix(Option *opt, Model *mod);

// The two prices of the expansion of a European call (put when put is set)
// around Black-Scholes: the local volatility frozen along the forward path
// from the spot, and along the path that ends at the strike. Returns 0, or
// UNTREATED_CASE (after a message) when the spot, strike, maturity or v is
// not positive, COMPUTATION_FAILED for a non-finite value.
struct CevExpansion {
  double at_the_money, at_the_strike;
};
int cev_expansion(double S, double K, double T, double r, double q, double v, double beta, bool put,
                  CevExpansion *out);

// The method records, in menu order.
extern PricingMethod CEV1D_STD_AP_BGM_Cev;

#endif
