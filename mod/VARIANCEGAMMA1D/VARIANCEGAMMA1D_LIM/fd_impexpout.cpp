// European down-and-out and up-and-out calls and puts by explicit-implicit
// finite differences for the Variance Gamma integro-differential equation,
// on a grid whose first node below (down) or above (up) is the barrier; the
// rebate is imposed beyond. One body serves both records, the barrier side
// a template flag.
#include <cmath>

#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_LIM/variancegamma1d_lim.h"

namespace {

// The space step is 0.001, and 0.00025 for the down-and-out: the scheme is
// first order in it, and the barrier's node makes the down-and-out put the
// most sensitive of the family (+1.4% at 0.001, +0.6% here, 1 s).
constexpr QuorvelVarList fd_params(double space_step) {
  return quorvel_list(
      {quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, space_step),
       quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 400),
       quorvel_enum_var("Explicit Part", &QuorvelEnumExpPart, VG_LIM_FD_DECENTERED)});
}
constexpr QuorvelVarList kDownParams = fd_params(0.00025);
constexpr QuorvelVarList kUpParams = fd_params(0.001);
// Both lists come from one generator: their labels are the same.
constexpr auto kSpaceStep =
    quorvel_param<double>(kUpParams, VG_LIM_FD_STEP, "Space Discretization Step");
constexpr auto kTimeSteps = quorvel_param<int>(kUpParams, VG_LIM_FD_STEPS, "TimeStepNumber");
constexpr auto kExplicitPart = quorvel_param<int>(kUpParams, VG_LIM_FD_EXPLICIT, "Explicit Part");

constexpr char kUpHelp[] = "FD_ImpExpupout_vg";
constexpr char kDownHelp[] = "FD_ImpExpdownout_vg";

constexpr double kLog2 = 0.6931471805599453;
constexpr double kLogTwoThirds = -0.40546510810816444;
constexpr double kMaxLogRange = 30.0;

template <bool Up>
int price_knock_out(void *Opt, void *Mod, PricingMethod *met) {
  const Vg1dLimInputs in = vg1d_lim_inputs(Opt, Mod);
  if (const int err = vg1d_lim_check_inputs(in)) return err;
  double &price = kResPrice(met->Res);
  double &delta = kResDelta(met->Res);
  // Payoffs other than calls and puts are not priced here.
  if (!in.is_call() && !in.is_put()) return 0;
  // Already knocked out: the rebate now.
  if (Up ? in.S >= in.L : in.S <= in.L) {
    price = in.R;
    delta = 0.0;
    return 0;
  }
  const double ell = std::log(in.L / in.S);
  const double step = vg1d_lim_fd_step(ell, kSpaceStep(met->Par));
  const double v = in.sigma * in.sigma + in.theta * in.theta * in.kappa;
  // The grid runs from the barrier's node away from it, at least two nodes
  // past the spot, whatever the range estimate.
  double n, lower, upper;
  if (Up) {
    const Vg1dDerived g = vg1d_derived(in.sigma, in.theta, in.kappa, in.r, in.d);
    const double m = g.omega + in.theta;
    const double bottom =
        std::fmax(-kMaxLogRange, m * in.T + kLogTwoThirds - 3.0 * std::sqrt(v * in.T));
    n = std::fmax(std::ceil((ell - bottom) / step), std::round(ell / step) + 2.0);
    lower = ell - n * step;
    upper = ell - step;
  } else {
    const double top = std::fmin(kMaxLogRange, in.r * in.T + kLog2 + 3.0 * std::sqrt(v * in.T));
    n = std::fmax(std::ceil((top - ell) / step), std::round(-ell / step) + 2.0);
    lower = ell + step;
    upper = ell + n * step;
  }
  const Vg1dFdGrid grid{.contract = {.american = false,
                                     .product = in.is_put() ? PideProduct::Put : PideProduct::Call,
                                     .barrier = Up ? PideBarrier::UpOut : PideBarrier::DownOut,
                                     .r = in.r,
                                     .divid = in.d,
                                     .S0 = in.S,
                                     .K = in.K(),
                                     .rebate = in.R,
                                     .Al = lower,
                                     .Ar = upper,
                                     .T = in.T,
                                     .M = kTimeSteps(met->Par)},
                        .dx = step,
                        .n = n,
                        .decentered = kExplicitPart(met->Par) == VG_LIM_FD_DECENTERED,
                        .method = met->Name,
                        .h0 = kSpaceStep(met->Par)};
  return vg1d_fd_price(in.theta, in.sigma, in.kappa, grid, &price, &delta);
}

template <bool Up>
int accepts(Option *opt, Model *) {
  return Up ? vg1d_lim_up_out_euro(opt) : vg1d_lim_down_out_euro(opt);
}

}  // namespace

PricingMethod VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut =
    quorvel_method("FD_ImpExpDownOut", kDownParams, price_knock_out<false>, quorvel_price_delta,
                   accepts<false>, CHK_split, quorvel_method_init_help<kDownParams, kDownHelp>);

PricingMethod VARIANCEGAMMA1D_LIM_FD_ImpExpUpOut =
    quorvel_method("FD_ImpExpUpOut", kUpParams, price_knock_out<true>, quorvel_price_delta,
                   accepts<true>, CHK_split, quorvel_method_init_help<kUpParams, kUpHelp>);
