// European down-and-out calls and puts by explicit-implicit finite
// differences for the Variance Gamma integro-differential equation, on a
// grid whose first node below is the barrier; the rebate is imposed beyond.
#include <cmath>

#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_LIM/variancegamma1d_lim.h"

namespace {

constexpr QuorvelVarList kParams =
    // A step of 0.00025: the scheme is first order in it, and the barrier's
    // node makes the down-and-out put the most sensitive of the family
    // (+1.4% at 0.001, +0.6% here, 1 s).
    quorvel_list({quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.00025),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 400),
                  quorvel_enum_var("Explicit Part", &QuorvelEnumExpPart, VG_LIM_FD_DECENTERED)});

int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "FD_ImpExpdownout_vg";
  return 0;
}

constexpr double kLog2 = 0.6931471805599453;
constexpr double kMaxLogRange = 30.0;

}  // namespace

int CALC_VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut(void *Opt, void *Mod, PricingMethod *met) {
  const Vg1dLimInputs in = vg1d_lim_inputs(Opt, Mod);
  if (const int err = vg1d_lim_check_inputs(in)) return err;
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double &delta = met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  // Payoffs other than calls and puts are not priced here.
  if (!in.is_call() && !in.is_put()) return 0;
  // Already knocked out: the rebate now.
  if (in.S <= in.L) {
    price = in.R;
    delta = 0.0;
    return 0;
  }
  const double ell = std::log(in.L / in.S);
  const double step = vg1d_lim_fd_step(ell, met->Par[VG_LIM_FD_STEP].Vvalue.V_DOUBLE);
  const double v = in.sigma * in.sigma + in.theta * in.theta * in.kappa;
  const double top = std::fmin(kMaxLogRange, in.r * in.T + kLog2 + 3.0 * std::sqrt(v * in.T));
  // At least two nodes past the spot, whatever the range estimate.
  const double n = std::fmax(std::ceil((top - ell) / step), std::round(-ell / step) + 2.0);
  return vg1d_fd_price(
      0, in.theta, in.sigma, in.kappa, step, in.is_put() ? 2 : 1, 3, in.r, in.d, in.S, in.K(), in.R,
      ell + step, ell + n * step, n, in.T, met->Par[VG_LIM_FD_STEPS].Vvalue.V_INT,
      met->Par[VG_LIM_FD_EXPLICIT].Vvalue.V_INT == VG_LIM_FD_DECENTERED, &price, &delta);
}

int CHK_OPT_VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut(Option *opt, Model *) {
  return vg1d_lim_down_out_euro(opt);
}

PricingMethod VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut = quorvel_method(
    "FD_ImpExpDownOut", kParams, CALC_VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut, quorvel_price_delta,
    CHK_OPT_VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut, CHK_split, Init);
