// The pricing BharChiarella1D_STDi: zero-coupon bonds and European options on
// them under the Bhar-Chiarella model, in closed form, by finite differences
// on the plane of the short rate r and the accumulated forward-rate variance
// phi, and by cubature Monte Carlo on the forward curve; with the model
// quantities and the grid pieces the methods share.
#ifndef QUORVEL_MOD_BHARCHIARELLA1D_BHARCHIARELLA1D_STDI_BHARCHIARELLA1D_STDI_H
#define QUORVEL_MOD_BHARCHIARELLA1D_BHARCHIARELLA1D_STDI_BHARCHIARELLA1D_STDI_H

#include <cmath>
#include <functional>
#include <vector>

#include "common/catalogue.h"
#include "common/method_accepts.h"
#include "common/record_builder.h"
#include "mod/BHARCHIARELLA1D/bharchiarella1d.h"

extern Pricing BharChiarella1D_STDi_pricing;
extern PricingMethod *BharChiarella1D_STDi_methods[];
extern DynamicTest *BharChiarella1D_STDi_tests[];
int BharChiarella1D_STDi_ChkMix(Option *opt, Model *mod);

extern PricingMethod BharChiarella1D_STDi_CF_ZCBond;
extern PricingMethod BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER;
extern PricingMethod BharChiarella1D_STDi_FD_ADI_ZCBond;
extern PricingMethod BharChiarella1D_STDi_FD_IMPLICIT_ZCBond;
extern PricingMethod BharChiarella1D_STDi_FD_ADI_ZBO;
extern PricingMethod BharChiarella1D_STDi_FD_IMPLICIT_ZBO;

int CALC_BharChiarella1D_STDi_CF_ZCBond(void *Opt, void *Mod, PricingMethod *met);
int CALC_BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER(void *Opt, void *Mod, PricingMethod *met);
int CALC_BharChiarella1D_STDi_FD_ADI_ZCBond(void *Opt, void *Mod, PricingMethod *met);
int CALC_BharChiarella1D_STDi_FD_IMPLICIT_ZCBond(void *Opt, void *Mod, PricingMethod *met);
int CALC_BharChiarella1D_STDi_FD_ADI_ZBO(void *Opt, void *Mod, PricingMethod *met);
int CALC_BharChiarella1D_STDi_FD_IMPLICIT_ZBO(void *Opt, void *Mod, PricingMethod *met);

// The model's parameters.
struct Bc1dInputs {
  double t0, alpha0, alphar, alphaf, gamma, tau, lambda, beta0, beta1, eta;
  // Initial forward curve f0(s) and its slope.
  double f0(double s) const;
  double df0(double s) const;
  // P0(T) / P0(t) of the initial curve.
  double curve_ratio(double t, double T) const;
  // The level (alpha0 + alphar r + alphaf f)^gamma as exp(gamma log(base)),
  // 0 where the base is not positive.
  double level(double r, double f) const;
  // (1 - exp(-lambda x)) / lambda, x at lambda = 0.
  double decay(double x) const;
};
Bc1dInputs bc1d_model_inputs(const void *Mod);

// The closed-form zero-coupon bond maturing at T (a date), seen at t0.
double bc1d_cf_zcbond(const Bc1dInputs &m, double T);

