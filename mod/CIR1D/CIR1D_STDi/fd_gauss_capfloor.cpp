// Cap or floor by the theta-scheme in r: each caplet (floorlet) is
// (1 + R delta) puts (calls) struck at 1 / (1 + R delta) on the bond paying
// at its payment date; the option's own strike is left as it was.
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_fd_products.h"

namespace {

enum Param { STEPS_PER_PERIOD = 0, SPACE_STEPS = 1, THETA = 2 };
// 1000 space steps price the default cap to 1e-6 of the sum of its
// caplets in closed form (300 left it 0.7 % high).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber for Period", QUORVEL_COUNTTYPE, 30),
                  quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 1000),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "fd_gauss_cir1d_capfloor";
  return 0;
}

}  // namespace

int CALC_Cir1D_STDi_FD_GaussCAPFLOOR(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const long P = met->Par[STEPS_PER_PERIOD].Vvalue.V_LONG;
  const int M = met->Par[SPACE_STEPS].Vvalue.V_INT;
  const double Theta = met->Par[THETA].Vvalue.V_DOUBLE;
  if (P < 1 || M < 2) return STEP_NUMBER_TOO_SMALL;
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&]() -> int {
    price = 0.0;
    long periods = 0, caplets = 0;
    if (int err = cir1d_whole_periods(in.S - m.t, in.delta, &periods)) return err;
    if (int err = cir1d_whole_periods(in.S - in.F, in.delta, &caplets)) return err;
    const long L = P * periods;
    if (L < 1 || caplets < 1) return 0;
    Cir1dThetaGrid grid;
    if (int err = grid.build(m, M, cir1d_grid_top(m, in.S - m.t, M), (in.S - m.t) / L, Theta, 3))
      return err;
    const double factor = 1.0 + in.X * in.delta;
    StdiPayoff payoff(Opt, 1.0 / factor);
    double sum = 0.0;
    if (int err =
            cir1d_fd::capfloor(cir1d_fd::Theta(grid), P, L, caplets, factor, payoff, m.r0, &sum))
      return err;
    price = in.N * sum;
    return quorvel_finite({price});
  });
}

int CHK_OPT_Cir1D_STDi_FD_GaussCAPFLOOR(Option *opt, Model *) {
  return std::strcmp(opt->Name, "Cap") == 0 || std::strcmp(opt->Name, "Floor") == 0 ? 0 : 1;
}

PricingMethod Cir1D_STDi_FD_GaussCAPFLOOR =
    quorvel_method("FD_Gauss_Cir1d_CapFloor", kParams, CALC_Cir1D_STDi_FD_GaussCAPFLOOR, kResults,
                   CHK_OPT_Cir1D_STDi_FD_GaussCAPFLOOR, CHK_ok, Init);
