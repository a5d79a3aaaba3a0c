// The pricing STATIC_MERTON_STDr: credit value at risk of a loan portfolio
// under the static one-factor Merton model.
#ifndef QUORVEL_MOD_STATIC_MERTON_STATIC_MERTON_STDR_STATIC_MERTON_STDR_H
#define QUORVEL_MOD_STATIC_MERTON_STATIC_MERTON_STDR_STATIC_MERTON_STDR_H

#include "common/catalogue.h"
#include "mod/STATIC_MERTON/static_merton.h"

extern Pricing STATIC_MERTON_STDr_pricing;
extern PricingMethod *STATIC_MERTON_STDr_methods[];
extern DynamicTest *STATIC_MERTON_STDr_tests[];

// Every risk option fits the model: always 0.
int STATIC_MERTON_STDr_ChkMix(Option *opt, Model *mod);

// Value at risk and conditional tail expectation, as fractions of the total
// exposure, of a portfolio of n borrowers with exposures proportional to
// 1/k (k = 1..n), default probability p each, factor loading rho, at the
// confidence level alpha. The exposures are put on the lattice of N = 2^M
// cells (cumulated and rounded, so that they still add up to 1); the
// distribution function of the loss on the lattice is obtained by inverting
// its generating function, a polynomial, on a circle of radius 0.9995 (closer
// to 1 on large lattices). The value at risk is the smallest lattice loss j/N
// at which the distribution function reaches alpha (1, the whole portfolio,
// when no smaller one does), the tail expectation VaR + E[(L - VaR)^+] / (1 -
// alpha), at most 1. Returns 0, COMPUTATION_FAILED after a message for an
// unusable input (M outside 1..30, alpha not below 1, a lattice whose work
// would take minutes), or MEMORY_ALLOCATION_FAILURE over the memory budget.
struct StaticMertonRisk {
  double var;
  double cte;
};
int static_merton_credit_var(double rho, double alpha, int n, double p, int M,
                             StaticMertonRisk *out);

// The method records, in menu order.
extern PricingMethod STATIC_MERTON_STDr_AP_MASDEMONTORTIZ;

#endif
