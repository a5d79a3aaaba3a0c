// American (first-touch) digital options by the fast Wiener-Hopf pricer of
// the Kou Levy exponent: an up-and-out contract whose barrier is the strike
// and whose rebate, paid at the touch, is the digital's amount.
#include <cmath>

#include "common/defaults_once.h"
#include "common/error_msg.h"
#include "common/math/wiener_hopf/grid_params.h"
#include "common/math/wiener_hopf/levy_exponents.h"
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

int CALC_KOU1D_STD_AP_fastwhamerdig_kou(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dInputs in = kou1d_inputs(Opt, Mod);
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  const KouWienerHopfInputs w = kou1d_wh_inputs(m, false);
  const double L = kLogpriceScale(met->Par), K = in.K();
  const double A = kStdPayoffRebate(in.payoff->Par);
  double *price = &kResPrice(met->Res);
  double *delta = &kResDelta(met->Res);
  // An up barrier at the strike paying the digital's amount at the touch.
  const WienerHopfInputs wh{
      .levy = wh_kou_exponent(w.mu, in.sigma, in.eta1, in.eta2, w.plambda, w.qlambda),
      .grid = {.steps = kTimeSteps(met->Par),
               .h = kSpaceStep(met->Par),
               .scale = L},
      .payoff = WhPayoff::TouchDigital,
      .side = WhBarrierSide::Up,
      .killing = w.rw,
      .omega = w.omega,
      .spot = in.S,
      .interest = in.r,
      .dividend = in.d,
      .maturity = in.T,
      .strike = K,
      .barrier = K,
      .rebate = A};
  const int status = quorvel_guard([&] { return fastwienerhopf(wh, price, delta); });
  if (status != 0) return status;
  return quorvel_finite({*price, *delta});
}

static constexpr QuorvelAccepts KOU1D_STD_AP_fastwhamerdig_kou_accepts =
    quorvel_accepts({"DigitAmer"});

PricingMethod KOU1D_STD_AP_fastwhamerdig_kou =
    quorvel_method("AP_FastWHDig_Kou", kParams, CALC_KOU1D_STD_AP_fastwhamerdig_kou,
                   quorvel_price_delta, quorvel_chk_accepts<KOU1D_STD_AP_fastwhamerdig_kou_accepts>,
                   CHK_split, jump_method_init_once<kParams>);
