// Two-dimensional trinomial tree of the two-factor Hull-White model. The
// short rate r = alpha(t) + y reverts at speed a to a level driven by u:
//   dy = (u - a y) dt + sigma_r dW1,  du = -b u dt + sigma_u dW2,
// d<W1, W2> = rho dt, both from 0, alpha(t) fitted to the zero-coupon curve.
//
// Over a step the factors are Gaussian around ea y + kappa u and eb u
// (ea = e^{-a dt}, eb = e^{-b dt}, kappa = (eb - ea) / (a - b), dt at a = b)
// with the covariance of the model's noises over the step. The discount of
// the step, e^{-I} with I the integral of y, is e^{-E[I]} times a constant
// times the density that moves that law by -Cov(., I): a node discounts by
// exp(-alpha[k] dt - y B_a - u K) (B_a = (1 - ea) / a, K the integral of
// kappa, alpha fitted to the curve) and branches to the moved law. The tree
// branches u trinomially, and, given the u reached, y around its regression
// on it with the residual's variance, each with the one-factor weights of
// its mean offset (ProbaUp, ProbaMiddle, ProbaDown). Every branch thus has
// the means, variances and covariance of the model, discount included,
// whatever the correlation and the speeds (a = b too), and the tree
// converges at its first order in the step. Row i (from jmin_x[k]) and
// column j (from jmin_y[k]) of step k hold
//   u = j du_k,  y = i dy_k + j g_k,
// du_k and dy_k the square roots of three times the variances of u and of
// y's residual over the step from t[k-1] to t[k] (0 at step 0), g_k / du_k
// the regression of y on u in their law seen from 0, which aligns the
// lattice with the region the factors reach. Each factor's range follows
// its branches and stops at seven standard deviations of its law around its
// mean under the branching; the outermost nodes branch inwards. A factor
// without variance keeps the nodes -1, 0, 1 at the same state.
//
// Model parameters: five doubles in the order a, sigma_r, sigma_u, b, rho.
#ifndef QUORVEL_COMMON_MATH_RATES_TREE_HW2D_H
#define QUORVEL_COMMON_MATH_RATES_TREE_HW2D_H

#include "common/math/rates/zc_market_data.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

struct TreeHW2D {
  double T = 0.0;
  int N = 0;
  KovaVect *t = nullptr;
  KovaVectInt *jmin_y = nullptr;
  KovaVectInt *jmax_y = nullptr;
  KovaVectInt *jmin_x = nullptr;
  KovaVectInt *jmax_x = nullptr;
  KovaMat *probas = nullptr;
  KovaVect *alpha = nullptr;
};

// Uniform grid of N + 2 dates k T / N. Returns 0 or an error index.
int SetTimegridHW2D(TreeHW2D *tree, int N, double T);
// The tenor grid of SetTimeGrid_Tenor. Returns 0 or an error index.
int SetTimegridHW2D_Cap(TreeHW2D *tree, int NtY, double T0, double T, double period);
// A grid over [0, T] of about N steps with each of the n dates in (0, T) on
// it: between two consecutive dates (0 and T included) the steps are equal,
// their number in proportion to the span and at least one. Dates outside
// (0, T) are ignored; dates within 1e-9 per year of each other or of 0 or T
// count as one. Returns 0 or an error index.
int SetTimegridHW2D_Dates(TreeHW2D *tree, int N, double T, const double *dates, int n);

// Creates and fills the bounds, probas and alpha. Returns 0, or an error
// index after a message: no grid, speeds not finite,
// volatilities negative or not finite, |rho| > 1, a curve price that is not
// positive on the grid, a shift that is not finite; MEMORY_ALLOCATION_FAILURE
// over the memory budget.
int SetTreeHW2D(TreeHW2D *tree, const double *params, const ZCMarketData *zc);

// Fills probas (created when missing) with the products of the one-factor
// laws of eta_x (rows) and eta_y (columns), corrected towards the
// correlation rho_xy: element (row, column) is the probability of the x
// branch row and the y branch column (0 down, 1 middle, 2 up). The
// correction is bounded so that no probability is negative, which leaves
// part of a strong correlation out; the tree itself branches independent
// parts of its factors and needs none. Returns 0, or MEMORY_ALLOCATION_FAILURE.
int BuildProbasMatrixHW2D(TreeHW2D *tree, double eta_y, double eta_x, double rho_xy);

// s sqrt(1.5 (1 - exp(-2 k dt)) / k); s sqrt(3 dt) at k = 0.
double delta_xHW2D(double dt, double k, double s);
double ProbaUpHW2D(double eta);
double ProbaMiddleHW2D(double eta);
double ProbaDownHW2D(double eta);

// Replaces the values of step n by the discounted expectation at step m < n
// (zc is not used); on return values and work both hold step m. Nothing
// happens when n <= m. Allocates nothing when work already has room for the
// largest step on the way. Returns 0, or COMPUTATION_FAILED when the tree is
// not built, the steps are out of range or values does not hold step n.
int BackwardIterationHW2D(const TreeHW2D *tree, const double *params, const ZCMarketData *zc,
                          KovaMat *work, KovaMat *values, int n, int m);

// The factors at the nodes of step k (see the top of this header): row i
// and column j carry u = j du and y = i dy + j g; the short rate there is
// phi(t_k) + y, phi the model's deterministic part of r (alpha, the fitted
// shift of the step's discount, is not phi).
struct NodesHW2D {
  int imin, imax, jmin, jmax;
  double alpha, dy, du, g;
  int rows() const { return imax - imin + 1; }
  int cols() const { return jmax - jmin + 1; }
  double u(int j) const { return j * du; }
  double y(int i, int j) const { return i * dy + j * g; }
};
// Fills nodes for step k of a built tree. Returns 0, or COMPUTATION_FAILED
// when the tree is not built or k is outside 0..N.
int NodesOfStepHW2D(const TreeHW2D *tree, const double *params, int k, NodesHW2D *nodes);

// The largest number of nodes of a step of a built tree (0 without bounds).
long long MaxNodesHW2D(const TreeHW2D *tree);

// -1 when s < t[0] (or NaN); otherwise the largest k of 0..N with t[k] <= s.
// Without a grid prints "FATALE ERREUR, PAS DE GRILLE DE TEMPS !" and gives
// -1.
int indiceTimeHW2D(const TreeHW2D *tree, double s);

int DeleteTimegridHW2D(TreeHW2D *tree);
int DeleteTreeHW2D(TreeHW2D *tree);

#endif
