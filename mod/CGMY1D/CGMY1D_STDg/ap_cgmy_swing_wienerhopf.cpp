// Put-type swing options under CGMY by Wiener-Hopf backward induction with
// the tempered stable exponent: a number of exercise rights, each opening a
// refracting period, over equally spaced exercise dates.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/wiener_hopf/levy_exponents.h"
#include "common/math/wiener_hopf/swing.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_specfun.h"
#include "mod/CGMY1D/CGMY1D_STDg/cgmy1d_stdg.h"
#include "opt/STDg/STDg.h"

namespace {

enum Param { WH_STEP = 0, WH_SCALE = 1, WH_STEPS = 2, NPAR };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.001),
                  quorvel_real_var("Scale parameter", QUORVEL_REALTYPE, 7.0),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 400)});
static_assert(kParams.n == NPAR);
constexpr auto kWhStep = quorvel_param<double>(kParams, WH_STEP, "Space Discretization Step");
constexpr auto kWhScale = quorvel_param<double>(kParams, WH_SCALE, "Scale parameter");
constexpr auto kWhSteps = quorvel_param<int>(kParams, WH_STEPS, "TimeStepNumber");

}  // namespace

int CALC_CGMY1D_STDg_AP_CGMY_SWING_WIENERHOPF(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Cgmy1dModelInputs m = cgmy1d_model_inputs(Mod);
  const double C = m.C, G = m.G, M = m.M, Y = m.Y;
  // Gamma(-Y) has a pole at Y = 1; the exponent needs 0 < Y < 2 and a
  // finite mean price (M > 1).
  if (Y == 1.0) return ALPHA_Y_EQUAL_TO_ONE;
  if (!(C > 0.0 && G > 0.0 && M > 1.0 && Y > 0.0 && Y < 2.0)) {
    Fprintf(0, "AP_CGMY_SWING_WIENERHOPF needs C > 0, G > 0, M > 1 and 0 < Y < 2\n");
    return COMPUTATION_FAILED;
  }
  const NumFunc_1 *payoff = kStdgPayoff(opt);
  const double K = kStdgPayoffStrike(payoff->Par);
  const double T = kStdgMaturity(opt) - m.t0;
  const int rights = kStdgNbOfPutExercise(opt);
  const double refraction = kStdgRefractingPeriod(opt);
  const double cg = C * kova_tgamma(-Y);
  const double mu =
      m.r - m.q +
      cg * (std::pow(G, Y) - std::pow(G + 1.0, Y) + std::pow(M, Y) - std::pow(M - 1.0, Y));
  // The put side, discounted at the interest rate, undamped. Deep in or
  // out of the money the grid does not reach the spot: the pricer refuses
  // it.
  const WienerHopfInputs wh{
      .levy = wh_cgmy_exponent(mu, G, M, Y, cg),
      .grid = {.steps = kWhSteps(met->Par), .h = kWhStep(met->Par), .scale = kWhScale(met->Par)},
      .payoff = WhPayoff::Put,
      .killing = m.r,
      .omega = 0.0,
      .spot = m.S,
      .interest = m.r,
      .dividend = m.q,
      .maturity = T,
      .strike = K};
  double price = 0, delta = 0;
  int status = 0;
  const int guarded = quorvel_guard([&]() {
    status = swing(wh, rights, refraction, &price, &delta);
    return 0;
  });
  if (guarded != 0) return guarded;
  if (status != 0) return status;
  if (const int err = quorvel_finite({price, delta})) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

// Energy options with the American flag set: the swing.
static constexpr QuorvelAccepts CGMY1D_STDg_AP_CGMY_SWING_WIENERHOPF_accepts =
    quorvel_accepts_exercise(STDG_EXERCISE, 1);

PricingMethod CGMY1D_STDg_AP_CGMY_SWING_WIENERHOPF = quorvel_method(
    "AP_CGMY_SWING_WIENERHOPF", kParams, CALC_CGMY1D_STDg_AP_CGMY_SWING_WIENERHOPF,
    quorvel_price_delta, quorvel_chk_accepts<CGMY1D_STDg_AP_CGMY_SWING_WIENERHOPF_accepts>,
    CHK_split, quorvel_method_init<kParams>);
