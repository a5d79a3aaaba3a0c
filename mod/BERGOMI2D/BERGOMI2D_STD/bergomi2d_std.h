// The pricing BERGOMI2D_STD: European calls and puts under the BERGOMI2D
// model by an expansion to second order in the vol of vol around the
// Black-Scholes price.
#ifndef QUORVEL_MOD_BERGOMI2D_BERGOMI2D_STD_BERGOMI2D_STD_H
#define QUORVEL_MOD_BERGOMI2D_BERGOMI2D_STD_BERGOMI2D_STD_H

#include "common/catalogue.h"
#include "kova/kova_vector.h"

extern Pricing BERGOMI2D_STD_pricing;
extern PricingMethod *BERGOMI2D_STD_methods[];
int BERGOMI2D_STD_ChkMix(Option *opt, Model *mod);

// The expansion's inputs: spot S0, time to maturity T, continuous rate r
// and dividend yield q, and the model's V0, nu, theta, k1, k2, rho1, rho2.
struct Bergomi2dExpansionInputs {
  double S0, T, r, q, V0, nu, theta, k1, k2, rho1, rho2;
};

// Price and delta of the payoff (a call when its compute function is Call,
// else a put). Returns 0, or MEMORY_ALLOCATION_FAILURE.
int ApExpansionOA(NumFunc_1 *payoff, const Bergomi2dExpansionInputs &in, double *price,
                  double *delta);

// The expansion term N_type (types 0 to 6, 0 otherwise) of the factors
// given by their weights, speeds and correlations (vectors of one common
// length), the vol of vol nu, the horizon T and the variance V0.
double funct_nuMul(int type, const KovaVect *weights, const KovaVect *speeds,
                   const KovaVect *correlations, double nu, double T, double V0);

// One term a b c d G(t, k1, k2) of the double sum over factor pairs.
double funct_GMul(double t, double a, double b, double k1, double k2, double c, double d);

extern PricingMethod BERGOMI2D_STD_AP_EXPANSION_OA;

#endif
