// LIBOR market model with a skew (displaced diffusion) and a common
// stochastic variance z (z(0) = 1, mean reversion speed theta towards 1,
// volatility eta), priced by skew and volatility averaging: the swap rate's
// time-dependent skew and volatility are replaced by an effective skew
// beta_mean and an effective volatility lambda_mean, which makes the swap
// rate a displaced diffusion with Heston-type variance, and the option is
// priced from its characteristic function by one Fourier integral. Mode 1
// keeps the volatility time-dependent and integrates the characteristic
// function's Riccati equation numerically.
//
// Volatility and skew parameters: a 4 x n_factors matrix, column k holding
// a, b, c, d of g(t, T) = (a (T - t) + b) exp(-c (T - t)) + d. LIBOR L_j
// (tenor date T_j) has volatility sigma_jk(t) = g_vols,k(t, T_j) and skew
// beta_j(t) = g_skews,0(t, T_j) for t <= T_j, 0 after.
//
// The pricers keep their working values in file-level variables: one price
// at a time.
#ifndef QUORVEL_COMMON_MATH_LIBOR_FOURIER_LMM_PITERBARG_H
#define QUORVEL_COMMON_MATH_LIBOR_FOURIER_LMM_PITERBARG_H

#include "common/math/rates/zc_market_data.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

struct LmmPiterbarg {
  ZCMarketData *zc;  // initial curve, owned
  KovaVect *dates;   // tenor dates delta, 2 delta, ..., n delta, owned
  double theta;      // speed of mean reversion of the variance
  double eta;        // volatility of the variance
  int n_factors;     // number of volatility factors
  KovaMat *skews;    // 4 x n_factors skew parameters (a copy), owned
  KovaMat *vols;     // 4 x n_factors volatility parameters (a copy), owned
};

// n = round(T_end / delta) tenor dates (k + 1) delta; the curve from the file
// filename (from_file non-zero) or flat at flat_rate (from_file 0); copies of
// both matrices. Returns the record, or null with *status (when given) set
// to the curve reader's error or to COMPUTATION_FAILED after a message when
// delta is not positive, there is no tenor date, a matrix is not 4 x
// n_factors, or a parameter is not a finite number.
LmmPiterbarg *SetLmmPiterbarg(int from_file, char *filename, int n_factors, const KovaMat *skews,
                              const KovaMat *vols, double flat_rate, double delta, double T_end,
                              double theta, double eta, int *status = nullptr);

// Frees the record, its curve and its vectors and matrices; *model = null.
void FreeLmmPiterbarg(LmmPiterbarg **model);

// (a (T - t) + b) exp(-c (T - t)) + d with column k of M.
double ParametricForm(double t, double T, const KovaMat *M, int k);

// sigma_k(t, T) and beta(t, T): the parametric forms for t <= T, 0 after.
double LiborRate_vol(const LmmPiterbarg *model, int k, double t, double T);
double LiborRate_skew(const LmmPiterbarg *model, double t, double T);

// The first index k with t - T_k <= 1e-10, or the size when there is none.
int indiceTimeGrid(const KovaVect *dates, double t);

// Swap rate of the swap over tenor indices n .. m: factor-k volatility
// sum_{j=n}^{m-1} w_j sigma_jk(t), w_j = (P(T_j) - P(T_j+1)) / (P(T_n) -
// P(T_m)); total volatility; skew.
double SwapRate_vol_k(const LmmPiterbarg *model, int n, int m, int k, double t);
double SwapRate_vol(const LmmPiterbarg *model, int n, int m, double t);
double SwapRate_skew(const LmmPiterbarg *model, int n, int m, double t);

// Effective skew and effective volatility of the swap rate over [0, T_n].
// The volatility is the constant sigma with E[exp(-c sigma^2 int z dt)] =
// E[exp(-c int lambda(t)^2 z(t) dt)], the right side from its Riccati
// equation solved backward from T_n (RK4, 2n steps, at least 2).
double SwapRate_skew_avg(const LmmPiterbarg *model, int n, int m);
double SwapRate_vol_avg(const LmmPiterbarg *model, int n, int m, double beta_mean);

// Swaption from T_start to T_end (tenor dates), fixed rate K every delta
// years; sign -1 for the receiver swaption (call payoff), +1 otherwise;
// mode 0 averaged volatility, otherwise time-dependent volatility. *status
// (when given) is 0, or COMPUTATION_FAILED after a message (dates outside the
// tenor grid, an effective skew of 0, a price that is not a number); the
// price is then NaN.
double cf_lmm_stochvol_piterbarg_swpt(const LmmPiterbarg *model, int sign, int mode, double T_start,
                                      double T_end, double delta, double K, double notional,
                                      int *status = nullptr);

// Cap (sign +1) or floor (sign -1) of round((T_end - T_first) / delta)
// caplets from T_first on; 0 when that count is not positive. *status as
// for the swaption.
double cf_lmm_stochvol_piterbarg_capfloor(const LmmPiterbarg *model, int sign, int mode,
                                          double T_first, double T_end, double delta, double K,
                                          double notional, int *status = nullptr);

// One option on a displaced Heston rate (no annuity, no notional): the
// swaption's Fourier price with S0, T, beta, lambda, theta, eta, the long-term
// and initial variance factors given; V / |beta|.
double cf_displaced_heston(const LmmPiterbarg *model, int sign, double S0, double K, double T,
                           double beta, double lambda, double theta, double eta, double long_term,
                           double initial);

// F(sigma) - target: the effective volatility's matching function at T_n.
double Func_zero(double sigma, double c, double target, const LmmPiterbarg *model, int n);

// The time-dependent characteristic function (mode 1) at u for the current
// swap, expiry and variance inputs of the pricer: its Riccati equation in the
// time to expiry (volatility read at T - tau), 150 RKF45 steps, and the
// trapezoid rule for the integral of its solution.
double CharactFunc_TimeDep_RK4(const LmmPiterbarg *model, double u);

#endif
