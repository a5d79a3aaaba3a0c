// The pricing HW1D_VOL: the timer call under the Hull-White stochastic-
// variance model, which pays (S_tau - K)+ at tau, the first time the
// realised variance int_0^tau V dt reaches the budget B.
#ifndef QUORVEL_MOD_HWSV1D_HWSV1D_VOL_HWSV1D_VOL_H
#define QUORVEL_MOD_HWSV1D_HWSV1D_VOL_HWSV1D_VOL_H

#include "common/catalogue.h"
#include "kova/kova_matrix.h"

extern Pricing HWSV1D_VOL_pricing;
extern PricingMethod *HWSV1D_VOL_methods[];
int HWSV1D_VOL_ChkMix(Option *opt, Model *mod);

// Columns of a row of getSpotPathEuler.
enum { HWSV1D_TIMER_TAU = 0, HWSV1D_TIMER_V_END = 1, HWSV1D_TIMER_J = 2, HWSV1D_TIMER_NCOL = 3 };

// N variance paths in the variance clock u in [0, B], M points each: with
// Delta = B/M and y = 2 sqrt(V)/xi, from y_0 = 2 sqrt(V0)/xi the implicit
// steps y_(k+1) = sqrt(Delta) Z + sqrt(Delta Z^2 + y_k^2 + (4 mu/xi^2 - 2) Delta)
// (Z from kova_rand_normal(gen)); with I1 = sum Delta/y_k and
// I2 = sum Delta/y_k^2 over k = 0..M-1, row i of paths (N x 3) holds the
// calendar time tau = 4 I2/xi^2 at which the budget is spent, the variance
// V_end = xi^2 y_(M-1)^2/4 then, and J = (2 mu/xi^2 - 1/2) I1.
void getSpotPathEuler(int gen, long N, int M, KovaMat *paths, double mu, double xi, double V0,
                      double B);

// The timer call priced as the mean over the paths of the Black-Scholes
// call conditional on the variance path (maturity tau, variance
// (1 - rho^2) B, forward moved by the spot's correlated part); inf/sup the
// 95 % interval. Returns 0, the code of kova_rand_init, or
// MEMORY_ALLOCATION_FAILURE.
// The model and budget of a timer computation: spot S0, variance budget B,
// continuous rate r and dividend q, current variance V0, mean mu,
// vol-of-vol xi, correlation rho.
struct TimerHwInputs {
  double S0, B, r, q, V0, mu, xi, rho;
};
int MCtimerHW(NumFunc_1 *payoff, long N, int M, int gen, const TimerHwInputs &in, double *price,
              double *inf, double *sup);

extern PricingMethod HWSV1D_VOL_MC_Timer_HW;

#endif
