// European payer or receiver swaption by the theta-scheme in r: the
// coupon bond rolled back to the last whole period before the option
// maturity, a put (payer) or call (receiver) struck at 1 on it there; the
// option's own strike is left as it was.
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_fd_products.h"

namespace {

// Positions in met->Par; they must match the order of kParams, and each value is read below
// through the union member of its declared type (long, int, double).
enum Param { STEPS_PER_PERIOD = 0, SPACE_STEPS = 1, THETA = 2 };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber for Period", QUORVEL_COUNTTYPE, 30),
                  quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 300),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_Cir1D_STDi_FD_GaussSWAPTION(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const long P = met->Par[STEPS_PER_PERIOD].Vvalue.V_LONG;
  const int M = met->Par[SPACE_STEPS].Vvalue.V_INT;
  const double Theta = met->Par[THETA].Vvalue.V_DOUBLE;
  // At least two space intervals are needed for the grid to have a node between its two ends.
  if (P < 1 || M < 2) return STEP_NUMBER_TOO_SMALL;
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&]() -> int {
    long periods = 0, option_periods = 0, coupons = 0;
    if (int err = cir1d_whole_periods(in.S - m.t, in.delta, &periods)) return err;
    if (int err = cir1d_whole_periods(in.T - m.t, in.delta, &option_periods)) return err;
    // Periods from the first payment date T + delta to S, not the number of payments: T = 1, S = 3
    // and delta = 0.5 give 3, while payments fall at 1.5, 2, 2.5 and 3.
    if (int err = cir1d_whole_periods(in.S - (in.T + in.delta), in.delta, &coupons)) return err;
    // With P = 30, delta = 0.5, S - t = 3 and T - t = 1.1 there are L = 180 levels, and the option
    // level kT is 60, at time 1.0 rather than 1.1.
    const long L = P * periods, kT = P * option_periods;
    // Also catches a negative span, and keeps the division for dt away from zero.
    if (L < 1) {
      Fprintf(0, "The contract lasts less than one reset period\n");
      return COMPUTATION_FAILED;
    }
    // Dividing the true span by L puts the last level exactly on S. If S - t is not a whole number
    // of periods, the step is longer than delta / P: 3.2 over 180 steps is about 0.0178, not
    // 0.0167.
    const double dt = (in.S - m.t) / L;
    Cir1dThetaGrid grid;
    if (int err = grid.build(m, M, cir1d_grid_top(m, in.S - m.t, M), dt, Theta, 3)) return err;
    StdiPayoff payoff(Opt, 1.0);
    double value = 0.0;
    // The coupon passed is for one period on a unit nominal: X = 0.05 and delta = 0.5 give 0.025.
    // The nominal is applied to the result afterwards.
    if (int err = cir1d_fd::swaption(cir1d_fd::Theta(grid), L, kT, m.t, dt, in.T, in.delta, coupons,
                                     in.X * in.delta, payoff, m.r0, &value))
      return err;
    price = in.N * value;
    return quorvel_finite({price});
  });
}

int CHK_OPT_Cir1D_STDi_FD_GaussSWAPTION(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverSwaption") == 0
             ? 0
             : 1;
}

PricingMethod Cir1D_STDi_FD_GaussSWAPTION =
    quorvel_method("FD_Gauss_Cir1d_Swaption", kParams, CALC_Cir1D_STDi_FD_GaussSWAPTION, kResults,
                   CHK_OPT_Cir1D_STDi_FD_GaussSWAPTION, CHK_ok, Init);
