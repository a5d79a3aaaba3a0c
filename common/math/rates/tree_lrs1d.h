// Recombining trinomial tree of the one-factor Li-Ritchken-Sankarasubramanian
// model, whose forward-rate volatility is sigma r(t)^rho exp(-kappa (T - t)).
// The tree works in y, of unit volatility (r_to_y), and carries at each node
// the path variable phi (accumulated forward-rate variance) of each of the
// paths that reach it, at most three, one per parent.
//
// Step M has the nodes O = 0 .. 2M, highest first:
// y(M, O) = y0 + (M - O) lambda sqrt(t[M+1] - t[M]), y0 = r_to_y(r0),
// r0 = -log P(t[1]) / t[1]. From (M, O) the paths go up to (M + 1, O), level
// to (M + 1, O + 1) and down to (M + 1, O + 2). phi[M^2 + O] is the phi that
// the paths leaving (M, O) carry into step M + 1. Price vectors of step i
// (built by the pricers) hold 6i - 3 values: one per phi slot of every node
// in order (index_tree).
//
// Model parameters: four doubles, sigma, rho (the exponent of r), kappa,
// lambda (the branching spread, above 1).
#ifndef QUORVEL_COMMON_MATH_RATES_TREE_LRS1D_H
#define QUORVEL_COMMON_MATH_RATES_TREE_LRS1D_H

#include "common/math/rates/zc_market_data.h"
#include "kova/kova_vector.h"

struct TreeLRS1D {
  double T = 0.0;
  int N = 0;
  KovaVect *t = nullptr;
  KovaVect *phi = nullptr;
};

// Uniform grid of N + 2 dates k T / N with date floor(T0 / h) moved onto T0
// (as SetTimeGridHW1dG). Returns that index, or -1 (no grid) on bad input.
int SetTimegridLRS1D(TreeLRS1D *tree, int N, double T0, double T);
// The tenor grid of SetTimeGrid_Tenor for T0, T and period, then T1 placed
// as in SetTimegridLRS1D with h = period / NtY. Returns the index of T1, or
// -1 (no grid) on bad input.
int SetTimegridCapLRS1D(TreeLRS1D *tree, int NtY, double T1, double T0, double T, double period);
// The uniform grid over T; then for T1 and T2: k = ceil(Ti / h), and when
// 0 < k < N and Ti - t[k-1] > 1e-5 h, t[k] = Ti. Returns the k of T1, or -1.
int SetTimegridZCbondLRS1D(TreeLRS1D *tree, int N, double T1, double T2, double T);

// Creates and fills phi (N^2 values). Returns 0, or an error index after a
// message: no grid, sigma not positive, lambda not above 1, a curve price
// that is not positive on the grid, a phi that is not finite.
int SetTreeLRS1D(TreeLRS1D *tree, const double *params, const ZCMarketData *zc);

// Drift of y at (t, y, phi), from the curve's forward rate f and its slope
// f' (central differences of log P: for f with h = 1e-5 t, at t = 0 taken at
// 1e-5 with h = 1e-5; for f' with h = max(1e-4, 1e-3 t), taken at h when
// t < h).
double mean(const ZCMarketData *zc, const double *params, double t, double y, double phi);
// Writes (pu, pm, pd) into out (3 values): pu = 1 / (2 lambda^2) + m sqrtdt /
// (2 lambda), pm = 1 - 1 / lambda^2, pd = 1 - pu - pm; a pu below 1e-10,
// above 1 or not a number is replaced by pm. Returns pu. The drift m of the
// step [t, t + dt] (dt = sqrtdt^2) takes the curve's slope as the change of
// its forward rate over the step, (f(t + dt) - f(t)) / dt: a curve linear
// between the points of a file has a forward rate that jumps at each point,
// whose slope at a single date is either 0 or a spike, and the tree would
// then miss the jump or break its branching on it.
double probabilities(const double *params, const ZCMarketData *zc, KovaVect *out, double t,
                     double y, double phi, double lambda, double sqrtdt);
// The same for a tree whose short rate over the step is the node's rate plus
// a deterministic shift (fitted to the curve): the mean reversion pulls the
// shifted rate towards the forward rate.
double probabilities_shifted(const double *params, const ZCMarketData *zc, KovaVect *out, double t,
                             double y, double phi, double lambda, double sqrtdt, double shift);

// y = r^(1 - rho) / ((1 - rho) sigma), or log(r) / sigma when rho = 1.
double r_to_y(const double *params, double r);
// The inverse; for rho < 1 a y of 0 or less (no rate maps there) gives 0.
double y_to_r(const double *params, double y);

double phi_value(const TreeLRS1D *tree, int i, int j, int k);
int number_phi_in_box(int i, int j);
int index_tree(int i, int j, int k);

// Price at node (i, j) of step i for the phi value x, interpolated from the
// slot prices V of step i (linear in two slots, quadratic in three; phi
// values closer than 1e-6 count as one).
double Interpolation(const TreeLRS1D *tree, int i, int j, const KovaVect *V, double x);
// Plain average of the slot prices of node (i, j).
double MeanPrice(const TreeLRS1D *tree, int i, int j, const KovaVect *V);

// As IndexTime.
int indiceTimeLRS1D(const TreeLRS1D *tree, double s);

int DeleteTimegridLRS1D(TreeLRS1D *tree);
int DeleteTreeLRS1D(TreeLRS1D *tree);

#endif
