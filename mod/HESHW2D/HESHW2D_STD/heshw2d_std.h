// The pricing HESHW2D_STD: the standard one-asset options under the Heston
// model with a domestic and a foreign Hull-White rate.
#ifndef QUORVEL_MOD_HESHW2D_HESHW2D_STD_HESHW2D_STD_H
#define QUORVEL_MOD_HESHW2D_HESHW2D_STD_HESHW2D_STD_H

#include <cstddef>

#include "common/catalogue.h"
#include "common/math/lattice/hybrid_variance_tree.h"
#include "common/math/lattice/hybrid_tree_mc.h"
#include "common/math/rates/hybrid_rate_tree.h"
#include "common/payoff.h"
#include "kova/kova_vector.h"
#include "mod/HESHW2D/heshw2d.h"
#include "opt/STD/STD.h"

extern Pricing HESHW2D_STD_pricing;
extern PricingMethod *HESHW2D_STD_methods[];
extern DynamicTest *HESHW2D_STD_tests[];
// Refuses an option whose maturity is not after the model's current date.
int HESHW2D_STD_ChkMix(Option *opt, Model *mod);

// The zero-coupon price P(0, T) of one curve: exp(-y T) for the flat
// choice (0), otherwise the file's curve at T, linear from (0, 1) to the
// second point, between points, and extrapolated along the last two beyond
// the last maturity (after a message). Returns 0, the reader's error
// (UNABLE_TO_OPEN_FILE, BAD_TESSELATION_FORMAT), or COMPUTATION_FAILED
// (after a message) for a price that is not positive.
int heshw2d_zero_coupon(const char *method, int choice, double y, const char *path, double T,
                        double *P);

// What the methods read of the model and the option: the domestic and the
// foreign curves (choice and file), the spot, the maturity T, V0, the two
// flat yields, theta and the model's three vectors (speeds, sigmas,
// correlations).
struct Heshw2dMethodInputs {
  int rd_choice = 0;
  const char *rd_path = nullptr;
  int rf_choice = 0;
  const char *rf_path = nullptr;
  double S0 = 0, T = 0, V0 = 0, y_d = 0, y_f = 0, theta = 0;
  const KovaVect *speeds = nullptr, *sigmas = nullptr, *correlations = nullptr;
};

// The method inputs of the model record mod and its parsed values in for a
// maturity T.
Heshw2dMethodInputs heshw2d_method_inputs(const VAR *mod, const Heshw2dModelInputs &in, double T);

// European call (is_call non-zero) or put of the payoff's strike by the
// Fourier-cosine expansion of N >= 2 terms on the approximate
// characteristic function of the linearised model (the foreign rate moving,
// as in the hybrid trees, without a drift from its correlation with the
// spot); the call by put-call parity. speeds, sigmas and correlations are the model's three
// vectors. Returns 0 with the price written; UNTREATED_CASE (after a message) for a non-zero
// correlation between the variance and a rate or between the two rates, a vector too short, or
// parameters the expansion cannot take (spot or strike not positive, kappa_V, sigma_V or a rate
// speed not positive); STEP_NUMBER_TOO_SMALL for N < 2; the errors of heshw2d_zero_coupon;
// COMPUTATION_FAILED for a price that is not finite.
int AP_FourierCosin_HesHw2d(int is_call, NumFunc_1 *payoff, const Heshw2dMethodInputs &m, int N,
                            double *price);

// The model's three vectors as the hybrid methods read them.
struct Heshw2dFactors {
  double kappa_V, kappa_d, kappa_f, sigma_V, sigma_d, sigma_f;
  double rho_SV, rho_Sd, rho_Sf;
};

// Reads the three vectors. Returns 0; UNTREATED_CASE (after a message
// naming method) for a vector too short or a non-zero correlation between
// the variance and a rate or between the two rates, which no method treats.
int heshw2d_read_factors(const char *method, const KovaVect *speeds, const KovaVect *sigmas,
                         const KovaVect *correlations, Heshw2dFactors *factors);

// The three fitted trees of the hybrid methods over N steps of T/N: the
// domestic and the foreign Gaussian rate factors on the lattices of
// build_hybrid_tree (each fitted to its own curve), and the variance on
// the tree of hes1d_hybrid_tree.
struct Heshw2dTrees {
  HybridTree dom, fgn;
  Hes1dHybridTree var;
};

// Checks the model values the hybrid methods rely on and builds the three
// trees. Returns 0 with the factors read; UNTREATED_CASE (after a message)
// for a vector too short, a non-zero correlation between the variance and a
// rate or between the two rates, rho_SV^2 + rho_Sd^2 + rho_Sf^2 >= 1, a spot
// that is not positive, a negative V0 or a sigma_V that is not positive;
// STEP_NUMBER_TOO_SMALL for N < 1; MEMORY_ALLOCATION_FAILURE when the trees
// and extra_bytes of the method's own storage are over the memory budget
// (checked before a curve is read); otherwise the error of
// build_hybrid_tree (UNABLE_TO_OPEN_FILE, BAD_TESSELATION_FORMAT,
// COMPUTATION_FAILED).
int heshw2d_hybrid_trees(const char *method, const Heshw2dMethodInputs &m, int N,
                         std::size_t extra_bytes, Heshw2dFactors *factors, Heshw2dTrees *trees);

// European and American options by the hybrid tree: the variance and the
// two rate factors on their trees of N steps, the log-spot on a grid of M
// intervals at each triple of nodes (one implicit finite-difference step per
// tree step, the domestic rate discounting). american non-zero applies early
// exercise. Returns 0, the errors of heshw2d_hybrid_trees,
// STEP_NUMBER_TOO_SMALL for M < 2, MEMORY_ALLOCATION_FAILURE over the memory
// budget, or COMPUTATION_FAILED for a price that is not finite. price is
// written only on success.
int Fd_HybridTree_HesHw2d(int american, NumFunc_1 *payoff, const Heshw2dMethodInputs &m, int N,
                          int M, double *price);

// European options by Monte Carlo along the three trees (N steps, paths
// paths of the generator, confidence level c). Returns 0, the errors of
// heshw2d_hybrid_trees, STEP_NUMBER_TOO_SMALL for fewer than 2 paths,
// COMPUTATION_FAILED (after a message) for c outside (0, 1), a generator
// that cannot be set up or results that are not finite. The results are
// written only on success.
int Mc_HybridTree_HesHw2d(NumFunc_1 *payoff, const Heshw2dMethodInputs &m,
                          const HybridTreeMcRun &run, double *price, double *price_inf,
                          double *price_sup);

// The method records, in menu order.
extern PricingMethod HESHW2D_STD_AP_FOURIERCOSINE_HESHW2D;
extern PricingMethod HESHW2D_STD_FD_HybridTree;
extern PricingMethod HESHW2D_STD_MC_HybridTree;

#endif
