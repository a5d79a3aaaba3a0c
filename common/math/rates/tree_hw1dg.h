// Trinomial tree of the generalized Hull-White model: r = x + alpha(t),
// dx = -a x dt + sigma(t) dW, sigma piecewise constant between given dates.
// Laid out and branched as TreeShortRate with f(x) = x, except that the
// space step of step i is sqrt(3 (t[i] - t[i-1])) sigma(t[i]) and the shift
// of each step is fitted to the curve in closed form.
#ifndef QUORVEL_COMMON_MATH_RATES_TREE_HW1DG_H
#define QUORVEL_COMMON_MATH_RATES_TREE_HW1DG_H

#include "common/math/rates/zc_market_data.h"
#include "kova/kova_vector.h"

struct TreeHW1dG {
  double T = 0.0;
  int N = 0;
  KovaVect *t = nullptr;
  KovaVectInt *jmin = nullptr;
  KovaVectInt *jmax = nullptr;
  KovaVect *alpha = nullptr;
};

// Mean-reversion speed a; volatility sigmas[i] on the period that ends at
// times[i] (the last period extending to infinity). Owned by its user;
// released by DeletModelHW1dG.
struct ModelHW1dG {
  double a = 0.0;
  KovaVect *times = nullptr;
  KovaVect *sigmas = nullptr;
};

// sigmas[i], i the smallest index below size(times) - 1 with s <= times[i],
// else size(times) - 1. Without times prints "FATALE ERREUR, PAS DE GRILLE
// DE TEMPS !" and takes sigmas[0]; NaN without sigmas.
double Current_VolatilityHW1dG(const ModelHW1dG *model, double s);

// Uniform grid of N + 2 dates k T / N with date K = floor(T0 / h) moved onto
// T0 when K > 0 and t[K+1] - T0 > 1e-5 h. Returns K, or -1 (no grid) when N
// < 1, T is not positive or T0 lies outside [0, (N + 1) h).
int SetTimeGridHW1dG(TreeHW1dG *tree, int N, double T0, double T);
// The tenor grid of SetTimeGrid_Tenor. Returns 0 or an error index.
int SetTimeGrid_TenorHW1dG(TreeHW1dG *tree, int NtY, double T0, double T, double period);

// Fills jmin, jmax and alpha. Returns 0, or an error index after a message
// (no grid, a volatility that is not positive, a curve price that is not
// positive on the grid, a shift that is not finite).
int SetTreeHW1dG(TreeHW1dG *tree, const ModelHW1dG *model, const ZCMarketData *zc);

double SpaceStepHW1dG(double dt, double sigma);
// eta = exp(-a dt) j ratio - k: eta (1 + eta) / 2 + 1/6, 2/3 - eta^2,
// eta (eta - 1) / 2 + 1/6.
double ProbaUpHW1dG(int j, int k, double dt, double ratio, double a);
double ProbaMiddleHW1dG(int j, int k, double dt, double ratio, double a);
double ProbaDownHW1dG(int j, int k, double dt, double ratio, double a);

// As BackwardIteration with f(x) = x; m may be 0 here (the last step then
// uses the probabilities 1/6, 2/3, 1/6 from the single node of step 0).
int BackwardIterationHW1dG(const TreeHW1dG *tree, const ModelHW1dG *model, KovaVect *work,
                           KovaVect *values, int n, int m);

int IndexTimeHW1dG(const TreeHW1dG *tree, double s);

int DeleteTimegridHW1dG(TreeHW1dG *tree);
int DeleteTreeHW1dG(TreeHW1dG *tree);
int DeletModelHW1dG(ModelHW1dG *model);

#endif
