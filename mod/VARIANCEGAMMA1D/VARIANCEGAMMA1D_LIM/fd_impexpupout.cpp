// European up-and-out calls and puts by explicit-implicit finite
// differences for the Variance Gamma integro-differential equation, on a
// grid whose first node above is the barrier; the rebate is imposed beyond.
#include <cmath>

#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_LIM/variancegamma1d_lim.h"

namespace {

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.001),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 400),
                  quorvel_enum_var("Explicit Part", &QuorvelEnumExpPart, VG_LIM_FD_DECENTERED)});

int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "FD_ImpExpupout_vg";
  return 0;
}

constexpr double kLogTwoThirds = -0.40546510810816444;
constexpr double kMaxLogRange = 30.0;

}  // namespace

int CALC_VARIANCEGAMMA1D_LIM_FD_ImpExpUpOut(void *Opt, void *Mod, PricingMethod *met) {
  const Vg1dLimInputs in = vg1d_lim_inputs(Opt, Mod);
  if (const int err = vg1d_lim_check_inputs(in)) return err;
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double &delta = met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  // Payoffs other than calls and puts are not priced here.
  if (!in.is_call() && !in.is_put()) return 0;
  // Already knocked out: the rebate now.
  if (in.S >= in.L) {
    price = in.R;
    delta = 0.0;
    return 0;
  }
  const double ell = std::log(in.L / in.S);
  const double step = vg1d_lim_fd_step(ell, met->Par[VG_LIM_FD_STEP].Vvalue.V_DOUBLE);
  const Vg1dDerived g = vg1d_derived(in.sigma, in.theta, in.kappa, in.r, in.d);
  const double m = g.omega + in.theta;
  const double v = in.sigma * in.sigma + in.theta * in.theta * in.kappa;
  const double bottom =
      std::fmax(-kMaxLogRange, m * in.T + kLogTwoThirds - 3.0 * std::sqrt(v * in.T));
  // At least two nodes past the spot, whatever the range estimate.
  const double n = std::fmax(std::ceil((ell - bottom) / step), std::round(ell / step) + 2.0);
  return vg1d_fd_price(
      0, in.theta, in.sigma, in.kappa, step, in.is_put() ? 2 : 1, 2, in.r, in.d, in.S, in.K(), in.R,
      ell - n * step, ell - step, n, in.T, met->Par[VG_LIM_FD_STEPS].Vvalue.V_INT,
      met->Par[VG_LIM_FD_EXPLICIT].Vvalue.V_INT == VG_LIM_FD_DECENTERED, &price, &delta);
}

int CHK_OPT_VARIANCEGAMMA1D_LIM_FD_ImpExpUpOut(Option *opt, Model *) {
  return vg1d_lim_up_out_euro(opt);
}

PricingMethod VARIANCEGAMMA1D_LIM_FD_ImpExpUpOut = quorvel_method(
    "FD_ImpExpUpOut", kParams, CALC_VARIANCEGAMMA1D_LIM_FD_ImpExpUpOut, quorvel_price_delta,
    CHK_OPT_VARIANCEGAMMA1D_LIM_FD_ImpExpUpOut, CHK_split, Init);
