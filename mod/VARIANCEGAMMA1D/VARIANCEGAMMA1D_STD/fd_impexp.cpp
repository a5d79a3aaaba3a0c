// European and American calls and puts by explicit-implicit finite
// differences for the Variance Gamma integro-differential equation: the
// small jumps as a diffusion, taken implicitly, and the other jumps as an
// integral, taken explicitly.
#include <cmath>

#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"
#include "common/method_accepts.h"

namespace {

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.001),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 400),
                  quorvel_enum_var("Explicit Part", &QuorvelEnumExpPart, VG_FD_DECENTERED)});
constexpr auto kVgFdStep = quorvel_param<double>(kParams, VG_FD_STEP, "Space Discretization Step");
constexpr auto kVgFdSteps = quorvel_param<int>(kParams, VG_FD_STEPS, "TimeStepNumber");
constexpr auto kVgFdExplicit = quorvel_param<int>(kParams, VG_FD_EXPLICIT, "Explicit Part");

constexpr char kHelp[] = "FD_ImpExp_vg";

constexpr double kLog2 = 0.6931471805599453;
constexpr double kLogTwoThirds = -0.40546510810816444;
// The grid never reaches beyond this log-price distance from the spot.
constexpr double kMaxLogRange = 30.0;

}  // namespace

int CALC_VARIANCEGAMMA1D_STD_FD_ImpExp(void *Opt, void *Mod, PricingMethod *met) {
  const Vg1dInputs in = vg1d_inputs(Opt, Mod);
  if (const int err = vg1d_check_inputs(in)) return err;
  const double h = kVgFdStep(met->Par);
  // Mean and variance rates of the log-return: omega + theta and
  // sigma^2 + theta^2 kappa.
  const Vg1dDerived g = vg1d_derived(in.sigma, in.theta, in.kappa, in.r, in.d);
  const double m = g.omega + in.theta;
  const double v = in.sigma * in.sigma + in.theta * in.theta * in.kappa;
  const double spread = 3.0 * std::sqrt(v * in.T);
  const double xlo = std::fmax(-kMaxLogRange, m * in.T + kLogTwoThirds - spread);
  const double xhi = std::fmin(kMaxLogRange, in.r * in.T + kLog2 + spread);
  const double nlo = std::ceil(-xlo / h), nhi = std::ceil(xhi / h);
  // nlo + nhi steps of h, so that the grid step is the measure's step and
  // the spot is a node.
  const Vg1dFdGrid grid{.contract = {.american = in.american != 0,
                                     .product = in.is_put() ? PideProduct::Put : PideProduct::Call,
                                     .barrier = PideBarrier::None,
                                     .r = in.r,
                                     .divid = in.d,
                                     .S0 = in.S,
                                     .K = in.K(),
                                     .rebate = 0.0,
                                     .Al = -nlo * h,
                                     .Ar = nhi * h,
                                     .T = in.T,
                                     .M = kVgFdSteps(met->Par)},
                        .dx = h,
                        .n = nlo + nhi + 1.0,
                        .decentered = kVgFdExplicit(met->Par) == VG_FD_DECENTERED,
                        .method = met->Name,
                        .h0 = h};
  return vg1d_fd_price(in.theta, in.sigma, in.kappa, grid, &kResPrice(met->Res),
                       &kResDelta(met->Res));
}

PricingMethod VARIANCEGAMMA1D_STD_FD_ImpExp = quorvel_method(
    "FD_ImpExp", kParams, CALC_VARIANCEGAMMA1D_STD_FD_ImpExp, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put>, CHK_split, quorvel_method_init_help<kParams, kHelp>);
