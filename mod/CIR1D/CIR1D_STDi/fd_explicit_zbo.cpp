// European or American option on a zero-coupon bond on the explicit lattice
// in sqrt(r): the payoff of the bond at the first level at or after the
// option maturity, rolled back with early exercise for the American options.
#include <algorithm>
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_fd_products.h"

namespace {

enum Param { STEPS = 0 };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 500)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_Cir1D_STDi_FD_ZBO(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const bool american = static_cast<const VAR *>(Opt)[STDI_EXERCISE].Vvalue.V_INT != 0;
  const long N = met->Par[STEPS].Vvalue.V_LONG;
  if (N < 1) return STEP_NUMBER_TOO_SMALL;
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&]() -> int {
    const double dt = (in.S - m.t) / N;
    const long kT = cir1d_level_at_or_after(in.T - m.t, dt);
    Cir1dLattice lat;
    if (int err = lat.build(m, dt, american ? kT + 3 : 3)) return err;
    StdiPayoff payoff(Opt, in.K);
    if (int err =
            cir1d_fd::bond_option(cir1d_fd::Explicit(lat), N, kT, american, payoff, m.r0, &price))
      return err;
    // Exercised today the option is worth the payoff of the bond's price
    // now, which the grid knows only up to its discretisation.
    if (american) price = std::max(price, payoff(m.bond(in.S - m.t, m.r0)));
    return quorvel_finite({price});
  });
}

int CHK_OPT_Cir1D_STDi_FD_ZBO(Option *opt, Model *) {
  for (const char *name : {"ZeroCouponCallBondEuro", "ZeroCouponCallBondAmer",
                           "ZeroCouponPutBondEuro", "ZeroCouponPutBondAmer"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod Cir1D_STDi_FD_ZBO =
    quorvel_method("FD_Explicit_Cir1d_ZBO", kParams, CALC_Cir1D_STDi_FD_ZBO, kResults,
                   CHK_OPT_Cir1D_STDi_FD_ZBO, CHK_ok, Init);
