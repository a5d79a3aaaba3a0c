// The finite-difference methods of the CIR model: the zero-coupon bond, the
// European or American bond option, the cap or floor and the payer or
// receiver swaption, each on the explicit lattice in sqrt(r) and by the
// theta scheme in r (cir1d_fd_products.h). One driver prices every product
// on either scheme:
//  - the bond and the bond option on levels up to the bond maturity, the
//    option's payoff of the bond at the first level at or after its
//    maturity, rolled back with early exercise for the American options
//    (the nominal not applied);
//  - each caplet (floorlet) as (1 + R delta) puts (calls) struck at
//    1 / (1 + R delta) on the bond paying at its payment date;
//  - the swaption's coupon bond rolled back to the last whole period before
//    the option maturity, a put (payer) or call (receiver) struck at 1 on it
//    there.
// The caps, floors and swaptions take the option's payoff on a copy with
// their own strike: the option keeps its own.
#include <algorithm>
#include <cmath>

#include "common/error_msg.h"
#include "common/size_limits.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_fd_products.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/rate_records.h"

namespace {

enum class Product { ZC_BOND, ZBO, CAPFLOOR, SWAPTION };

// The parameters of the explicit lattice: its time steps (a period, for the
// caps and floors; the space step follows the time step). 160 steps a
// period price the default cap within 0.15 % of the sum of its caplets in
// closed form (10 left it 0.7 % high).
constexpr QuorvelVarList kExplicitSteps = rate_steps_params("TimeStepNumber", 400);
constexpr QuorvelVarList kExplicitZbo = rate_steps_params("TimeStepNumber", 500);
constexpr QuorvelVarList kExplicitCapFloor = rate_steps_params("TimeStepNumber for Period", 160);

// The parameters of the theta scheme. 1000 space steps price the default
// cap to 1e-6 of the sum of its caplets in closed form (300 left it 0.7 %
// high).
constexpr QuorvelVarList kThetaBond = rate_theta_bond_params(300, 300);
constexpr QuorvelVarList kThetaCapFloor = rate_theta_period_params(30, 1000);
constexpr QuorvelVarList kThetaSwaption = rate_theta_period_params(30, 300);

// A method's scheme: the explicit lattice, or the theta grid of M space
// steps and implicit weight theta.
struct Scheme {
  bool theta;
  int M;
  double weight;
};

// Builds the scheme of time step dt keeping `levels` levels of the grid's
// bounds, and runs price(scheme) on it.
template <class Price>
int on_scheme(const Scheme &s, const Cir1dInputs &m, double horizon, double dt, long levels,
              Price &&price) {
  if (!s.theta) {
    Cir1dLattice lat;
    if (int err = lat.build(m, dt, levels)) return err;
    return price(cir1d_fd::Explicit(lat));
  }
  Cir1dThetaGrid grid;
  if (int err = grid.build(m, s.M, cir1d_grid_top(m, horizon, s.M), dt, s.weight, levels))
    return err;
  return price(cir1d_fd::Theta(grid));
}

// The products, N time steps (P a period, for the caps, floors and
// swaptions).
int zcbond(const void *, const Cir1dInputs &m, const StdiInputs &in, const Scheme &s, long N,
           double *price) {
  return on_scheme(s, m, in.S - m.t, (in.S - m.t) / N, 2,
                   [&](const auto &scheme) { return cir1d_fd::zcbond(scheme, N, m.r0, price); });
}

int zbo(const void *Opt, const Cir1dInputs &m, const StdiInputs &in, const Scheme &s, long N,
        double *price) {
  const bool american = kStdiExercise(Opt) != 0;
  const double dt = (in.S - m.t) / N;
  const long kT = cir1d_level_at_or_after(in.T - m.t, dt);
  StdiPayoff payoff(Opt, in.K);
  if (int err = on_scheme(s, m, in.S - m.t, dt, american ? kT + 3 : 3, [&](const auto &scheme) {
        return cir1d_fd::bond_option(scheme, N, kT, american, payoff, m.r0, price);
      }))
    return err;
  // Exercised today the option is worth the payoff of the bond's price now,
  // which the grid knows only up to its discretisation.
  if (american) *price = std::max(*price, payoff(m.bond(in.S - m.t, m.r0)));
  return 0;
}

int capfloor(const void *Opt, const Cir1dInputs &m, const StdiInputs &in, const Scheme &s, long P,
             double *price) {
  *price = 0.0;
  long periods = 0, caplets = 0;
  if (int err = cir1d_whole_periods(in.S - m.t, in.delta, &periods)) return err;
  if (int err = cir1d_whole_periods(in.S - in.F, in.delta, &caplets)) return err;
  const long L = P * periods;
  if (L < 1 || caplets < 1) return 0;
  const double factor = 1.0 + in.X * in.delta;
  StdiPayoff payoff(Opt, 1.0 / factor);
  double sum = 0.0;
  if (int err = on_scheme(s, m, in.S - m.t, (in.S - m.t) / L, 3, [&](const auto &scheme) {
        return cir1d_fd::capfloor(scheme, P, L, caplets, factor, payoff, m.r0, &sum);
      }))
    return err;
  *price = in.N * sum;
  return 0;
}

int swaption(const void *Opt, const Cir1dInputs &m, const StdiInputs &in, const Scheme &s, long P,
             double *price) {
  long periods = 0, option_periods = 0, coupons = 0;
  if (int err = cir1d_whole_periods(in.S - m.t, in.delta, &periods)) return err;
  if (int err = cir1d_whole_periods(in.T - m.t, in.delta, &option_periods)) return err;
  if (int err = cir1d_whole_periods(in.S - (in.T + in.delta), in.delta, &coupons)) return err;
  const long L = P * periods, kT = P * option_periods;
  if (L < 1) {
    Fprintf(0, "The contract lasts less than one reset period\n");
    return COMPUTATION_FAILED;
  }
  const double dt = (in.S - m.t) / L;
  StdiPayoff payoff(Opt, 1.0);
  double value = 0.0;
  if (int err = on_scheme(s, m, in.S - m.t, dt, 3, [&](const auto &scheme) {
        return cir1d_fd::swaption(scheme, L, kT, m.t, dt, in, coupons, payoff, m.r0, &value);
      }))
    return err;
  *price = in.N * value;
  return 0;
}

using ProductPrice = int (*)(const void *, const Cir1dInputs &, const StdiInputs &, const Scheme &,
                             long, double *);

// The lattice in x = sqrt(r) of spacing sigma sqrt(0.75 dt) holds the current
// rate at least kExplicitNodesBelow nodes above 0: the time steps its span
// needs for that, when more than the method's own (a current rate of 0.01
// at volatility 0.2 was priced 1.8% high at 500 steps, 6 nodes below it;
// 0.35% at 20). The lattice has about 1 / (kappa dt) nodes: beyond
// kMaxExplicitNodeSteps node steps over the product's life (about a minute)
// it is refused.
constexpr double kExplicitNodesBelow = 20.0;
constexpr double kMaxExplicitNodeSteps = 1e10;

// The refusal of a lattice that would take work node steps: need time steps
// over a life of `life` years. Returns COMPUTATION_FAILED after the message.
int explicit_refused(const Cir1dInputs &m, const char *who, double life, double need, double work) {
  // The largest step the work allows, and the rate it holds 20 nodes up.
  const double h_min = std::sqrt(life / (m.kappa * kMaxExplicitNodeSteps));
  Fprintf(0,
          "%s: the current rate %g lies too close to 0 for the lattice in sqrt(r) at volatility "
          "%g: holding it %g nodes above 0 takes %.0f time steps and about %.3g node steps, ",
          who, m.r0, m.sigma, kExplicitNodesBelow, need, work);
  Fprintf(0,
          "more than the %.3g this method runs in about a minute. Use a \"Current Rate\" of at "
          "least %.3g, or the theta scheme of the same product\n",
          kMaxExplicitNodeSteps, std::pow(kExplicitNodesBelow * m.sigma, 2) * 0.75 * h_min);
  return COMPUTATION_FAILED;
}

// The time steps of a span (the product's life, or one period) of N steps
// of the method over a life of `life` years: N, or the count the current
// rate needs. Returns 0 or COMPUTATION_FAILED after a message.
int explicit_steps(const Cir1dInputs &m, const char *who, double span, double life, long N,
                   long *steps) {
  *steps = N;
  if (!(m.r0 > 0.0) || !(m.sigma > 0.0) || !(span > 0.0) || !(m.kappa > 0.0)) return 0;
  const double dx = std::sqrt(m.r0) / kExplicitNodesBelow;
  const double dt = dx * dx / (0.75 * m.sigma * m.sigma);
  const double need = std::ceil(span / dt);
  if (need <= static_cast<double>(N)) return 0;
  const double h = span / need, work = life / (m.kappa * h * h);
  if (!(work <= kMaxExplicitNodeSteps)) return explicit_refused(m, who, life, need, work);
  *steps = static_cast<long>(need);
  return 0;
}

template <ProductPrice Price, bool ByPeriod>
int explicit_scheme(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  long N = kRateStepCount(met->Par);
  if (N < 1) return STEP_NUMBER_TOO_SMALL;
  // The lattice has about 1 / (kappa dt) nodes over life / dt steps: the
  // most steps (of the span) within kMaxExplicitNodeSteps node steps.
  {
    const double span = ByPeriod ? in.delta : in.S - m.t, life = in.S - m.t;
    if (m.kappa > 0.0 && span > 0.0 && life > 0.0) {
      const double most = std::floor(span * std::sqrt(kMaxExplicitNodeSteps * m.kappa / life));
      if (int err = quorvel_count_range_check(
              met->Name, met->Par[kRateStepCount.pos].Vname, N, 1,
              most < 9e18 ? static_cast<long long>(most) : 9000000000000000000LL,
              "(the lattice has about 1 / (kappa dt) nodes; more steps would take over a minute)"))
        return err;
    }
  }
  if (int err = explicit_steps(m, met->Name, ByPeriod ? in.delta : in.S - m.t, in.S - m.t, N, &N))
    return err;
  return rate_price(met, [&](double *price) {
    return Price(Opt, m, in, {false, 0, 0.0}, N, price);
  });
}

template <ProductPrice Price, bool ByPeriod>
int theta_scheme(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const RateThetaParams at = ByPeriod ? RATE_THETA_PERIOD_AT : RATE_THETA_BOND_AT;
  const VAR *par = met->Par;
  const RateThetaValues values = rate_theta_values(par, ByPeriod);
  const long N = values.time_steps;
  const int M = values.space_steps;
  const double theta = values.theta;
  if (N < 1 || M < 2) return STEP_NUMBER_TOO_SMALL;
  // A time step solves the tridiagonal system of the M + 1 nodes (of each
  // period, for the products priced period by period).
  if (int err = quorvel_grid_steps_check(met->Name, par[at.time_steps].Vname, N, 1, M + 1.0, 2.0))
    return err;
  // The options' payoffs bend inside the grid: its step resolves the law of
  // r, and the bond option's expiry, moved to the first level at or after
  // it, stays near its date.
  if constexpr (Price != zcbond) {
    // The grid spans the law of r at the horizon; the payoff bends at the
    // (first) expiry.
    const double expiry = (Price == capfloor ? in.F : in.T) - m.t;
    double sd = 0.0, sd_horizon = 0.0;
    const double span = cir1d_grid_span(m, in.S - m.t, &sd_horizon);
    if (expiry > 0.0) cir1d_grid_span(m, expiry, &sd);
    if (int err = rate_fd_space_steps_check(met->Name, par[at.space_steps].Vname, M, span, sd))
      return err;
  }
  if constexpr (Price == zbo)
    if (int err = rate_fd_expiry_steps_check(met->Name, par[at.time_steps].Vname, N, in.T - m.t,
                                             in.S - m.t))
      return err;
  return rate_price(met, [&](double *price) {
    return Price(Opt, m, in, {true, M, theta}, N, price);
  });
}

}  // namespace

