// European lookback options under Kou, continuously monitored, by the fast
// Wiener-Hopf lookback pricers: floating strike on the running extremum,
// fixed strike on the maximum (call) or minimum (put).
#include "common/compute_guard.h"
#include "common/defaults_once.h"
#include "common/math/wiener_hopf/levy_exponents.h"
#include "common/math/wiener_hopf/lookback.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"

namespace {

// Prices fixed and floating lookbacks through one calculation that turns the Kou parameters into a
// Levy exponent and bundles it with grid, rates and strike. The payoff then selects one of two
// Wiener-Hopf pricers, which runs inside quorvel_guard and reports through captured variables.
// Price and delta reach the result slots only when both the guard and the pricer return zero.
enum FastWhParam { WH_SCALE = 0, WH_STEP = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.001)});
constexpr auto kWhScale = quorvel_param<double>(kParams, WH_SCALE, "Scale of logprice range");
constexpr auto kWhStep = quorvel_param<double>(kParams, WH_STEP, "Space Discretization Step");

constexpr char kHelp[] = "AP_FASTWH_KOU_lookback";

int CALC_KOU1D_PAD_AP_WH_KOU_Lookback(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  const JumpPadOption o = jump_pad_option(Opt);
  const double scale = kWhScale(met->Par);
  const double h = kWhStep(met->Par);
  const double tau = o.maturity - m.t0;
  // Drift of the log-price: the jump compensator is taken off so that jumps leave the mean growth
  // at r - d. With r = 0.05, d = 0, sigma = 0.2, lambda = 1, p = 0.5, eta1 = 5 and eta2 = 4, zeta
  // is 0.625 + 0.4 - 1 = 0.025 and mu = 0.05 - 0.02 - 0.025 = 0.005.
  const double mu = m.r - m.d - m.sigma * m.sigma / 2 - m.lambda * kou1d_pad_zeta(m);
  const int call = (o.payoff == JUMP_PAD_FIXED_PUT || o.payoff == JUMP_PAD_FLOATING_PUT) ? 0 : 1;
  // Splits the jump intensity by direction: lambda = 3 with p = 0.4 gives 1.2 upward and 1.8
  // downward jumps a year.
  const double up = m.lambda * m.p, down = m.lambda * (1 - m.p);
  // The fixed strike is the payoff's "Strike".
  const WienerHopfInputs in{.levy = wh_kou_exponent(mu, m.sigma, m.eta1, m.eta2, up, down),
                            .grid = {.h = h, .scale = scale},
                            .payoff = call ? WhPayoff::Call : WhPayoff::Put,
                            .killing = m.r,
                            .spot = m.S,
                            .interest = m.r,
                            .dividend = m.d,
                            .maturity = tau,
                            .strike = o.strike};
  double price = 0, delta = 0;
  long status = 0;
  // The lambda returns 0 whatever the pricer says, so the pricer's own code travels separately in
  // status and the two are tested one after the other.
  const int guarded = quorvel_guard([&]() {
    if (o.payoff == JUMP_PAD_FLOATING_CALL || o.payoff == JUMP_PAD_FLOATING_PUT)
      status = lookback_fls(in, o.running, &price, &delta);
    else
      status = lookback_fxs(in, o.running, &price, &delta);
    return 0;
  });
  // A pricer that did not finish leaves status at its initial 0, so the guard's code has to be
  // tested as well.
  if (guarded != 0) return guarded;
  if (status != 0) return static_cast<int>(status);
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  // The slots are already filled at this point; the finite check only decides the return code.
  return quorvel_finite({price, delta});
}

static constexpr QuorvelAccepts KOU1D_PAD_AP_WH_KOU_Lookback_accepts =
    quorvel_accepts({"LookBackCallFixedEuro", "LookBackPutFixedEuro", "LookBackCallFloatingEuro",
                     "LookBackPutFloatingEuro"});

}  // namespace

PricingMethod KOU1D_PAD_AP_WH_KOU_Lookback =
    quorvel_method("AP_FastWH_Kou", kParams, CALC_KOU1D_PAD_AP_WH_KOU_Lookback, quorvel_price_delta,
                   quorvel_chk_accepts<KOU1D_PAD_AP_WH_KOU_Lookback_accepts>, CHK_split,
                   jump_method_init_once_help<kParams, kHelp>);
