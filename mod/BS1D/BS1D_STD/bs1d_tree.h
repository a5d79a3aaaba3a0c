// Recombining lattices shared by the tree methods of BS1D_STD: backward
// induction with optional early exercise, price and delta from step 1.
#ifndef QUORVEL_MOD_BS1D_BS1D_STD_BS1D_TREE_H
#define QUORVEL_MOD_BS1D_BS1D_STD_BS1D_TREE_H

#include <vector>

#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

// Binomial lattice of N steps whose node i of step n has the spot
// S D^(n-i) U^i, with up and down probabilities pu and pd. With
// log_levels the lattice must have D = 1/U: the payoff is then evaluated
// once per price level S U^k instead of at every node. Returns 0 or 2.
int bs1d_binomial_tree(const Bs1dInputs &in, int N, double U, double D, double pu, double pd,
                       bool log_levels, double *price, double *delta);

// Trinomial lattice whose node j (0..2n) of step n has the spot
// S m^n u^(j-n), with probabilities pu, pm, pd. With log_levels (m = 1) the
// payoff is evaluated once per level. Returns 0 or 2.
struct Bs1dTrinomialMoves {
  double m, u;        // drift factor per step and up ratio
  double pu, pm, pd;  // the three probabilities
};
int bs1d_trinomial_tree(const Bs1dInputs &in, int N, const Bs1dTrinomialMoves &moves,
                        bool log_levels, double *price, double *delta);

// Cox-Ross-Rubinstein lattice rooted two steps before time 0: price at the
// middle time-0 node, delta from the outer two. Returns 0 or 2.
int bs1d_extended_crr_tree(const Bs1dInputs &in, int N, double u, double pu, double *price,
                           double *delta);

// One tilted (strike-midway) binomial tree of n steps; returns 0 or 2.
int ChangPalmer(const Bs1dInputs &in, int n, double *ptprice, double *ptdelta);

// Richardson extrapolation of two trees of N and N/2 steps: tree(n, &price,
// &delta) prices one; the results are 2 x (N tree) - (N/2 tree).
template <class Tree>
int bs1d_tree_richardson(PricingMethod *met, int N, Tree tree) {
  double p1, d1, p2, d2;
  int err = tree(N, &p1, &d1);
  if (err == 0) err = tree(N / 2, &p2, &d2);
  if (err != 0) return err;
  kResPrice(met->Res) = 2.0 * p1 - p2;
  kResDelta(met->Res) = 2.0 * d1 - d2;
  return 0;
}

// Maturity phase of the adaptive-mesh lattice: fills that method's
// file-level lattice state (not re-entrant).
void last_step(int am, NumFunc_1 *f, double r, double K, double z);

// Cox-Ross-Rubinstein lattice of the discrete-hedging methods: node (n, i),
// i up-moves, has spot S u^(2i - n). The (N + 1) x (N + 1) matrices are
// stored row-major, entry (n, i) at n (N + 1) + i; rows use i = 0..n.
struct Bs1dHedgeLattice {
  int N;
  double h, u, d, pu, pd;
  std::vector<double> A;  // expected discounted underlying at maturity
  std::vector<double> B;  // discounted option value
  std::vector<double> C;  // variances of the dynamic programme
  std::vector<double> D;
  std::vector<double> E;  // one-step deltas (only with node deltas)
  std::vector<double> G;  // work vector
  double delta_star;      // best constant delta seen from the root
  double &at(std::vector<double> &m, int n, int i) {
    return m[static_cast<std::size_t>(n) * (N + 1) + i];
  }
};

// The discrete-hedging tree methods (TR_Patry, TR_Patry1): their first
// three parameters, their results, and the slots of both, which the hedging
// tests that drive them read and write too.
enum Bs1dPatryParam {
  BS1D_PATRY_STEP_NUMBER = 0,
  BS1D_PATRY_HEDGE_NUMBER,
  BS1D_PATRY_CURRENT_DELTA,
  BS1D_PATRY_NPAR
};
inline constexpr QuorvelVarList bs1d_patry_params =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("HedgeNumber", QUORVEL_INTEGERTYPE, 10),
                  quorvel_real_var("CurrentDelta", QUORVEL_REALTYPE, 0.0, QUORVEL_HIDDEN)});
static_assert(bs1d_patry_params.n == BS1D_PATRY_NPAR);
inline constexpr auto kBs1dPatryStepNumber =
    quorvel_param<int>(bs1d_patry_params, BS1D_PATRY_STEP_NUMBER, "StepNumber");
inline constexpr auto kBs1dPatryHedgeNumber =
    quorvel_param<int>(bs1d_patry_params, BS1D_PATRY_HEDGE_NUMBER, "HedgeNumber");
inline constexpr auto kBs1dPatryCurrentDelta =
    quorvel_param<double>(bs1d_patry_params, BS1D_PATRY_CURRENT_DELTA, "CurrentDelta");

