// The pricing BSHW1D_STD: the standard one-asset options under
// Black-Scholes with Hull-White rates, and what its methods share.
#ifndef QUORVEL_MOD_BSHW1D_BSHW1D_STD_BSHW1D_STD_H
#define QUORVEL_MOD_BSHW1D_BSHW1D_STD_BSHW1D_STD_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "mod/BSHW1D/bshw1d.h"
#include "opt/STD/STD.h"

extern Pricing BSHW1D_STD_pricing;
extern PricingMethod *BSHW1D_STD_methods[];
extern DynamicTest *BSHW1D_STD_tests[];
// Refuses an option whose maturity is not after the model's current date.
int BSHW1D_STD_ChkMix(Option *opt, Model *mod);

// European and American options by the hybrid tree: the rate lattice of
// build_hybrid_tree with N levels and, at each of its nodes, an implicit
// finite-difference step on M grid intervals in X = log S - rho sigma y.
// american non-zero applies early exercise; q is the continuous dividend
// rate. Returns 0; COMPUTATION_FAILED (after a message) for M < 2, a
// volatility that is not positive or a non-finite price; or the error of
// build_hybrid_tree; MEMORY_ALLOCATION_FAILURE when the storage is over the
// memory budget.
int Fd_HybridTree_BsHw(int american, NumFunc_1 *p, int curve_key, const char *curve_path, int N,
                       int M, double S0, double T, double q, double sigma, double r0, double a,
                       double sigma_r, double rho, double *ptprice);

// European options by Monte Carlo along the rate lattice of N levels: n
// paths of the generator gen, the confidence interval at level c. q is the
// continuous dividend rate. Returns 0; COMPUTATION_FAILED (after a message)
// for n < 2, c outside (0, 1) or a generator that cannot be initialised; or
// the error of build_hybrid_tree.
int Mc_HybridTree_BsHw(NumFunc_1 *p, int curve_key, const char *curve_path, int N, long n, int gen,
                       double S0, double T, double q, double r0, double a, double sigma_r,
                       double sigma, double rho, double c, double *ptprice, double *ptinf,
                       double *ptsup);

// The method records, in menu order.
extern PricingMethod BSHW1D_STD_FD_HybridTree;
extern PricingMethod BSHW1D_STD_MC_HybridTree_BSHW;

#endif
