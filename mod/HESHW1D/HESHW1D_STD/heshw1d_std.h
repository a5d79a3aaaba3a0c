// The pricing HESHW1D_STD: the standard one-asset options under the
// Heston-Hull-White model, and what its methods share.
#ifndef QUORVEL_MOD_HESHW1D_HESHW1D_STD_HESHW1D_STD_H
#define QUORVEL_MOD_HESHW1D_HESHW1D_STD_HESHW1D_STD_H

#include <cstddef>
#include <vector>

#include "common/catalogue.h"
#include "common/math/lattice/hybrid_variance_tree.h"
#include "common/math/lattice/hybrid_tree_mc.h"
#include "common/math/rates/hybrid_rate_tree.h"
#include "common/payoff.h"
#include "mod/HESHW1D/heshw1d.h"
#include "opt/STD/STD.h"

extern Pricing HESHW1D_STD_pricing;
extern PricingMethod *HESHW1D_STD_methods[];
extern DynamicTest *HESHW1D_STD_tests[];
// Refuses an option whose maturity is not after the model's current date.
int HESHW1D_STD_ChkMix(Option *opt, Model *mod);

// The two fitted trees of the hybrid methods over N steps of T/N: the
// Hull-White factor Y on the rate lattice of build_hybrid_tree (fitted to the
// flat yield y or to the curve file), and the variance on the tree of
// hes1d_hybrid_tree.
struct Heshw1dTrees {
  HybridTree rate;
  Hes1dHybridTree var;
};

// Checks the model values the hybrid methods rely on and builds both trees.
// Returns 0; UNTREATED_CASE (after a message) when rho_rV is not 0, when
// rho_Sr^2 + rho_SV^2 >= 1, or for a spot that is not positive, a negative
// V0 or a sigma_V that is not positive; STEP_NUMBER_TOO_SMALL for N < 1;
// otherwise the error of build_hybrid_tree (UNABLE_TO_OPEN_FILE,
// BAD_TESSELATION_FORMAT, MEMORY_ALLOCATION_FAILURE, COMPUTATION_FAILED).
// MEMORY_ALLOCATION_FAILURE when the trees and extra_bytes of the method's
// own storage are over the memory budget (checked before the curve is
// read). Nothing is built when it fails.
int heshw1d_hybrid_trees(const char *method, const Heshw1dModelInputs &m, int N, double T,
                         std::size_t extra_bytes, Heshw1dTrees *trees);

// European and American options by the hybrid tree: the variance and the
// rate factor on their trees of N steps, the log-spot on a grid of M
// intervals at each pair of nodes (one implicit finite-difference step per
// tree step). american non-zero applies early exercise. Returns 0, the errors
// of heshw1d_hybrid_trees, STEP_NUMBER_TOO_SMALL for M < 2,
// MEMORY_ALLOCATION_FAILURE over the memory budget, or COMPUTATION_FAILED
// for a price that is not finite. price is written only on success.
int Fd_HybridTree_HesHw(int american, NumFunc_1 *payoff, const Heshw1dModelInputs &m, double T,
                        int N, int M, double *price);

// European options by Monte Carlo along the two trees (N steps, n paths of
// the generator, confidence level c). Returns 0, the errors of
// heshw1d_hybrid_trees, STEP_NUMBER_TOO_SMALL for n < 2, COMPUTATION_FAILED
// (after a message) for c outside (0, 1), a generator that cannot be set up
// or results that are not finite. The results are written only on success.
int Mc_HybridTree_HesHw(NumFunc_1 *payoff, const Heshw1dModelInputs &m, double T,
                        const HybridTreeMcRun &run, double *price, double *price_inf,
                        double *price_sup);

// The sizes of the alternating-direction scheme: N time steps; NS, NV and
// Nr intervals in spot, variance and short rate.
struct Heshw1dHoutSizes {
  int N = 0, NS = 0, NV = 0, Nr = 0;
};

// European and American calls and puts by the Douglas alternating-direction
// scheme in spot, variance and short rate (N time steps; NS, NV and Nr
// intervals), with the rate drift fitted to the flat yield y or to the
// curve file (read only for that choice; a maturity beyond its last point
// prints a warning and uses the extrapolated curve). american non-zero
// projects onto the payoff before each step. Returns 0;
// STEP_NUMBER_TOO_SMALL for N < 1, NS < 2, NV < 4 or Nr < 2; UNTREATED_CASE
// (after a message) for a strike or maturity that is not positive, a spot
// outside (0, 5 K), a yield outside (-0.5, 0.5), V0 not positive, a
// parameter that is not finite, a negative rate speed or volatility, a
// curve whose prices are not positive or a singular implicit system; the
// errors of read_curve_points; MEMORY_ALLOCATION_FAILURE over the memory
// budget; COMPUTATION_FAILED for results that are not finite. The results
// are written only on success.
int Fd_Hout_HesHw(int american, NumFunc_1 *payoff, const Heshw1dModelInputs &m, double T,
                  const Heshw1dHoutSizes &sizes, double *price, double *delta);

// European call (is_call non-zero) or put, with its delta, by N >= 2 terms
// of the Fourier-cosine expansion with an approximate characteristic
// function (the spot-rate correlation through a deterministic proxy of
// E[sqrt(V_s)]). The curve enters through the short rate at time 0 and
// P(0, T): the flat yield y, or the curve file (a maturity beyond its last
// point prints a warning and uses the extrapolated curve). Returns 0;
// UNTREATED_CASE (after a message) when rho_rV is not 0, for a spot,
// strike or maturity that is not positive, a negative V0, kappa_V or
// sigma_V equal to 0, kappa_r equal to 0 with sigma_r not 0, a curve whose
// prices are not positive or whose last maturity is below 0.00001, or
// variance parameters for which the proxy is undefined or for N so large
// that the approximate characteristic function exceeds |phi(0)| at its
// frequencies (where the series diverges); the errors of
// read_curve_points; COMPUTATION_FAILED for results that are not finite.
// The results are written only on success.
int AP_FourierCosine_HesHW(int is_call, NumFunc_1 *payoff, const Heshw1dModelInputs &m, double T,
                           int N, double *price, double *delta);

// The method records, in menu order.
extern PricingMethod HESHW1D_STD_FD_Hout;
extern PricingMethod HESHW1D_STD_FD_HybridTree;
extern PricingMethod HESHW1D_STD_MC_HybridTree;
extern PricingMethod HESHW1D_STD_AP_FOURIERCOSINE_HESHW1D;

#endif
