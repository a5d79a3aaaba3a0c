// Finite-difference solvers of the Vasicek bond-pricing equation
//   dV/dt + a (b - r) dV/dr + (sigma^2 / 2) d2V/dr2 - r V = 0,
// rolled backward in time on a rate grid: an explicit three-branch scheme
// whose rate step follows from the time step, and a theta scheme on a fixed
// rate interval with a tridiagonal solve. The bond options, caps, floors and
// swaptions priced on them share the level conventions below.
#ifndef QUORVEL_MOD_VASICEK1D_VASICEK1D_STDI_VASICEK1D_FD_H
#define QUORVEL_MOD_VASICEK1D_VASICEK1D_STDI_VASICEK1D_FD_H

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "common/payoff.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"

// One backward step of either scheme, from a value vector of the grid to
// the next earlier level; the grid and the value at the current rate.
class Vasicek1dFdScheme {
 public:
  virtual ~Vasicek1dFdScheme() = default;
  // Rolls v back one time level. When exercise is set, each node produced
  // is raised to exercise[j] (the explicit scheme after the step, every
  // node; the theta scheme during the substitution, interior nodes).
  virtual void step(std::vector<double> &v, const std::vector<double> *exercise) = 0;
  // Nodes of the grid.
  int size() const { return static_cast<int>(r_.size()); }
  // Linear interpolation of v at r0 between the nodes around it.
  double value_at(const std::vector<double> &v, double r0) const;
  // 0 when r0 lies in (r_0, r_last]; else a message and COMPUTATION_FAILED.
  int check_rate(double r0) const;

 protected:
  std::vector<double> r_;
  double dr_ = 0.0;
};

// The explicit three-branch scheme of time step dt: rate step
// sigma sqrt(3 dt), grid about b with about 1 / (a dt) steps, shifted by less
// than a step so that the current rate r0 is a node. Returns 0, or an error
// index (grid over the memory budget, sigma or a not positive).
int vasicek1d_explicit_scheme(const Vasicek1d &m, double dt,
                              std::unique_ptr<Vasicek1dFdScheme> *scheme);
// The theta scheme on rmin + j dr, j = 0 .. M, time step dt. The boundary
// nodes keep their values. Returns 0 or an error index.
int vasicek1d_theta_scheme(const Vasicek1d &m, double dt, int M, double theta, double rmin,
                           double dr, std::unique_ptr<Vasicek1dFdScheme> *scheme);

// The rate grid of the theta scheme, sized from the law of r up to the
// horizon H (from today): r(H) is normal with mean b + (r0 - b) e^(-a H) and
// standard deviation sd = sigma sqrt((1 - e^(-2 a H)) / (2 a)); the grid
// spans kVasicekGridDeviations sd beyond the current rate and that mean on
// either side. The current rate is a node, and so is kink (the rate at
// which the option's payoff bends at its expiry) when it is finite and in
// range: the step is then the largest that divides their distance, and the
// node count M grows as needed to keep the span (up to twice; a kink closer
// to r0 takes the node alone). Returns rmin, dr and M.
struct Vasicek1dRateGrid {
  double rmin, dr;
  int M;
};
inline constexpr double kVasicekGridDeviations = 7.0;
Vasicek1dRateGrid vasicek1d_rate_grid(const Vasicek1d &m, double H, int M, double kink);
// The span hi - lo of that grid before the kink moves its nodes, and the
// standard deviation sd of r(H) in *sd.
double vasicek1d_rate_grid_span(const Vasicek1d &m, double H, double *sd);
// The rate at the option's expiry T where the bond maturing at S is worth K
// (the bond option's kink); NaN without one.
double vasicek1d_bond_kink(const Vasicek1d &m, double T, double S, double K);
// The rate at the expiry T where the swap's coupon bond (coupons X delta on
// T + delta, T + 2 delta, ... and the principal at the last date up to S)
// is worth par; NaN without one.
double vasicek1d_swap_kink(const Vasicek1d &m, double T, double S, double delta, double X);

// Builds the scheme of a time step.
using Vasicek1dSchemeMaker = std::function<int(double dt, std::unique_ptr<Vasicek1dFdScheme> *)>;
// The explicit scheme of the model, and the theta scheme of M space steps on
// the rate grid of the law of r up to the horizon H (see vasicek1d_rate_grid).
Vasicek1dSchemeMaker vasicek1d_explicit_maker(const Vasicek1d &m);
Vasicek1dSchemeMaker vasicek1d_theta_maker(const Vasicek1d &m, int M, double theta, double H,
                                           double kink = std::numeric_limits<double>::quiet_NaN());

// The prices of the option Opt (dates as given, measured here from m.t),
// each returning 0 or an error index:
//  - the zero-coupon bond, steps levels to its maturity;
int vasicek1d_fd_zcbond_price(const Vasicek1d &m, const StdiInputs &in, int steps,
                              const Vasicek1dSchemeMaker &make, double *price);
//  - the bond option on steps levels to the bond maturity, expiring at the
//    first level at or after its maturity, exercised early when its flag is
//    set (the nominal not applied);
int vasicek1d_fd_zbo_price(const void *Opt, const Vasicek1d &m, const StdiInputs &in, int steps,
                           const Vasicek1dSchemeMaker &make, double *price);
//  - the cap (payoff Put) or floor (Call), n levels a period, the caplets
//    laid backward from the contract maturity, strike 1 / (1 + X delta);
int vasicek1d_fd_capfloor_price(const void *Opt, const Vasicek1d &m, const StdiInputs &in, int n,
                                const Vasicek1dSchemeMaker &make, double *price);
//  - the payer (Put) or receiver (Call) swaption, n levels a period: the
//    coupon bond from 1 + X delta at the contract maturity, X delta added at
//    each coupon level (at the interior nodes only when interior_coupons),
//    the option at par at the expiry level.
int vasicek1d_fd_swaption_price(const void *Opt, const Vasicek1d &m, const StdiInputs &in, int n,
                                bool interior_coupons, const Vasicek1dSchemeMaker &make,
                                double *price);

// Levels of the coupon dates T + delta + k delta, k = 0 .. q - 1 with
// q = trunc((S - T - delta) / delta), that fall within 1e-10 of a level j in
// 1 .. L - 1 of time step dt from t. Returns 0 or an error index.
int vasicek1d_coupon_levels(double t, double T, double S, double delta, double dt, int L,
                            std::vector<int> *levels);

// The level of a date tau (from today) on levels of time step dt: the first
// level at or after it, a date within rounding of a level counting as on it.
int vasicek1d_fd_level(double tau, double dt);
// The level counts of a cap, floor or swaption with n levels a period:
// whole reset periods from today to the contract maturity (*periods), the
// caplets from the first reset date to it (*caplets, when asked) and the
// option's level n trunc((T - t) / delta) (*expiry, when asked). Returns 0
// or an error index.
int vasicek1d_fd_periods(const StdiInputs &in, double t, int n, int *periods, int *caplets,
                         int *expiry);

#endif
