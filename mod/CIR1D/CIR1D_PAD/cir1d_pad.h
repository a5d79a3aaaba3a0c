// The pricing Cir1D_PAD: fixed-strike Asian options on the short rate of
// the one-factor CIR model.
#ifndef QUORVEL_MOD_CIR1D_CIR1D_PAD_CIR1D_PAD_H
#define QUORVEL_MOD_CIR1D_CIR1D_PAD_CIR1D_PAD_H

#include "common/catalogue.h"
#include "mod/CIR1D/cir1d.h"

extern Pricing Cir1D_PAD_pricing;
extern PricingMethod *Cir1D_PAD_methods[];
extern DynamicTest *Cir1D_PAD_tests[];
// Refuses a current date at or after the maturity ("Current date greater
// than maturity!"): returns 1, else 0.
int Cir1D_PAD_ChkMix(Option *opt, Model *mod);

// The conditional mean and variance of the integrated rate over tau given
// the rates x0 at the start and y at the end, fitted from Bessel-function
// ratios of the CIR bridge.
struct Cir1dBridgeMoments {
  double mean, variance;
};
Cir1dBridgeMoments cir1d_bridge_moments(const Cir1dInputs &m, double tau, double x0, double y);

// The transition density of the rate from x0 to y over tau.
double cir1d_transition_density(const Cir1dInputs &m, double tau, double x0, double y);

// The bond E[e^{-I}] and E[e^{-I} I] for the integrated rate I over tau
// from x0.
struct Cir1dDiscountedIntegral {
  double bond, weighted_integral;
};
Cir1dDiscountedIntegral cir1d_discounted_integral(const Cir1dInputs &m, double tau, double x0);

// The modified Bessel function I_nu(z) for nu <= 30 and z <= 700, else its
// large-argument form e^z / sqrt(2 pi z).
double BI(double nu, double z);

extern PricingMethod Cir1D_PAD_AP_FixedAsian_CIR;

#endif
