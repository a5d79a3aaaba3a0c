// The pricing BSHW1D_STD: the standard one-asset options under
// Black-Scholes with Hull-White rates, and what its methods share.
#ifndef QUORVEL_MOD_BSHW1D_BSHW1D_STD_BSHW1D_STD_H
#define QUORVEL_MOD_BSHW1D_BSHW1D_STD_BSHW1D_STD_H

#include "common/catalogue.h"
#include "common/math/lattice/hybrid_tree_mc.h"
#include "common/payoff.h"
#include "mod/BSHW1D/bshw1d.h"
#include "opt/STD/STD.h"

extern Pricing BSHW1D_STD_pricing;
extern PricingMethod *BSHW1D_STD_methods[];
extern DynamicTest *BSHW1D_STD_tests[];
// Refuses an option whose maturity is not after the model's current date.
int BSHW1D_STD_ChkMix(Option *opt, Model *mod);

// The model as the hybrid-tree methods take it: the initial yield curve
// (its key, and the file's path when it is read from one), the spot, the
// continuous dividend rate q, the equity volatility, the rate's initial
// value r0, speed a and volatility sigma_r, and the correlation rho.
struct BshwHybridModel {
  int curve_key;
  const char *curve_path;
  double S0, q, sigma, r0, a, sigma_r, rho;
};

// European and American options by the hybrid tree: the rate lattice of
// build_hybrid_tree with N levels and, at each of its nodes, an implicit
// finite-difference step on M grid intervals in X = log S - rho sigma y.
// american non-zero applies early exercise. Returns 0; COMPUTATION_FAILED (after a message) for M <
// 2, a volatility that is not positive or a non-finite price; or the error of build_hybrid_tree;
// MEMORY_ALLOCATION_FAILURE when the storage is over the memory budget.
int Fd_HybridTree_BsHw(int american, NumFunc_1 *p, const BshwHybridModel &m, int N, int M, double T,
                       double *ptprice);

// European options by Monte Carlo along the rate lattice of run.steps
// levels: run.paths paths of the generator run.generator, the confidence
// interval at level run.confidence. Returns 0; COMPUTATION_FAILED (after a message)
// for n < 2, c outside (0, 1) or a generator that cannot be initialised; or
// the error of build_hybrid_tree.
int Mc_HybridTree_BsHw(NumFunc_1 *p, const BshwHybridModel &m, double T, const HybridTreeMcRun &run,
                       double *ptprice, double *ptinf, double *ptsup);

// The method records, in menu order.
extern PricingMethod BSHW1D_STD_FD_HybridTree;
extern PricingMethod BSHW1D_STD_MC_HybridTree_BSHW;

#endif
