// American options by fast Wiener-Hopf factorisation of the normal inverse
// Gaussian exponent: backward induction on a damped log-price grid centred
// on the strike. One body serves both records, the payoff a template flag:
// - AP_FastWH_Nig, American calls and puts, the exercise floor imposed at
//   each step;
// - AP_FastWHDig_Nig, the American digital that pays its rebate when the
//   price first reaches the strike from below (an up barrier at the
//   strike).
#include <cstring>

#include "common/compute_guard.h"
#include "common/math/wiener_hopf/grid_params.h"
#include "common/math/wiener_hopf/levy_exponents.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"

namespace {

enum Param { WH_SCALE = 0, WH_STEP = 1, WH_STEPS = 2, NPAR };
constexpr QuorvelVarList kParams = wh_grid_params(2.0, 0.01, 600);
static_assert(kParams.n == NPAR);
constexpr auto kScale = quorvel_param<double>(kParams, WH_SCALE, "Scale of logprice range");
constexpr auto kStep = quorvel_param<double>(kParams, WH_STEP, "Space Discretization Step");
constexpr auto kSteps = quorvel_param<int>(kParams, WH_STEPS, "TimeStepNumber");

template <bool Digital>
int price_fastwh(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dInputs in = nig1d_inputs(Opt, Mod);
  if (const int refused = nig1d_moment_check(in.m); refused != 0) return refused;
  // The digital lives below its up barrier, as a call does.
  const bool call = Digital || in.payoff->Compute == Call;
  const NigWhConstants c = nig1d_wh_constants(in.m, call);
  const double K = in.K();
  // The digital is an up barrier at the strike paying its amount at the
  // touch. A spot the grid does not reach is refused by the pricer.
  const WienerHopfInputs wh{
      .levy = wh_nig_exponent(c.mu, c.alpha, c.beta, c.delta),
      .grid = {.steps = kSteps(met->Par), .h = kStep(met->Par), .scale = kScale(met->Par)},
      .payoff = Digital ? WhPayoff::TouchDigital
                : call  ? WhPayoff::Call
                        : WhPayoff::Put,
      .side = WhBarrierSide::Up,
      .killing = c.r_xi,
      .omega = c.xi,
      .spot = in.m.S,
      .interest = in.m.r,
      .dividend = in.m.q,
      .maturity = in.T,
      .strike = K,
      .barrier = K,
      .rebate = Digital ? kStdPayoffRebate(in.payoff->Par) : 0.0};
  double p = 0.0, d = 0.0;
  const int status = quorvel_guard(
      [&] { return Digital ? fastwienerhopf(wh, &p, &d) : fastwienerhopfamerican(wh, &p, &d); });
  if (status != 0) return status;
  if (const int err = quorvel_finite({p, d})) return err;
  kResPrice(met->Res) = p;
  kResDelta(met->Res) = d;
  return 0;
}

template <bool Digital>
constexpr QuorvelAccepts accepts = Digital ? quorvel_accepts({"DigitAmer"}) : quorvel_call_put_amer;

}  // namespace

PricingMethod NIG1D_STD_AP_fastwhamer_nig =
    quorvel_method("AP_FastWH_Nig", kParams, price_fastwh<false>, quorvel_price_delta,
                   quorvel_chk_accepts<accepts<false>>, CHK_split, quorvel_method_init<kParams>);

PricingMethod NIG1D_STD_AP_fastwhamerdig_nig =
    quorvel_method("AP_FastWHDig_Nig", kParams, price_fastwh<true>, quorvel_price_delta,
                   quorvel_chk_accepts<accepts<true>>, CHK_split, quorvel_method_init<kParams>);