PricingMethod Cir1D_STDi_FD_ZBO =
    rate_method<explicit_scheme<zbo, false>, RATE_OPT_ZBO, kExplicitZbo>("FD_Explicit_Cir1d_ZBO");
PricingMethod Cir1D_STDi_FD_ZCBond =
    rate_method<explicit_scheme<zcbond, false>, RATE_OPT_ZC_BOND, kExplicitSteps>(
        "FD_Explicit_Cir1d_ZCBond");
PricingMethod Cir1D_STDi_FD_CAPFLOOR =
    rate_method<explicit_scheme<capfloor, true>, RATE_OPT_CAPFLOOR, kExplicitCapFloor>(
        "FD_Explicit_Cir1d_CapFloor");
PricingMethod Cir1D_STDi_FD_SWAPTION =
    rate_method<explicit_scheme<swaption, true>, RATE_OPT_SWAPTIONS, kExplicitSteps>(
        "FD_Explicit_Cir1d_SWAPTION");
PricingMethod Cir1D_STDi_FD_GaussZBO =
    rate_method<theta_scheme<zbo, false>, RATE_OPT_ZBO, kThetaBond>("FD_Gauss_Cir1d_ZBO");
PricingMethod Cir1D_STDi_FD_GaussZCBond =
    rate_method<theta_scheme<zcbond, false>, RATE_OPT_ZC_BOND, kThetaBond>("FD_Gauss_Cir1d_ZCBond");
PricingMethod Cir1D_STDi_FD_GaussCAPFLOOR =
    rate_method<theta_scheme<capfloor, true>, RATE_OPT_CAPFLOOR, kThetaCapFloor>(
        "FD_Gauss_Cir1d_CapFloor", "fd_gauss_cir1d_capfloor");
PricingMethod Cir1D_STDi_FD_GaussSWAPTION =
    rate_method<theta_scheme<swaption, true>, RATE_OPT_SWAPTIONS, kThetaSwaption>(
        "FD_Gauss_Cir1d_Swaption");
