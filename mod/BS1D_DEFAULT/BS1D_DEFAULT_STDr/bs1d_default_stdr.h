// The pricing BS1D_DEFAULT_STDr: counterparty-risk adjustments of options on
// one Black-Scholes asset sold to a counterparty that defaults at a constant
// intensity.
#ifndef QUORVEL_MOD_BS1D_DEFAULT_BS1D_DEFAULT_STDR_BS1D_DEFAULT_STDR_H
#define QUORVEL_MOD_BS1D_DEFAULT_BS1D_DEFAULT_STDR_BS1D_DEFAULT_STDR_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "mod/BS1D_DEFAULT/bs1d_default.h"
#include "opt/STDr/STDr.h"

extern Pricing BS1D_DEFAULT_STDr_pricing;
extern PricingMethod *BS1D_DEFAULT_STDr_methods[];
extern DynamicTest *BS1D_DEFAULT_STDr_tests[];
int BS1D_DEFAULT_STDr_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod BS1D_DEFAULT_STDr_MC_Branch_HLabordere;
extern PricingMethod BS1D_DEFAULT_STDr_AP_CVABenTaaritLapeyre;

// The branching estimator of the adjustment: the mean over 2^M samples of the
// product of the terminal signs (+1 at or below K, -1 above) of a particle
// system that branches at rate beta (full tree) or once at the default time
// (provision), with the offspring weights of the quartic coefficients.
// Returns 0 with the estimate and, when error is not null, its standard
// error; an error index after printing why.
struct BranchingInputs {
  double S0, r, sigma, beta, R, T, K;
  bool provision;
  int generator, M;
};
int bs1d_default_branching_cva(const BranchingInputs &in, double *cva, double *error = nullptr);

// Coefficients a_k of the quartic close to max(y, 0) on [-1, 1], k = 0 .. 4.
inline constexpr double BS1D_DEFAULT_BRANCH_COEF[5] = {0.0589, 0.5, 0.8164, 0.0, -0.4043};

// The approximate adjustment of a European call (exposure on N dates).
double bs1d_default_cva_approx(double S0, double r, double sigma, double beta, double R, double T,
                               double K, int N);

#endif
