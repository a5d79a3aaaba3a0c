// Explicit-implicit finite differences for the partial integro-differential
// equation of an exponential Levy model, in the log-moneyness x = log(S/S0):
// European or American calls, puts and forwards, optionally knocked out
// beyond the grid on either or both sides.
//
// The unknown is the forward value w(tau, x) = exp(r tau) V, tau the time to
// maturity, solving w_tau = (s2/2) w_xx + drift w_x + J[w] - lambda w -
// alpha w_x with s2 = diff_var, drift = r - divid - s2/2, lambda =
// jump_intensity, alpha = jump_drift and J the integral of w(x + y) against
// the measure's cell weights. Each time step takes the jump terms
// explicitly (the integral as an FFT convolution) and the diffusion
// implicitly (one constant-coefficient tridiagonal solve).
//
// Bad input does not end the process: the pricer writes "Error: " and the
// message on the standard error stream, sets *status (when given) to
// COMPUTATION_FAILED (MEMORY_ALLOCATION_FAILURE over the memory budget),
// sets price and delta to NaN and returns an empty vector.
#ifndef QUORVEL_COMMON_MATH_LEVY_PIDE_PIDE_PRICER_H
#define QUORVEL_COMMON_MATH_LEVY_PIDE_PIDE_PRICER_H

#include <functional>
#include <vector>

#include "common/math/levy_pide/levy_measure.h"

// Uniform grid record: step = (upper - lower)/(n - 1).
struct Grid {
  double lower;
  double upper;
  double step;
  int n;
  Grid(double lower, double upper, int n);
};

// Payoff at S = S0 exp(x): product 1 call max(S - K, 0), 2 put
// max(K - S, 0), 3 forward S - K. Another code writes "Error: Invalid
// product number" and returns NaN.
double init_cond(double x, double S0, double K, int product);

// Forward value imposed at a node x outside the grid, g = r - divid:
// barrier_kind 1 none: init_cond(x + g tau); 2 up-and-out: rebate exp(g tau)
// for x > 0; 3 down-and-out: rebate exp(g tau) for x <= 0; 4 both sides.
// Another kind writes "Error: Invalid option type number" and returns NaN.
double bound_cond(double x, double S0, double K, double rebate, double tau, double g, int product,
                  int barrier_kind);

// american 0: European, otherwise early exercise after every step. Grid
// x_i = Al + i dx, i = 0..N-1, dx = (Ar - Al)/(N - 1), Al <= 0 <= Ar, N >= 3;
// the measure is built with the same dx. M time steps, raised by 10 at a
// time (with "Stability Condition is not satisfied!" and "Time
// Discretization Step is changed" written once) until T/M <= dx/(lambda dx +
// |alpha|). price and delta: value at S0 and its S-derivative, by quadratic
// interpolation through three nodes around x = 0. Returns the forward values
// at tau = T on the grid.
// price2: the jump drift term by a one-sided difference (backward for
// alpha >= 0, forward for alpha < 0); price2c: by a central difference.
std::vector<double> price2(int american, const Levy_measure &measure, int product, int barrier_kind,
                           double r, double divid, double S0, double K, double rebate, double Al,
                           double Ar, int N, double T, int M, double &price, double &delta,
                           int *status = nullptr);
std::vector<double> price2c(int american, const Levy_measure &measure, int product,
                            int barrier_kind, double r, double divid, double S0, double K,
                            double rebate, double Al, double Ar, int N, double T, int M,
                            double &price, double &delta, int *status = nullptr);

// ------------------------------------------------------------------------
// Pieces of the scheme shared with the swing pricer.

struct PideScheme {
  int N = 0;
  int M = 0;  // time steps after the stability adjustment
  double Al = 0.0;
  double dx = 0.0;
  double dt = 0.0;
  double dtmax = 0.0;
  double lambda = 0.0;  // jump_intensity
  double alpha = 0.0;   // jump_drift
  double cL = 0.0, cR = 0.0,
         cD = 0.0;  // diffusion weights of the left, right neighbour and the node
  int kmin = 0, kmax = 0;
  int L = 0;                           // transform length
  std::vector<double> ker_re, ker_im;  // transform of the reversed weights
  std::vector<double> ext;             // w_kmin .. w_(N-1+kmax)
  std::vector<double> sig_re, sig_im;  // transform work arrays
};

// Checks the measure, codes, bounds and sizes, raises M for stability,
// computes the diffusion weights and the kernel transform. extra_doubles is
// the caller's further working storage, counted against the memory budget.
// Returns 0 or an error index (the message written).
int pide_setup(PideScheme &s, const Levy_measure &measure, int product, int barrier_kind, double r,
               double divid, double S0, double K, double Al, double Ar, int N, double T, int M,
               double extra_doubles);

// J_i = sum_k nu_k w_(i+k), i = 0..N-1, the values beyond the grid taken
// from outside(x).
void pide_jump_integral(PideScheme &s, const double *w,
                        const std::function<double(double)> &outside, double *J);

// Price and delta at S0 from the values f at the nodes (times factor), by
// the quadratic through the nodes i0 - 1, i0, i0 + 1, i0 = floor(-Al/dx)
// kept inside 1..N-2.
void pide_interpolate(const PideScheme &s, const double *f, double factor, double S0, double &price,
                      double &delta);

#endif
