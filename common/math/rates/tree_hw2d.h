// Two-dimensional trinomial tree of the two-factor Hull-White model. The
// short rate r reverts at speed a to a level driven by u (speed b, volatility
// sigma_u, correlation rho with r). The tree carries x (speed a, volatility
// sigma_x) and y = u (speed b), correlated with rho_xy, and the node (i, jx,
// jy) has the rate alpha[i] + jx dx_i - jy dy_i / (b - a) from t[i] to
// t[i+1], with
//   sigma_x = sqrt(sigma_r^2 + sigma_u^2 / (b - a)^2 + 2 rho sigma_r sigma_u / (b - a)),
//   rho_xy = (sigma_u / (b - a) + rho sigma_r) / sigma_x,
//   dx_i = delta_xHW2D(t[i] - t[i-1], a, sigma_x), dy_i = delta_xHW2D(.., b, sigma_u),
// dx_0 = dy_0 = 0. Each factor branches as the one-factor tree; the nine
// joint probabilities are the products corrected for rho_xy
// (BuildProbasMatrixHW2D). Value arrays of step i are matrices with one row
// per x index from jmin_x[i] and one column per y index from jmin_y[i].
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

// Creates and fills the bounds, probas and alpha. Returns 0, or an error
// index after a message: no grid, a equal to b, speeds not finite, sigma_u
// or sigma_x not positive, |rho| > 1, a curve price that is not positive on
// the grid, a shift that is not finite.
int SetTreeHW2D(TreeHW2D *tree, const double *params, const ZCMarketData *zc);

// Fills probas (created when missing): element (row, column) is the
// probability of the x branch row and the y branch column (0 down, 1 middle,
// 2 up). Returns 0, or MEMORY_ALLOCATION_FAILURE.
int BuildProbasMatrixHW2D(TreeHW2D *tree, double eta_y, double eta_x, double rho_xy);

// s sqrt(1.5 (1 - exp(-2 k dt)) / k); s sqrt(3 dt) at k = 0.
double delta_xHW2D(double dt, double k, double s);
double ProbaUpHW2D(double eta);
double ProbaMiddleHW2D(double eta);
double ProbaDownHW2D(double eta);

// Replaces the values of step n by the discounted expectation at step m < n
// (zc is not used); on return values and work both hold step m. Nothing
// happens when n <= m. Returns 0, or COMPUTATION_FAILED when the tree is not
// built, the steps are out of range or values does not hold step n.
int BackwardIterationHW2D(const TreeHW2D *tree, const double *params, const ZCMarketData *zc,
                          KovaMat *work, KovaMat *values, int n, int m);

// -1 when s < t[0] (or NaN); otherwise the largest k of 0..N with t[k] <= s.
// Without a grid prints "FATALE ERREUR, PAS DE GRILLE DE TEMPS !" and gives
// -1.
int indiceTimeHW2D(const TreeHW2D *tree, double s);

int DeleteTimegridHW2D(TreeHW2D *tree);
int DeleteTreeHW2D(TreeHW2D *tree);

#endif