// Parameters of the finite-difference methods and their meaning: the time
// steps of each stage and the points of the two space grids.
enum Bc1dFdParam {
  BC1D_FD_TIME_STEPS = 0,
  BC1D_FD_SPOT_POINTS = 1,
  BC1D_FD_FORWARD_POINTS = 2,
  BC1D_FD_NPAR = 3
};
// The names and defaults are those users know; each value is read by its
// meaning: the time steps, the short-rate points, the points of the second
// state variable (the accumulated forward-rate variance).
inline constexpr QuorvelVarList kBc1dFdParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_long_var("SpotRateSpaceStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_long_var("ForwardRateSpaceStepNumber", QUORVEL_COUNTTYPE, 100)});
inline constexpr auto kBc1dFdTimeSteps =
    quorvel_param<long>(kBc1dFdParams, BC1D_FD_TIME_STEPS, "TimeStepNumber");
inline constexpr auto kBc1dFdSpotPoints =
    quorvel_param<long>(kBc1dFdParams, BC1D_FD_SPOT_POINTS, "SpotRateSpaceStepNumber");
inline constexpr auto kBc1dFdForwardPoints =
    quorvel_param<long>(kBc1dFdParams, BC1D_FD_FORWARD_POINTS, "ForwardRateSpaceStepNumber");
// What a finite-difference computation needs besides the model.
struct Bc1dFdInputs {
  long M;                                       // time steps of each stage
  long N1, N2;                                  // points of the r and phi grids
  double T;                                     // bond maturity (a date)
  double Tm;                                    // option maturity (a date); unused for the bond
  const std::function<double(double)> *payoff;  // null for the bond
};
Bc1dFdInputs bc1d_fd_inputs(const void *Opt, const PricingMethod *met);

// The finite-difference methods work on the plane of the short rate r and
// the accumulated variance of the forward rates,
//   phi(t) = integral over [0, t] of sigma_s^2 exp(-2 lambda (t - s)) ds,
// a pair that is Markov at every date: the bond is
//   P(t, T) = P0(T) / P0(t) exp(-B (r - f0(t)) - B^2 phi / 2),
// B = (1 - exp(-lambda (T - t))) / lambda, phi moves without noise,
// dphi = (sigma^2 - 2 lambda phi) dt, and the forward rate of maturity tau is
// a function of (t, r, phi) up to tau (the short rate once tau has passed,
// as in the Monte Carlo method).
//
// The accumulated variance at the current date, implied by the current
// short rate and forward rate of maturity tau, both taken as beta0: 0 at
// t0 = 0 (the state is the initial curve's) and once tau has passed (the
// closed form takes the same).
double bc1d_current_variance(const Bc1dInputs &m);

// The forward rate of maturity tau at time t in the state (r, phi).
double bc1d_forward_at_tau(const Bc1dInputs &m, double t, double r, double phi);

// True when the level at a point of the plane changes with time at t (it
// reads the forward rate of maturity tau, which moves with t before tau).
bool bc1d_level_moves(const Bc1dInputs &m, double t);

// The three weights of one line of a space operator on the values at the
// points before, at and after a grid point.
struct Bc1dLine {
  double lower, diag, upper;
};

// Weights of a five-point line on the values at l - 2 .. l + 2.
struct Bc1dPhiStencil {
  double c[5];
};

// The plane, a stretched grid in each variable, uniform in the variables
// xi and eta:
//   r_i = beta0 + w1 sinh(xi_i), xi_i = xlo + i dxi, beta0 a node (xi = 0);
//   phi_l = lo2 + w2 sinh(eta_l), eta_l = l deta.
// The r grid spans kBc1dGridDeviations standard deviations of r at the
// bond's maturity (the level taken at the top of the span) beyond the
// current rate and the forward curve on either side, cut below at the rate
// where the level vanishes when no path goes below it (the level reads the
// short rate alone and the drift there points up until the bond's
// maturity); its nodes gather about the current rate at the scale of one
// standard deviation of r with the current level. The phi grid spans
// [min(0, phi0), |phi0| + the most variance that a level bounded by its
// value at the top of the r grid accumulates until T], so that no path of
// the model leaves the plane through its top edge, with its nodes gathered
// at the low end at the scale of the variance the current level
// accumulates. (A uniform r grid of step 1/N1 held a rate of level 0.005
// within one or two points: bond options 6-40% high; uniform grids over
// these spans left the call 3% high where the level vanishes at -0.005,
// alphar 0.2: the law of r gathers there.)
struct Bc1dPlane {
  long N1 = 0, N2 = 0;
  double c1 = 0, w1 = 0, xlo = 0, dxi = 0;  // r = c1 + w1 sinh(xi), c1 = beta0
  double lo2 = 0, w2 = 0, deta = 0;         // phi = lo2 + w2 sinh(eta)
  double phi0 = 0;                          // the current accumulated variance
  // The nodes and the derivatives dr/dxi, d2r/dxi2 and dphi/deta there.
  std::vector<double> rv = {}, r1 = {}, r2 = {}, pv = {}, p1 = {};
  double xi(long i) const { return xlo + i * dxi; }
  double r(long i) const { return rv[i]; }
  double phi(long l) const { return pv[l]; }
  // The node of the current rate beta0.
  long i0() const { return std::lround(-xlo / dxi); }
  // The short-rate part sigma^2/2 d2/dr2 + mu d/dr - r of the pricing
  // operator at node i, on the uniform xi grid (d/dr = d/dxi / r',
  // d2/dr2 = (d2/dxi2 - r'' / r' d/dxi) / r'^2).
  Bc1dLine r_line(long i, double s2, double mu) const;
  // The same at the bottom (i = 0) or top (i = N1 - 1) edge.
  Bc1dLine r_edge_line(long i, double mu) const;
  // The variance part nu d/dphi at node l, on the uniform eta grid, by
  // second-order one-sided differences (three points towards where the
  // values come from; two next to the plane's end, none at it: beyond the
  // ends the values are taken flat).
  Bc1dPhiStencil phi_stencil(long l, double nu) const;
};
Bc1dPlane bc1d_plane(const Bc1dInputs &m, const Bc1dFdInputs &in);
// The fewest r points of that plane whose spacing at the current rate is at
// most half the standard deviation of r at the option maturity in.Tm (the
// bond option's payoff bends there), and at least 3.
long bc1d_min_r_points(const Bc1dInputs &m, const Bc1dFdInputs &in);

// Refuses grids with fewer than three points a side, a negative step count
// and parameters for which no r grid holds the current short rate in its
// interior; prints why.
// Returns 0 or COMPUTATION_FAILED.
int bc1d_fd_check(const Bc1dInputs &m, const Bc1dFdInputs &in);

// The squared level sigma(r_i, f(t, tau))^2 at every point of the plane at
// time t, row-major (k = i N2 + l), into S2 (sized by the caller).
void bc1d_variance_table(const Bc1dInputs &m, const Bc1dPlane &g, double t,
                         std::vector<double> &S2);

// The standard deviation of the short rate over a time x for a constant
// level: level sqrt((1 - exp(-2 lambda x)) / (2 lambda)).
double bc1d_r_deviation(const Bc1dInputs &m, double level, double x);
inline constexpr double kBc1dGridDeviations = 6.0;

// Bilinear interpolation of the grid P (N1 x N2, row-major) at the current
// state r = beta0, phi = phi0.
double bc1d_read_state(const Bc1dInputs &m, const Bc1dPlane &g, const std::vector<double> &P);

// The drift of the short rate at time s, lambda f0(s) + f0'(s) - lambda r +
// phi. Computed once per time.
struct Bc1dDrift {
  double c0, cr;
  double operator()(double r, double phi) const { return c0 + cr * r + phi; }
};
Bc1dDrift bc1d_short_rate_drift(const Bc1dInputs &m, double s);

// The short-rate part s2/2 d2/dx2 + mu d/dx - r of the pricing operator at
// one point of a uniform grid of step dr in a variable x: central
// differences, one-sided in the direction of the drift where the level is
// too small for the central weights to stay non-negative.
Bc1dLine bc1d_r_line(double s2, double mu, double r, double dr);
// The short-rate part at the bottom (top false) or top edge of the r grid,
// where the values beyond are unknown and the second derivative is taken as
// zero: when the drift points into the grid, the drift term by a one-sided
// difference towards the interior and the discount; when it points out, the
// discount alone (the edge then takes nothing from the interior).
Bc1dLine bc1d_r_edge_line(double mu, double r, double dr, bool top);
// The variance part nu d/dphi, nu = sigma^2 - 2 lambda phi: one-sided
// towards where the values come from (upwards when nu >= 0); beyond the
// plane's ends the values are taken flat.
Bc1dLine bc1d_phi_line(double nu, double dphi, long l, long N2);

// Solves the tridiagonal system (lower, diag, upper, rhs of n rows) into x,
// Thomas elimination without pivoting. diag, upper and rhs are overwritten.
int resolution05(long n, double *lower, double *diag, double *upper, double *rhs, double *x);

// The two solvers of the pricing equation: the bond from T back to t0, or
// the bond back to Tm, the payoff, then back to t0. Return 0 or an error
// index; write the price at the current state.
int bc1d_fd_adi(const Bc1dInputs &m, const Bc1dFdInputs &in, double *price);
int bc1d_fd_implicit(const Bc1dInputs &m, const Bc1dFdInputs &in, double *price);

// The most node steps (time steps of every stage times the points of the
// plane) each solver runs, about a minute of a Release build: the
// alternating directions cost about 7e-8 s a node step, the implicit
// scheme's iterative solves about 5e-7 s.
inline constexpr double kBc1dAdiMaxNodeSteps = 8e8;
inline constexpr double kBc1dImplicitMaxNodeSteps = 1e8;

// A finite-difference method's computation: the tau test, the refusal of
// grids beyond the solver's node steps (naming the time steps that fit),
// then the solver on the bond (bond_option false) or on the option's
// payoff; writes "Price".
using Bc1dFdSolver = int (*)(const Bc1dInputs &, const Bc1dFdInputs &, double *);
int bc1d_fd_compute(void *Opt, void *Mod, PricingMethod *met, bool bond_option,
                    Bc1dFdSolver solver);

// 0 for "ZeroCouponCallBondEuro" and "ZeroCouponPutBondEuro", 1 otherwise.
inline constexpr QuorvelAccepts bc1d_accepts_bond_option =
    quorvel_accepts({"ZeroCouponCallBondEuro", "ZeroCouponPutBondEuro"});

#endif