enum Bs1dPatryResult {
  BS1D_PATRY_OPTIMAL_DELTA = 0,
  BS1D_PATRY_VARIANCE,
  BS1D_PATRY_OPTIMAL_PRICE,
  BS1D_PATRY_HEDGE_NOW
};
inline constexpr QuorvelVarList bs1d_patry_results = quorvel_list(
    {quorvel_result("OptimalDelta"), quorvel_result("Variance"), quorvel_result("OptimalPrice"),
     quorvel_int_var("HedgeNow", QUORVEL_BOOLTYPE, 0)});
inline constexpr auto kBs1dPatryOptimalDelta =
    quorvel_param<double>(bs1d_patry_results, BS1D_PATRY_OPTIMAL_DELTA, "OptimalDelta");
inline constexpr auto kBs1dPatryVariance =
    quorvel_param<double>(bs1d_patry_results, BS1D_PATRY_VARIANCE, "Variance");
inline constexpr auto kBs1dPatryOptimalPrice =
    quorvel_param<double>(bs1d_patry_results, BS1D_PATRY_OPTIMAL_PRICE, "OptimalPrice");
inline constexpr auto kBs1dPatryHedgeNow =
    quorvel_param<int>(bs1d_patry_results, BS1D_PATRY_HEDGE_NOW, "HedgeNow");

// Sets the method's parameters to params' defaults and its results to 0 on
// the first initialisation.
inline int bs1d_patry_init(PricingMethod *met, const QuorvelVarList &params) {
  if (quorvel_method_defaults(met, params)) {
    kBs1dPatryOptimalDelta(met->Res) = 0.0;
    kBs1dPatryVariance(met->Res) = 0.0;
    kBs1dPatryOptimalPrice(met->Res) = 0.0;
    kBs1dPatryHedgeNow(met->Res) = 0;
  }
  return 0;
}

// Builds the lattice and the first backward pass: A, B and, per node, D =
// the variance of the terminal hedging error when holding either the best
// constant delta (node_delta false) or the node's one-step delta E (true)
// to maturity. Returns 0 or 2 (allocation failure).
int bs1d_hedge_first_pass(const Bs1dInputs &in, int N, bool node_delta, Bs1dHedgeLattice &L);

// Working storage of a lattice: `arrays` arrays of `levels` doubles,
// checked against the shared memory budget before anything is allocated.
// Returns 0, or MEMORY_ALLOCATION_FAILURE after the budget's message.
// The trees whose one parameter is "StepNumber" (100 by default): its list,
// the method's initialisation, the check of the trees that take every option
// of the family, and the record of such a method.
enum Bs1dTreeStepsParam { BS1D_TREE_STEP_NUMBER, BS1D_TREE_STEPS_NPAR };
inline constexpr QuorvelVarList bs1d_tree_steps_params =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
static_assert(bs1d_tree_steps_params.n == BS1D_TREE_STEPS_NPAR);
inline constexpr auto kBs1dTreeStepNumber =
    quorvel_param<int>(bs1d_tree_steps_params, BS1D_TREE_STEP_NUMBER, "StepNumber");

int bs1d_tree_any_option(Option *opt, Model *mod);

constexpr PricingMethod bs1d_tree_steps_method(const char *name,
                                               int (*compute)(void *, void *, PricingMethod *),
                                               int (*chk_opt)(Option *,
                                                              Model *) = bs1d_tree_any_option) {
  return quorvel_method(name, bs1d_tree_steps_params, compute, quorvel_price_delta, chk_opt,
                        CHK_tree, quorvel_method_init<bs1d_tree_steps_params>);
}

// What a lattice of N equal steps reads: the inputs, N and the step h = T/N,
// and where it writes "Price" and "Delta".
struct Bs1dTreeRun {
  Bs1dInputs in;
  int N;
  double h;
  double *price, *delta;
};
Bs1dTreeRun bs1d_tree_run(void *Opt, void *Mod, PricingMethod *met);

// The least step count of the vanilla trees: with 20 steps the binomial
// and trinomial trees price calls, puts, spreads and their American forms
// within 5% at volatility 0.2 over 0.25 to 3 years and at volatility 0.1
// over a quarter (10 steps leave the at-the-money put 5% to 10% off, 2 or 3
// steps the call 7%). 0 when the "StepNumber" of `met` lies from there to
// INT_MAX - 1, else the refusal with the range and COMPUTATION_FAILED.
constexpr int BS1D_TREE_MIN_STEPS = 20;
int bs1d_tree_steps_check(const PricingMethod *met);

inline int bs1d_tree_budget(long long levels, long long arrays) {
  return quorvel_check_budget(
      quorvel_size_product({levels, arrays, static_cast<long long>(sizeof(double))}));
}

#endif
