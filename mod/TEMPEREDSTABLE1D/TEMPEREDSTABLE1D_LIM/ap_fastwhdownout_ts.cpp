// European knock-out calls and puts with one barrier, below or above the
// spot, by fast Wiener-Hopf factorisation of the tempered stable exponent;
// the rebate is paid at the touch.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/grid_params.h"
#include "common/math/wiener_hopf/levy_exponents.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_LIM/temperedstable1d_lim.h"

namespace {

// A spacing of 0.001 and 100 steps left the up-and-out call (barrier 120)
// at 0.683 against 0.664 (the same pricer refined, the Wiener-Hopf Monte
// Carlo at 400000 paths); 0.0005 and 400 steps give 0.668.
enum Param { LOGPRICE_SCALE = 0, SPACE_STEP = 1, TIME_STEPS = 2, NPAR };
constexpr QuorvelVarList kParams = wh_grid_params(2.0, 0.0005, 400);
static_assert(kParams.n == NPAR);
constexpr auto kLogpriceScale =
    quorvel_param<double>(kParams, LOGPRICE_SCALE, "Scale of logprice range");
constexpr auto kSpaceStep = quorvel_param<double>(kParams, SPACE_STEP, "Space Discretization Step");
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEPS, "TimeStepNumber");

}  // namespace

int CALC_TEMPEREDSTABLE1D_LIM_AP_fastwhdownout(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dLimInputs in = ts1d_lim_inputs(Opt, Mod);
  if (const int err = ts1d_lim_check_inputs(in)) return err;
  const Ts1dModelInputs &m = in.m;
  const Ts1dExponent e = ts1d_exponent(m);
  const int up = in.up != 0 ? 1 : 0;
  const double omega = up ? e.damping_up() : e.damping_down();
  double *price = &kResPrice(met->Res);
  double *delta = &kResDelta(met->Res);
  // A spot on the far side of the barrier is knocked out (the rebate); on
  // the live side the pricer refuses a spot its grid does not reach.
  const int status = quorvel_guard([&] {
    const WienerHopfInputs wh{
        .levy = wh_tempered_stable_exponent(e.drift(m.r, m.d), -m.lambda_plus, m.lambda_minus,
                                            m.alpha_plus, m.alpha_minus, e.g_plus, e.g_minus),
        .grid = {.steps = kTimeSteps(met->Par),
                 .h = kSpaceStep(met->Par),
                 .scale = kLogpriceScale(met->Par)},
        .payoff = in.is_call() ? WhPayoff::Call : WhPayoff::Put,
        .side = up ? WhBarrierSide::Up : WhBarrierSide::Down,
        .killing = e.killing(m.r, omega),
        .omega = omega,
        .spot = m.S,
        .interest = m.r,
        .dividend = m.d,
        .maturity = in.T,
        .strike = in.K(),
        .barrier = in.L,
        .rebate = in.R};
    return fastwienerhopf(wh, price, delta);
  });
  if (status != 0) return status;
  return quorvel_finite({*price, *delta});
}

int CHK_OPT_TEMPEREDSTABLE1D_LIM_AP_fastwhdownout(Option *opt, Model *) {
  return ts1d_lim_knock_out_euro(opt);
}

PricingMethod TEMPEREDSTABLE1D_LIM_AP_fastwhdownout = quorvel_method(
    "AP_FastWH_ts", kParams, CALC_TEMPEREDSTABLE1D_LIM_AP_fastwhdownout, quorvel_price_delta,
    CHK_OPT_TEMPEREDSTABLE1D_LIM_AP_fastwhdownout, CHK_split, quorvel_method_init<kParams>);
