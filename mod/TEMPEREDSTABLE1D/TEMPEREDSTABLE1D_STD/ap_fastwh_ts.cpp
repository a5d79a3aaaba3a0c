// American options by the fast Wiener-Hopf pricer of the tempered stable
// Levy exponent; one body serves both records, the payoff a template flag:
// - AP_FastWHAmer, American calls and puts;
// - AP_FastWHAmer_Digital, the American digital ("DigitAmer": the rebate
//   paid when the price first reaches the strike from below) as a
//   first-touch digital with an upper barrier at the strike.
#include <cmath>

#include "common/defaults_once.h"
#include "common/error_msg.h"
#include "common/math/wiener_hopf/grid_params.h"
#include "common/math/wiener_hopf/levy_exponents.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

namespace {

// American calls and puts: the step is first order in time with an error
// that grows with the drift the grid moves with (the compensator of skewed
// jumps, several units a year): 600 steps left a skewed put 6 % high, 12000
// keep it within 0.3 %; a spacing of 0.01 let the values ring from node to
// node there, and a reach of 2 ln 2 left the prices depending on how far
// the grid's power of two happened to extend it (a put 1.6 % low at a
// spacing of 0.0015).
constexpr QuorvelVarList kAmerParams = wh_grid_params(3.0, 0.002, 12000);
constexpr QuorvelVarList kDigitalParams = wh_grid_params(2.0, 0.001, 100);
// Both lists come from one generator: their labels are the same.
constexpr auto kScale = quorvel_param<double>(kAmerParams, TS_WH_SCALE, "Scale of logprice range");
constexpr auto kStep = quorvel_param<double>(kAmerParams, TS_WH_STEP, "Space Discretization Step");
constexpr auto kSteps = quorvel_param<int>(kAmerParams, TS_WH_STEPS, "TimeStepNumber");

template <bool Digital>
int price_fastwh(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dInputs in = ts1d_inputs(Opt, Mod);
  if (const int err = ts1d_check_option(in)) return err;
  if (const int err = ts1d_check_exponent(in.m)) return err;
  const Ts1dModelInputs &m = in.m;
  const Ts1dExponent e = ts1d_exponent(m);
  // The digital lives below its up barrier, as a call does.
  const bool call = Digital || in.is_call();
  const double mu = e.drift(m.r, m.d);
  // The put's damping stays near 1: the damped tables then span a smaller
  // range over the grid, which a drift of several units a year widens.
  const double omega = call ? e.damping_up() : std::fmin(e.damping_down(), 1.25);
  const double K = in.K();
  double *price = &kResPrice(met->Res);
  double *delta = &kResDelta(met->Res);
  const int status = quorvel_guard([&] {
    // The digital is an up barrier at the strike paying its amount at the
    // touch. A spot the grid does not reach is refused by the pricer.
    const WienerHopfInputs wh{
        .levy = wh_tempered_stable_exponent(mu, -m.lambda_plus, m.lambda_minus, m.alpha_plus,
                                            m.alpha_minus, e.g_plus, e.g_minus),
        .grid = {.steps = kSteps(met->Par), .h = kStep(met->Par), .scale = kScale(met->Par)},
        .payoff = Digital ? WhPayoff::TouchDigital
                  : call  ? WhPayoff::Call
                          : WhPayoff::Put,
        .side = WhBarrierSide::Up,
        .killing = e.killing(m.r, omega),
        .omega = omega,
        .spot = m.S,
        .interest = m.r,
        .dividend = m.d,
        .maturity = in.T,
        .strike = K,
        .barrier = K,
        .rebate = Digital ? in.rebate() : 0.0};
    return Digital ? fastwienerhopf(wh, price, delta) : fastwienerhopfamerican(wh, price, delta);
  });
  if (status != 0) return status;
  return quorvel_finite({*price, *delta});
}

template <bool Digital>
constexpr QuorvelAccepts accepts = Digital ? quorvel_accepts({"DigitAmer"}) : quorvel_call_put_amer;

}  // namespace

PricingMethod TEMPEREDSTABLE1D_STD_AP_fastwhamer = quorvel_method(
    "AP_FastWHAmer", kAmerParams, price_fastwh<false>, quorvel_price_delta,
    quorvel_chk_accepts<accepts<false>>, CHK_split, jump_method_init_once<kAmerParams>);

PricingMethod TEMPEREDSTABLE1D_STD_AP_fastwhamerdigital = quorvel_method(
    "AP_FastWHAmer_Digital", kDigitalParams, price_fastwh<true>, quorvel_price_delta,
    quorvel_chk_accepts<accepts<true>>, CHK_split, jump_method_init_once<kDigitalParams>);
