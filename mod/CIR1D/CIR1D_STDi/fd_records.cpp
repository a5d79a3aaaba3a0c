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

#include "common/error_msg.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_fd_products.h"
#include "mod/rate_methods/rate_records.h"

namespace {

enum class Product { ZC_BOND, ZBO, CAPFLOOR, SWAPTION };

// The parameters of the explicit lattice: its time steps (a period, for the
// caps and floors; the space step follows the time step). 160 steps a
// period price the default cap within 0.15 % of the sum of its caplets in
// closed form (10 left it 0.7 % high).
enum ExplicitParam { EXPLICIT_STEPS = 0 };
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
  const bool american = static_cast<const VAR *>(Opt)[STDI_EXERCISE].Vvalue.V_INT != 0;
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
        return cir1d_fd::swaption(scheme, L, kT, m.t, dt, in.T, in.delta, coupons,
                                  in.X * in.delta, payoff, m.r0, &value);
      }))
    return err;
  *price = in.N * value;
  return 0;
}

using ProductPrice = int (*)(const void *, const Cir1dInputs &, const StdiInputs &,
                             const Scheme &, long, double *);

template <ProductPrice Price>
int explicit_scheme(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const long N = met->Par[EXPLICIT_STEPS].Vvalue.V_LONG;
  if (N < 1) return STEP_NUMBER_TOO_SMALL;
  return rate_price(met, [&](double *price) { return Price(Opt, m, in, {false, 0, 0.0}, N, price); });
}

template <ProductPrice Price, bool ByPeriod>
int theta_scheme(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const RateThetaParams at = ByPeriod ? RATE_THETA_PERIOD_AT : RATE_THETA_BOND_AT;
  const VAR *par = met->Par;
  const long N = ByPeriod ? par[at.time_steps].Vvalue.V_LONG : par[at.time_steps].Vvalue.V_INT;
  const int M = par[at.space_steps].Vvalue.V_INT;
  const double theta = par[at.theta].Vvalue.V_DOUBLE;
  if (N < 1 || M < 2) return STEP_NUMBER_TOO_SMALL;
  return rate_price(met, [&](double *price) { return Price(Opt, m, in, {true, M, theta}, N, price); });
}

}  // namespace

PricingMethod Cir1D_STDi_FD_ZBO =
    rate_method<explicit_scheme<zbo>, RATE_OPT_ZBO, kExplicitZbo>("FD_Explicit_Cir1d_ZBO");
PricingMethod Cir1D_STDi_FD_ZCBond =
    rate_method<explicit_scheme<zcbond>, RATE_OPT_ZC_BOND, kExplicitSteps>(
        "FD_Explicit_Cir1d_ZCBond");
PricingMethod Cir1D_STDi_FD_CAPFLOOR =
    rate_method<explicit_scheme<capfloor>, RATE_OPT_CAPFLOOR, kExplicitCapFloor>(
        "FD_Explicit_Cir1d_CapFloor");
PricingMethod Cir1D_STDi_FD_SWAPTION =
    rate_method<explicit_scheme<swaption>, RATE_OPT_SWAPTIONS, kExplicitSteps>(
        "FD_Explicit_Cir1d_SWAPTION");
PricingMethod Cir1D_STDi_FD_GaussZBO =
    rate_method<theta_scheme<zbo, false>, RATE_OPT_ZBO, kThetaBond>("FD_Gauss_Cir1d_ZBO");
PricingMethod Cir1D_STDi_FD_GaussZCBond =
    rate_method<theta_scheme<zcbond, false>, RATE_OPT_ZC_BOND, kThetaBond>(
        "FD_Gauss_Cir1d_ZCBond");
PricingMethod Cir1D_STDi_FD_GaussCAPFLOOR =
    rate_method<theta_scheme<capfloor, true>, RATE_OPT_CAPFLOOR, kThetaCapFloor>(
        "FD_Gauss_Cir1d_CapFloor", "fd_gauss_cir1d_capfloor");
PricingMethod Cir1D_STDi_FD_GaussSWAPTION =
    rate_method<theta_scheme<swaption, true>, RATE_OPT_SWAPTIONS, kThetaSwaption>(
        "FD_Gauss_Cir1d_Swaption");
