// Payer (put) or receiver (call) swaption by the theta scheme on the rates
// [-2, 2]: as the explicit method, the coupons added at the interior nodes.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_fd.h"
#include "mod/rate_checks/rate_curve.h"

namespace {

// Prices payer and receiver swaptions by giving the shared swaption driver a maker of theta
// schemes. The step count is converted first, then the maker is built from the space steps, theta
// and the payoff's kink, and the driver writes the price in place. The positions here index both
// the parameter list and the method's Par array, so the two orders must agree.
enum Param { STEPS = 0, SPACE_STEPS = 1, THETA = 2 };

// The default theta of 0.5 is the Crank-Nicolson weighting.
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

int CALC_Vasicek1D_STDi_FD_GaussSWAPTION(void *Opt, void *Mod, PricingMethod *met) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    // Gives the result a defined value if an error returns early.
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    // The flag true tells the driver that this is the theta scheme, whose coupons go to interior
    // nodes only. The horizon in.S - m.t runs to the end of the swap, not just to the option's
    // expiry in.T.
    if (int err = vasicek1d_fd_swaption_price(
            Opt, m, in, steps, true,
            vasicek1d_theta_maker(m, met->Par[SPACE_STEPS].Vvalue.V_INT,
                                  met->Par[THETA].Vvalue.V_DOUBLE, in.S - m.t,
                                  vasicek1d_swap_kink(m, in.T, in.S, in.delta, in.X)),
            &price))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_Vasicek1D_STDi_FD_GaussSWAPTION(Option *opt, Model *) {
  // One method serves both swaption names; 0 accepts and 1 refuses.
  return std::strcmp(opt->Name, "PayerSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverSwaption") == 0
             ? 0
             : 1;
}

PricingMethod Vasicek1D_STDi_FD_GaussSWAPTION =
    quorvel_method("FD_Gauss_Vasicek1d_Swaption", kParams, CALC_Vasicek1D_STDi_FD_GaussSWAPTION,
                   kResults, CHK_OPT_Vasicek1D_STDi_FD_GaussSWAPTION, CHK_ok, Init);
