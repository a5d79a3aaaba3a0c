// American calls and puts by the fast Wiener-Hopf pricer of the Kou Levy
// exponent.
#include <algorithm>
#include <cmath>

#include "common/defaults_once.h"
#include "common/error_msg.h"
#include "common/math/wiener_hopf/grid_params.h"
#include "common/math/wiener_hopf/levy_exponents.h"
#include "common/math/wiener_hopf/wh_reach.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"

namespace {

enum Param { LOGPRICE_SCALE = 0, SPACE_STEP = 1, TIME_STEPS = 2, NPAR };
constexpr QuorvelVarList kParams = wh_grid_params(2.0, 0.01, 600);
static_assert(kParams.n == NPAR);
constexpr auto kLogpriceScale =
    quorvel_param<double>(kParams, LOGPRICE_SCALE, "Scale of logprice range");
constexpr auto kSpaceStep = quorvel_param<double>(kParams, SPACE_STEP, "Space Discretization Step");
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEPS, "TimeStepNumber");

}  // namespace

// The log-price grid must hold the law of the log-price over the maturity
// (kou1d_wh_grid). The scale parameter is the least half-width asked for
// (and bounds the spot's distance to the strike); a longer maturity widens
// the grid. A wide grid takes a smaller damping; a put needs omega >
// kMinPutDamping (its premium grows like the share price), a call keeps its
// |omega| of at most 1. A grid that cannot hold the law under those bounds
// is refused: cut at the default reach, the put over 15 years priced 0.
constexpr double kMinPutDamping = 1.2;

int CALC_KOU1D_STD_AP_fastwhamer_kou(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dInputs in = kou1d_inputs(Opt, Mod);
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  const bool call = in.payoff->Compute == Call;
  const double K = in.K(), h = kSpaceStep(met->Par);
  const double L_asked = kLogpriceScale(met->Par);
  const KouWhGrid grid = kou1d_wh_grid(m, in.T, h, L_asked);
  const double reach = grid.reach, L = grid.L, cap = grid.cap;
  const double call_damping = m.eta2 > 1.0 ? 1.0 : m.eta2 / 2.0;
  if (call ? call_damping > cap : cap < kMinPutDamping) {
    Fprintf(0,
            "AP_FastWH_Kou: the log-price spreads over +-%g by the maturity, more "
            "than the damped grid of the method can hold; use a shorter maturity\n",
            reach);
    return COMPUTATION_FAILED;
  }
  const KouWienerHopfInputs w = kou1d_wh_inputs(m, !call, std::min(2.0, cap));
  // The grid is widened with the maturity, but on the side where the option
  // is out of the money the spot's reach from the strike stays the one
  // asked for: far out of the money the premium on the damped grid is no
  // price. Deep in the money the widened grid decides.
  if (const int off =
          wh_spot_reach(in.S, K, L_asked, call ? WhReachSide::Below : WhReachSide::Above))
    return off;
  const WienerHopfInputs wh{
      .levy = wh_kou_exponent(w.mu, in.sigma, in.eta1, in.eta2, w.plambda, w.qlambda),
      .grid = {.steps = kTimeSteps(met->Par), .h = h, .scale = L},
      .payoff = call ? WhPayoff::Call : WhPayoff::Put,
      .killing = w.rw,
      .omega = w.omega,
      .spot = in.S,
      .interest = in.r,
      .dividend = in.d,
      .maturity = in.T,
      .strike = K};
  double *price = &kResPrice(met->Res);
  double *delta = &kResDelta(met->Res);
  const int status = quorvel_guard([&] { return fastwienerhopfamerican(wh, price, delta); });
  if (status != 0) return status;
  return quorvel_finite({*price, *delta});
}

PricingMethod KOU1D_STD_AP_fastwhamer_kou = quorvel_method(
    "AP_FastWH_Kou", kParams, CALC_KOU1D_STD_AP_fastwhamer_kou, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_amer>, CHK_split, jump_method_init_once<kParams>);
