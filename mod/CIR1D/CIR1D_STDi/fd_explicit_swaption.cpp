// European payer or receiver swaption on the explicit lattice in sqrt(r): the
// coupon bond rolled back to the last whole period before the option
// maturity, a put (payer) or call (receiver) struck at 1 on it there; the
// option's own strike is left as it was.
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_fd_products.h"

namespace {

enum Param { STEPS_PER_PERIOD = 0 };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 400)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_Cir1D_STDi_FD_SWAPTION(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const long P = met->Par[STEPS_PER_PERIOD].Vvalue.V_LONG;
  if (P < 1) return STEP_NUMBER_TOO_SMALL;
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&]() -> int {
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
    Cir1dLattice lat;
    if (int err = lat.build(m, dt, 3)) return err;
    StdiPayoff payoff(Opt, 1.0);
    double value = 0.0;
    if (int err = cir1d_fd::swaption(cir1d_fd::Explicit(lat), L, kT, m.t, dt, in.T, in.delta,
                                     coupons, in.X * in.delta, payoff, m.r0, &value))
      return err;
    price = in.N * value;
    return quorvel_finite({price});
  });
}

int CHK_OPT_Cir1D_STDi_FD_SWAPTION(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverSwaption") == 0
             ? 0
             : 1;
}

PricingMethod Cir1D_STDi_FD_SWAPTION =
    quorvel_method("FD_Explicit_Cir1d_SWAPTION", kParams, CALC_Cir1D_STDi_FD_SWAPTION, kResults,
                   CHK_OPT_Cir1D_STDi_FD_SWAPTION, CHK_ok, Init);
