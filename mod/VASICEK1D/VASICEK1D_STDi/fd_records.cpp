// The finite-difference methods of the Vasicek model: the zero-coupon bond,
// the European or American bond option, the cap or floor and the payer or
// receiver swaption, each by the explicit three-branch scheme and by the
// theta scheme on the rate grid of the law of r (vasicek1d_fd.h). One driver
// prices every product on either scheme:
//  - the bond (1 on every node at its maturity) and the bond option (expiring
//    at the first level at or after its maturity, the nominal not applied)
//    on levels up to the bond maturity;
//  - the caps and floors (each caplet an option on the bond of its period
//    with strike 1 / (1 + X delta), laid backward from the contract
//    maturity) and the swaptions (the coupon bond rolled back to the option
//    maturity, each coupon added at its level, the option at par there) on
//    a number of levels a period; the theta scheme adds the coupons at the
//    interior nodes only.
// The theta grid puts a node on the rate at which the bond option's or the
// swaption's payoff bends at expiry.
#include <limits>

#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_fd.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/rate_curve.h"
#include "mod/rate_methods/rate_records.h"

namespace {

enum class Product { ZC_BOND, ZBO, CAPFLOOR, SWAPTION };

// The parameters of the explicit scheme (its time steps, a period for the
// caps, floors and swaptions) and of the theta scheme.
constexpr QuorvelVarList kExplicitBond = rate_steps_params("TimeStepNumber", 40);
constexpr QuorvelVarList kExplicitZbo = rate_steps_params("TimeStepNumber", 500);
constexpr QuorvelVarList kExplicitCapFloor = rate_steps_params("TimeStepNumber for Period", 40);
constexpr QuorvelVarList kExplicitSwaption = rate_steps_params("TimeStepNumber for Period", 30);
constexpr QuorvelVarList kThetaBond = rate_theta_bond_params(300, 300);
constexpr QuorvelVarList kThetaPeriod = rate_theta_period_params(30, 300);

template <Product P>
int price_on(const void *Opt, const Vasicek1d &m, const StdiInputs &in, int steps, bool theta,
             const Vasicek1dSchemeMaker &make, double *price) {
  switch (P) {
    case Product::ZC_BOND:
      return vasicek1d_fd_zcbond_price(m, in, steps, make, price);
    case Product::ZBO:
      return vasicek1d_fd_zbo_price(Opt, m, in, steps, make, price);
    case Product::CAPFLOOR:
      return vasicek1d_fd_capfloor_price(Opt, m, in, steps, make, price);
    case Product::SWAPTION:
      return vasicek1d_fd_swaption_price(Opt, m, in, steps, theta, make, price);
  }
  Fprintf(0, "Vasicek1D finite differences: no pricer for this product\n");
  return COMPUTATION_FAILED;
}

template <Product P>
int explicit_scheme(void *Opt, void *Mod, PricingMethod *met) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_price(met, [&](double *price) {
    *price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(kRateStepCount(met->Par), &steps)) return err;
    // The scheme's three branches are a trinomial tree's: its levels a
    // period lay out the caplets and the swaption's expiry as a tree's do.
    const char *steps_name = met->Par[kRateStepCount.pos].Vname;
    if (P == Product::ZBO)
      if (int err =
              rate_fd_expiry_steps_check(met->Name, steps_name, steps, in.T - m.t, in.S - m.t))
        return err;
    if (P == Product::CAPFLOOR || P == Product::SWAPTION)
      if (int err = rate_tree_period_steps_check(met->Name, steps_name, steps, in.delta,
                                                 P == Product::SWAPTION ? in.T - m.t : 0.0))
        return err;
    return price_on<P>(Opt, m, in, steps, false, vasicek1d_explicit_maker(m), price);
  });
}

