// Trinomial tree of the CIR++ short rate r = R(x) + alpha(t). The CIR
// factor (speed a, long-run level theta, volatility sigma) is carried in
// x = 2 sqrt(r) / sigma, of unit volatility, so that R(x) = (sigma x)^2 / 4
// for x > 0 and 0 otherwise; the shift alpha is fitted to the zero-coupon
// curve.
//
// Node j of step i has x = xmin[i] + j dx; the nodes of step i run from
// xmin[i] to xmax[i], all on multiples of dx, the initial value x0 among
// them. Every step is taken as long as the first one, dt = t[1] - t[0].
// The rate of a node x of step i, from t[i] to t[i+1], is R(x) + alpha[i].
//
// Model parameters: four doubles in the order a, sigma, theta, x0.
#ifndef QUORVEL_COMMON_MATH_CREDIT_CIRPP_TREE_H
#define QUORVEL_COMMON_MATH_CREDIT_CIRPP_TREE_H

#include "common/math/rates/zc_market_data.h"
#include "kova/kova_vector.h"

// Owned by its user; DeleteTreeCIRpp1D frees the vectors.
struct TreeCIRpp1D {
  double T = 0.0;
  int N = 0;
  double dx = 0.0;            // space step
  double lam = 0.0;           // branching spread: dx = lam sqrt(dt)
  KovaVect *t = nullptr;      // N + 2 dates
  KovaVect *xmax = nullptr;   // N + 1 highest node values
  KovaVect *xmin = nullptr;   // N + 1 lowest node values
  KovaVect *alpha = nullptr;  // N + 1 shifts
};

// Time grids, as those of the Li-Ritchken-Sankarasubramanian tree: the
// uniform grid of N + 2 dates k T / N with the date floor(T1 / h) moved onto
// T1; the tenor grid for T0, T and period with T1 placed on it (h = period /
// NtY); the uniform grid with T1 and T2 placed at ceil(Ti / h). Each returns
// the index of T1, or -1 (no grid) on bad input.
int SetTimegridCIRpp1D(TreeCIRpp1D *tree, int N, double T1, double T);
int SetTimegridCapCIRpp1D(TreeCIRpp1D *tree, int NtY, double T1, double T0, double T,
                          double period);
int SetTimegridZCbondCIRpp1D(TreeCIRpp1D *tree, int N, double T1, double T2, double T);

// The rate of state x: (sigma x)^2 / 4 for x > 0, else 0.
double R(double x, double sigma);

// Branching of the node at x, writing the probabilities of the nodes
// centre - dx, centre, centre + dx into P (3 values) and returning the
// centre x + J dx; J goes to *J when J is not null. At x <= 1e-10 the node
// jumps up K = max(1, ceil(2 sqrt(a theta) / (lam sigma) - x/dx - 1)) steps
// and P = (1 - q, 0, q), q = dt a theta / R(x + (K + 1) dx) (at most 1 by
// the choice of K; 0 when a theta = 0). Elsewhere, with
// mu = ((2 a theta / sigma^2 - 1/2) / x - a x / 2) sqrtdt (the drift of x
// over dt, divided by sqrtdt) and J = floor(1 / lam^2 + mu / lam),
// P = (pl, 1 - pl - pu, pu) with pu = mu / (2 lam) + 1 / (2 lam^2) - J / 2
// and pl = 1 / (2 lam^2) + J / 2 - mu / (2 lam): the mean move is mu sqrtdt.
double MiddleNode(const TreeCIRpp1D *tree, KovaVect *P, double a, double theta, double sigma,
                  double x, double sqrtdt, int *J = nullptr);

// Chooses lam (of the candidates x0 / (sqrt(dt) c) for c = floor(x0 /
// sqrt(1 + 1.5 dt)) and c = floor(x0 / sqrt(1.5 dt)), the one nearer to
// sqrt(1.5) of those in [1, sqrt(2)], where every branching probability
// lies in [0, 1]; when neither is, the count c of that range nearest to
// x0 / sqrt(1.5 dt)) and dx, and fills xmin, xmax and alpha so that the tree's
// Arrow-Debreu prices sum to P(t[i]) of the curve at every step. Returns 0,
// or an error index after a message: no grid, parameters that are not
// finite, sigma or x0 not positive, a or theta negative, x0 below sqrt(1.5 dt) or no count
// giving a spread in [1, sqrt(2)] (x0 above 3.42 sqrt(dt) always has one), a curve price that is
// not positive on the grid, a tree over the memory budget.
int SetTreeCIRpp1D(TreeCIRpp1D *tree, const double *params, const ZCMarketData *zc);

// xmin[i] + j dx.
double x_value(int i, int j, const TreeCIRpp1D *tree);

// The last grid date not after s; -1 before the grid, and -1 after "FATALE
// ERREUR, PAS DE GRILLE DE TEMPS !" without a grid.
int indiceTimeCIRpp1D(const TreeCIRpp1D *tree, double s);

// Free t (and xmax, xmin, alpha); return 1.
int DeleteTimegridCIRpp1D(TreeCIRpp1D *tree);
int DeleteTreeCIRpp1D(TreeCIRpp1D *tree);

#endif
