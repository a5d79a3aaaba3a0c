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

// What the option pays at S = S0 exp(x): Call max(S - K, 0), Put
// max(K - S, 0), Forward S - K.
enum class PideProduct { Call = 1, Put = 2, Forward = 3 };

// The knock-out beyond the grid: None, UpOut above the spot, DownOut below
// it, BothOut on both sides.
enum class PideBarrier { None = 1, UpOut = 2, DownOut = 3, BothOut = 4 };

// Payoff of the product at S = S0 exp(x). A value outside the enumeration
// writes "Error: Invalid product number" and returns NaN.
double init_cond(double x, double S0, double K, PideProduct product);

// Forward value imposed at a node x outside the grid, g = r - divid: None
// init_cond(x + g tau); UpOut rebate exp(g tau) for x > 0; DownOut rebate
// exp(g tau) for x <= 0; BothOut the rebate on both sides. A value outside
// the enumeration writes "Error: Invalid option type number" and returns
// NaN.
double bound_cond(double x, double S0, double K, double rebate, double tau, double g,
                  PideProduct product, PideBarrier barrier);

// The option, the market and the grid of the pricers: early exercise after
// every step when american; the product and the knock-out beyond the grid;
// the rates r and divid, the spot S0, the strike K, the rebate; the grid
// x_i = Al + i dx, i = 0..N-1, dx = (Ar - Al)/(N - 1); the maturity T and M
// time steps.
struct PideInputs {
  bool american = false;
  PideProduct product = PideProduct::Call;
  PideBarrier barrier = PideBarrier::None;
  double r = 0, divid = 0, S0 = 0, K = 0, rebate = 0;
  double Al = 0, Ar = 0;
  int N = 0;
  double T = 0;
  int M = 0;
};

// Al <= 0 <= Ar, N >= 3; the measure is built with the grid's dx. The M
// time steps are raised by 10 at a time (with "Stability Condition is not
// satisfied!" and "Time Discretization Step is changed" written once) until
// T/M <= dx/(lambda dx + |alpha|). price and delta: value at S0 and its
// S-derivative, by quadratic interpolation through three nodes around
// x = 0. Returns the forward values at tau = T on the grid.
// price2: the jump drift term by a one-sided difference (backward for
// alpha >= 0, forward for alpha < 0); price2c: by a central difference.
std::vector<double> price2(const Levy_measure &measure, const PideInputs &in, double &price,
                           double &delta, int *status = nullptr);
std::vector<double> price2c(const Levy_measure &measure, const PideInputs &in, double &price,
                            double &delta, int *status = nullptr);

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

// Checks the measure, the product and knock-out, bounds and sizes, raises M
// for stability, computes the diffusion weights and the kernel transform
// (the rebate and american are not read). extra_doubles is the caller's
// further working storage, counted against the memory budget. Returns 0 or
// an error index (the message written).
int pide_setup(PideScheme &s, const Levy_measure &measure, const PideInputs &in,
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
