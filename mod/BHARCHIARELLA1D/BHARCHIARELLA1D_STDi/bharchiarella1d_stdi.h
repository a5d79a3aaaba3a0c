// The pricing BharChiarella1D_STDi: zero-coupon bonds and European options on
// them under the Bhar-Chiarella model, in closed form, by finite differences
// on the plane of the short rate r and the forward rate f(t, tau), and by
// cubature Monte Carlo on the forward curve; with the model quantities and
// the grid pieces the methods share.
#ifndef QUORVEL_MOD_BHARCHIARELLA1D_STDI_H
#define QUORVEL_MOD_BHARCHIARELLA1D_STDI_H

#include <functional>
#include <vector>

#include "common/catalogue.h"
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
// meaning: the time steps, the spot-rate points, the forward-rate points.
inline constexpr QuorvelVarList kBc1dFdParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_long_var("SpotRateSpaceStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_long_var("ForwardRateSpaceStepNumber", QUORVEL_COUNTTYPE, 100)});
int bc1d_fd_init(PricingMethod *met, Option *opt);

// What a finite-difference computation needs besides the model.
struct Bc1dFdInputs {
  long M;                                       // time steps of each stage
  long N1, N2;                                  // points of the r and f grids
  double T;                                     // bond maturity (a date)
  double Tm;                                    // option maturity (a date); unused for the bond
  const std::function<double(double)> *payoff;  // null for the bond
};
Bc1dFdInputs bc1d_fd_inputs(const void *Opt, const PricingMethod *met);

// The current forward rate of maturity tau: the initial curve's f0(tau) at
// t0 = 0, where the state is the initial curve's; beta0 at a later date,
// where no state is given (the closed form takes the same).
double bc1d_current_forward(const Bc1dInputs &m);

// Refuses grids with fewer than three points a side, a negative step count
// and a current state outside the grids' interior cells; prints why.
// Returns 0 or COMPUTATION_FAILED.
int bc1d_fd_check(const Bc1dInputs &m, const Bc1dFdInputs &in);

// The level table S[i][l] = level(r_i, f_l), row-major, r_i = lo1 + i / N1 and
// f_l = lo2 + l / N2 (lo the grids' lower ends).
std::vector<double> bc1d_level_table(const Bc1dInputs &m, long N1, long N2);

// The lower end of a space grid of N points of step 1/N: -trunc(N/2)/N, so
// that the grid covers negative rates as well as positive ones and its
// points stay on multiples of the step.
double bc1d_grid_low(long N);

// Bilinear interpolation of the grid P (N1 x N2, row-major) at the current
// state r = beta0, f = bc1d_current_forward.
double bc1d_read_state(const Bc1dInputs &m, const std::vector<double> &P, long N1, long N2);

// The drift of the short rate at time s, lambda f0(s) + f0'(s) - lambda r +
// Phi(r, f), is linear in the state: c0 + cr r + cf f. Computed once per
// time.
struct Bc1dDrift {
  double c0, cr, cf;
  double operator()(double r, double f) const { return c0 + cr * r + cf * f; }
};
Bc1dDrift bc1d_short_rate_drift(const Bc1dInputs &m, double s);

// Solves the tridiagonal system (lower, diag, upper, rhs of n rows) into x,
// Thomas elimination without pivoting. diag, upper and rhs are overwritten.
int resolution05(long n, double *lower, double *diag, double *upper, double *rhs, double *x);

// The two solvers of the pricing equation: the bond from T back to t0, or
// the bond back to Tm, the payoff, then back to t0. Return 0 or an error
// index; write the price at the current state.
int bc1d_fd_adi(const Bc1dInputs &m, const Bc1dFdInputs &in, double *price);
int bc1d_fd_implicit(const Bc1dInputs &m, const Bc1dFdInputs &in, double *price);

// A finite-difference method's computation: the tau test, then the solver
// on the bond (bond_option false) or on the option's payoff; writes "Price".
using Bc1dFdSolver = int (*)(const Bc1dInputs &, const Bc1dFdInputs &, double *);
int bc1d_fd_compute(void *Opt, void *Mod, PricingMethod *met, bool bond_option,
                    Bc1dFdSolver solver);

// 0 for "ZeroCouponCallBondEuro" and "ZeroCouponPutBondEuro", 1 otherwise.
int bc1d_accepts_bond_option(const Option *opt);

#endif
