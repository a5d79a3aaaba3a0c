// Recombining trinomial tree of a one-factor short rate r = f(x + alpha(t)),
// x an Ornstein-Uhlenbeck state dx = -a x dt + sigma dW from 0, the shift
// alpha fitted step by step to the initial zero-coupon curve.
//
// Node (i, j), j from jmin[i] to jmax[i], has the state alpha[i] + j dx_i and
// the rate f(alpha[i] + j dx_i) from t[i] to t[i+1]; dx_0 = 0 and
// dx_i = SpaceStep(t[i] - t[i-1], a, sigma). A value vector of step i has one
// entry per node, entry j - jmin[i] for node j. From node j the branches go to
// k + 1, k, k - 1 of the next step, k = round(j mu) (halves to even),
// mu = exp(-a dt) dx_i / dx_(i+1), with the probabilities of
// ProbaUp/ProbaMiddle/ProbaDown at eta = j mu - k.
//
// Model parameters: two doubles, a (mean-reversion speed) then sigma.
#ifndef QUORVEL_COMMON_MATH_RATES_TREE_SHORT_RATE_H
#define QUORVEL_COMMON_MATH_RATES_TREE_SHORT_RATE_H

#include "common/math/rates/zc_market_data.h"
#include "kova/kova_vector.h"

// Owned by its user; the vectors are created by the builders and released
// by DeleteTreeShortRate.
struct TreeShortRate {
  double T = 0.0;
  int N = 0;
  KovaVect *t = nullptr;
  KovaVectInt *jmin = nullptr;
  KovaVectInt *jmax = nullptr;
  KovaVect *alpha = nullptr;
};

typedef double (*RateFunction)(double);

// Uniform grid: N + 2 dates k T / N. Returns 0, or an error index (N < 1,
// T not positive).
int SetTimeGrid(TreeShortRate *tree, int N, double T);
// Grid on which T0 and every T0 + m period up to T are dates: floor(T0 / h)
// equal steps up to T0, then steps h = period / NtY. Returns 0 or an error
// index.
int SetTimeGrid_Tenor(TreeShortRate *tree, int NtY, double T0, double T, double period);

// Fills jmin, jmax and alpha on the grid. Returns 0, or an error index after
// a message: no grid, sigma not positive, a or sigma not finite, a curve
// price that is not positive on the grid, a shift that does not converge or
// is not finite.
int SetTreeShortRate(TreeShortRate *tree, const double *params, const ZCMarketData *zc,
                     RateFunction f, RateFunction fprime, RateFunction finv);

// The equation that fits the shift of one step, sum_j Q[j - jlow]
// exp(-f(alpha + j dx) dt) = P over the nodes j = jlow .. jhigh: Q the
// state prices of those nodes, fprime the derivative of f, dt the step, dx
// its space step and P the curve's zero-coupon price at its end.
struct ShiftFitEquation {
  int jlow, jhigh;
  const double *Q;
  RateFunction f, fprime;
  double dt, dx, P;
};

// Solves the equation by Newton's method from alpha0, every correction
// applied: at most 50 corrections, stopping once the sum matches P to 1e-12
// relative or a correction no longer moves alpha. SetTreeShortRate refuses
// a step whose sum misses P by more than 1e-10 relative.
double FindAlpha(const ShiftFitEquation &eq, double alpha0);
// The Newton correction (P - S) / D of the equation at alpha0.
double PhiAlpha(const ShiftFitEquation &eq, double alpha0);

// sigma sqrt(1.5 (1 - exp(-2 a dt)) / a); sigma sqrt(3 dt) at a = 0.
double SpaceStep(double dt, double a, double sigma);
double ProbaUp(double eta);
double ProbaMiddle(double eta);
double ProbaDown(double eta);

// Replaces the value vector of step n by the discounted expectation at step
// m < n; on return values and work both hold step m. Nothing happens when
// n <= m. Returns 0, or COMPUTATION_FAILED when the tree is not built, the
// steps are out of range or values does not hold step n.
int BackwardIteration(const TreeShortRate *tree, const double *params, KovaVect *work,
                      KovaVect *values, int n, int m, RateFunction f);

// 0 when time <= t[0]; the smallest k in 1..N+1 with time <= t[k]; N + 1
// beyond t[N+1]. Without a grid prints "FATALE ERREUR, PAS DE GRILLE DE
// TEMPS !" and gives 0.
int IndexTime(const TreeShortRate *tree, double time);

int DeleteTimeGrid(TreeShortRate *tree);
int DeleteTreeShortRate(TreeShortRate *tree);

// Rate functions: Hull-White f(x) = x, Black-Karasinski f(x) = exp x,
// squared Gaussian f(x) = x^2 / 2; each with its derivative and inverse.
double func_model_hw1d(double x);
double func_model_der_hw1d(double x);
double func_model_inv_hw1d(double r);
double func_model_bk1d(double x);
double func_model_der_bk1d(double x);
double func_model_inv_bk1d(double r);
double func_model_sg1d(double x);
double func_model_der_sg1d(double x);
double func_model_inv_sg1d(double r);

#endif
