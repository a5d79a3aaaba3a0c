// Zero-coupon bond by the theta-scheme in r; the nominal is not
// applied.
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_fd_products.h"

namespace {

// Each count names what it sets: space intervals of the rate grid, then
// time steps.
enum Param { SPACE_STEPS = 0, TIME_STEPS = 1, THETA = 2 };
// Space steps come first here, matching the enum; swapping two entries would exchange the counts
// without a type error, as both are int.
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

int CALC_Cir1D_STDi_FD_GaussZCBond(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  // Declared as an int parameter, so it is read from V_INT although N is a long.
  const long N = met->Par[TIME_STEPS].Vvalue.V_INT;
  const int M = met->Par[SPACE_STEPS].Vvalue.V_INT;
  const double Theta = met->Par[THETA].Vvalue.V_DOUBLE;
  if (N < 1 || M < 2) return STEP_NUMBER_TOO_SMALL;
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&]() -> int {
    Cir1dThetaGrid grid;
    // The top is adjusted so that r0 falls on a node: with r0 = 0.03, M = 300 and a span of 0.42,
    // r0 / h is 21.4, so h becomes 0.03 / 21 and the top about 0.4286.
    if (int err = grid.build(m, M, cir1d_grid_top(m, in.S - m.t, M), (in.S - m.t) / N, Theta, 2))
      return err;
    // The price is written directly into the result record, for a unit nominal.
    if (int err = cir1d_fd::zcbond(cir1d_fd::Theta(grid), N, m.r0, &price)) return err;
    return quorvel_finite({price});
  });
}

// Follows the strcmp convention: 0 accepts the option, and a nonzero value refuses it.
int CHK_OPT_Cir1D_STDi_FD_GaussZCBond(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponBond");
}

PricingMethod Cir1D_STDi_FD_GaussZCBond =
    quorvel_method("FD_Gauss_Cir1d_ZCBond", kParams, CALC_Cir1D_STDi_FD_GaussZCBond, kResults,
                   CHK_OPT_Cir1D_STDi_FD_GaussZCBond, CHK_ok, Init);