template <Product P>
int theta_scheme(void *Opt, void *Mod, PricingMethod *met) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  constexpr bool by_period = P == Product::CAPFLOOR || P == Product::SWAPTION;
  return rate_price(met, [&](double *price) {
    *price = 0.0;
    int steps = 0;
    const RateThetaParams at = by_period ? RATE_THETA_PERIOD_AT : RATE_THETA_BOND_AT;
    const VAR *par = met->Par;
    const RateThetaValues values = rate_theta_values(par, by_period);
    if (int err = rate_tree_steps(values.time_steps, &steps)) return err;
    const int M = values.space_steps;
    const double theta = values.theta;
    if (P != Product::ZC_BOND) {
      // The grid spans the law of r at the horizon; the payoff bends at the
      // (first) expiry.
      const double expiry = (P == Product::CAPFLOOR ? in.F : in.T) - m.t;
      double sd = 0.0, sd_horizon = 0.0;
      const double span = vasicek1d_rate_grid_span(m, in.S - m.t, &sd_horizon);
      if (expiry > 0.0) vasicek1d_rate_grid_span(m, expiry, &sd);
      if (int err = rate_fd_space_steps_check(met->Name, par[at.space_steps].Vname, M, span, sd))
        return err;
    }
    if (P == Product::ZBO)
      if (int err = rate_fd_expiry_steps_check(met->Name, par[at.time_steps].Vname, steps,
                                               in.T - m.t, in.S - m.t))
        return err;
    double kink = std::numeric_limits<double>::quiet_NaN();
    if (P == Product::ZBO) kink = vasicek1d_bond_kink(m, in.T, in.S, in.K);
    if (P == Product::SWAPTION) kink = vasicek1d_swap_kink(m, in.T, in.S, in.delta, in.X);
    return price_on<P>(Opt, m, in, steps, true,
                       vasicek1d_theta_maker(m, M, theta, in.S - m.t, kink), price);
  });
}

}  // namespace

PricingMethod Vasicek1D_STDi_FD_ZCBond =
    rate_method<explicit_scheme<Product::ZC_BOND>, RATE_OPT_ZC_BOND, kExplicitBond>(
        "FD_Explicit_Vasicek1d_ZCBond");
PricingMethod Vasicek1D_STDi_FD_ZBO =
    rate_method<explicit_scheme<Product::ZBO>, RATE_OPT_ZBO, kExplicitZbo>(
        "FD_Explicit_Vasicek1d_ZBO");
PricingMethod Vasicek1D_STDi_FD_CAPFLOOR =
    rate_method<explicit_scheme<Product::CAPFLOOR>, RATE_OPT_CAPFLOOR, kExplicitCapFloor>(
        "FD_Explicit_Vasicek1d_CapFloor");
PricingMethod Vasicek1D_STDi_FD_SWAPTION =
    rate_method<explicit_scheme<Product::SWAPTION>, RATE_OPT_SWAPTIONS, kExplicitSwaption>(
        "FD_Explicit_Vasicek1d_Swaption");
PricingMethod Vasicek1D_STDi_FD_GaussZCBond =
    rate_method<theta_scheme<Product::ZC_BOND>, RATE_OPT_ZC_BOND, kThetaBond>(
        "FD_Gauss_Vasicek1d_ZCBond");
PricingMethod Vasicek1D_STDi_FD_GaussZBO =
    rate_method<theta_scheme<Product::ZBO>, RATE_OPT_ZBO, kThetaBond>("FD_Gauss_Vasicek1d_ZBO");
PricingMethod Vasicek1D_STDi_FD_GaussCAPFLOOR =
    rate_method<theta_scheme<Product::CAPFLOOR>, RATE_OPT_CAPFLOOR, kThetaPeriod>(
        "FD_Gauss_Vasicek1d_CapFloor");
PricingMethod Vasicek1D_STDi_FD_GaussSWAPTION =
    rate_method<theta_scheme<Product::SWAPTION>, RATE_OPT_SWAPTIONS, kThetaPeriod>(
        "FD_Gauss_Vasicek1d_Swaption");
