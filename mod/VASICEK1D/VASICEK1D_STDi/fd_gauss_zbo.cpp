// European or American option on a zero-coupon bond by the theta scheme on
// the rates [-2, 2]; early exercise is applied node by node during each
// solve. The nominal is not applied.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_fd.h"
#include "mod/rate_checks/rate_curve.h"

namespace {

// Prices four kinds of zero-coupon bond option, calls and puts with European or American exercise,
// through one shared driver. The time steps are converted first, then a maker of theta schemes is
// built with the payoff's kink, and the driver uses it to write the price. The positions here must
// match the order of the parameter list, since they index the method's Par array.
enum Param { SPACE_STEPS = 0, TIME_STEPS = 1, THETA = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 300),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 300),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_Vasicek1D_STDi_FD_GaussZBO(void *Opt, void *Mod, PricingMethod *met) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    int steps = 0;
    // Read through V_INT because this count is declared as an int parameter; the union member has
    // to follow the declaration.
    if (int err = rate_tree_steps(met->Par[TIME_STEPS].Vvalue.V_INT, &steps)) return err;
    // The time levels reach the bond maturity in.S, beyond the option's expiry in.T, because the
    // bond itself must be rolled back first. The kink is the rate at which the payoff with strike
    // in.K bends, and the grid puts a node there.
    if (int err = vasicek1d_fd_zbo_price(
            Opt, m, in, steps,
            vasicek1d_theta_maker(m, met->Par[SPACE_STEPS].Vvalue.V_INT,
                                  met->Par[THETA].Vvalue.V_DOUBLE, in.S - m.t,
                                  vasicek1d_bond_kink(m, in.T, in.S, in.K)),
            &price))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_Vasicek1D_STDi_FD_GaussZBO(Option *opt, Model *) {
  // The first matching name accepts the option with 0; falling out of the loop refuses it.
  for (const char *name : {"ZeroCouponCallBondEuro", "ZeroCouponCallBondAmer",
                           "ZeroCouponPutBondEuro", "ZeroCouponPutBondAmer"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod Vasicek1D_STDi_FD_GaussZBO =
    quorvel_method("FD_Gauss_Vasicek1d_ZBO", kParams, CALC_Vasicek1D_STDi_FD_GaussZBO, kResults,
                   CHK_OPT_Vasicek1D_STDi_FD_GaussZBO, CHK_ok, Init);
