// European knock-out calls and puts with the rebate paid at the touch, by
// the fast Wiener-Hopf pricer of the Kou Levy exponent.
#include <algorithm>
#include <cmath>

#include "common/defaults_once.h"
#include "common/error_msg.h"
#include "common/math/wiener_hopf/grid_params.h"
#include "common/math/wiener_hopf/levy_exponents.h"
#include "common/math/wiener_hopf/wh_reach.h"
#include "common/param_binder.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"

namespace {

enum Param { LOGPRICE_SCALE = 0, SPACE_STEP = 1, TIME_STEPS = 2, NPAR };
constexpr QuorvelVarList kParams = wh_grid_params(2.0, 0.001, 100);
static_assert(kParams.n == NPAR);
constexpr auto kLogpriceScale =
    quorvel_param<double>(kParams, LOGPRICE_SCALE, "Scale of logprice range");
constexpr auto kSpaceStep = quorvel_param<double>(kParams, SPACE_STEP, "Space Discretization Step");
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEPS, "TimeStepNumber");

}  // namespace

// The log-price grid holds the law of the log-price over the maturity
// (kou1d_wh_grid; the scale parameter is the least half-width, and bounds
// the spot's distance to the barrier). A wide grid takes a smaller positive
// damping; a down-and-out call needs more than kMinCallDamping (its payoff
// grows like the share price). A grid that cannot hold the law is refused:
// cut at the default reach, the down-and-out call over five years was 8.7%
// low.
constexpr double kMinCallDamping = 1.2;
constexpr double kMinDamping = 0.2;

int CALC_KOU1D_LIM_AP_fastwhdownout_kou(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dLimInputs in = kou1d_lim_inputs(Opt, Mod);
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  const int up = in.up;
  const double h = kSpaceStep(met->Par);
  const double L_asked = kLogpriceScale(met->Par);
  const KouWhGrid grid = kou1d_wh_grid(m, in.T, h, L_asked);
  const double reach = grid.reach, L = grid.L, cap = grid.cap;
  const double least = up == 0 ? (in.is_call() ? kMinCallDamping : kMinDamping)
                               : (m.eta2 > 1.0 ? 1.0 : m.eta2 / 2.0);
  if (cap < least) {
    Fprintf(0,
            "AP_FastWHBar_Kou: the log-price spreads over +-%g by the maturity, more than the "
            "damped grid of the method can hold; use a shorter maturity\n",
            reach);
    return COMPUTATION_FAILED;
  }
  const KouWienerHopfInputs w = kou1d_wh_inputs(m, up == 0, std::min(2.0, cap));
  double *price = &kResPrice(met->Res);
  double *delta = &kResDelta(met->Res);
  // The grid is widened with the maturity, but the spot's reach from the
  // barrier stays the one asked for. A spot beyond the barrier is knocked
  // out (the rebate).
  const bool beyond = up ? in.S >= in.H : in.S <= in.H;
  if (!beyond)
    if (const int off =
            wh_spot_reach(in.S, in.H, L_asked, up ? WhReachSide::Below : WhReachSide::Above))
      return off;
  const WienerHopfInputs wh{
      .levy = wh_kou_exponent(w.mu, in.sigma, in.eta1, in.eta2, w.plambda, w.qlambda),
      .grid = {.steps = kTimeSteps(met->Par), .h = h, .scale = L},
      .payoff = in.is_call() ? WhPayoff::Call : WhPayoff::Put,
      .side = up ? WhBarrierSide::Up : WhBarrierSide::Down,
      .killing = w.rw,
      .omega = w.omega,
      .spot = in.S,
      .interest = in.r,
      .dividend = in.d,
      .maturity = in.T,
      .strike = in.K(),
      .barrier = in.H,
      .rebate = in.Rb};
  const int status = quorvel_guard([&] { return fastwienerhopf(wh, price, delta); });
  if (status != 0) return status;
  return quorvel_finite({*price, *delta});
}

int CHK_OPT_KOU1D_LIM_AP_fastwhdownout_kou(Option *opt, Model *) {
  return kou1d_lim_knock_out_euro(opt);
}

PricingMethod KOU1D_LIM_AP_fastwhdownout_kou = quorvel_method(
    "AP_FastWHBar_Kou", kParams, CALC_KOU1D_LIM_AP_fastwhdownout_kou, quorvel_price_delta,
    CHK_OPT_KOU1D_LIM_AP_fastwhdownout_kou, CHK_split, jump_method_init_once<kParams>);
