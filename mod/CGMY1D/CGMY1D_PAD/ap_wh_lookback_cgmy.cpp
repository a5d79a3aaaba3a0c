// European lookback options under CGMY, continuously monitored, by the fast
// Wiener-Hopf lookback pricers with the tempered stable exponent: floating
// strike on the running extremum, fixed strike on the maximum (call) or
// minimum (put).
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/wiener_hopf/levy_exponents.h"
#include "common/math/wiener_hopf/lookback.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_specfun.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

enum FastWhParam { WH_SCALE = 0, WH_STEP = 1, NPAR };

// A slowly decaying downward tail (G well below 1) puts weight on the
// infimum far below the spot: the grid reaches 12 ln 2 on each side, and the
// spacing keeps the discretisation error of the extremum near 0.3 %.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 12.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.0005)});
static_assert(kParams.n == NPAR);
constexpr auto kWhScale = quorvel_param<double>(kParams, WH_SCALE, "Scale of logprice range");
constexpr auto kWhStep = quorvel_param<double>(kParams, WH_STEP, "Space Discretization Step");

constexpr char kHelp[] = "AP_FASTWH_cgmy_Lookback";

}  // namespace

int CALC_CGMY1D_PAD_AP_WH_Lookback(void *Opt, void *Mod, PricingMethod *met) {
  const Cgmy1dModelInputs m = cgmy1d_model_inputs(Mod);
  const JumpPadOption o = jump_pad_option(Opt);
  const double C = m.C, G = m.G, M = m.M, Y = m.Y;
  // Gamma(-Y) has a pole at Y = 1; the exponent needs 0 < Y < 2 and a
  // finite mean price (M > 1).
  if (Y == 1.0) return ALPHA_Y_EQUAL_TO_ONE;
  if (!(C > 0.0 && G > 0.0 && M > 1.0 && Y > 0.0 && Y < 2.0)) {
    Fprintf(0, "AP_FastWH_CGMY needs C > 0, G > 0, M > 1 and 0 < Y < 2\n");
    return COMPUTATION_FAILED;
  }
  const double scale = kWhScale(met->Par);
  const double h = kWhStep(met->Par);
  const double tau = o.maturity - m.t0;
  const double cg = C * kova_tgamma(-Y);
  const double mu =
      m.r - m.q +
      cg * (std::pow(G, Y) - std::pow(G + 1.0, Y) + std::pow(M, Y) - std::pow(M - 1.0, Y));
  const int call = (o.payoff == JUMP_PAD_FIXED_PUT || o.payoff == JUMP_PAD_FLOATING_PUT) ? 0 : 1;
  const WienerHopfInputs in{.levy = wh_cgmy_exponent(mu, G, M, Y, cg),
                            .grid = {.h = h, .scale = scale},
                            .payoff = call ? WhPayoff::Call : WhPayoff::Put,
                            .killing = m.r,
                            .spot = m.S,
                            .interest = m.r,
                            .dividend = m.q,
                            .maturity = tau,
                            .strike = o.strike};
  double price = 0, delta = 0;
  long status = 0;
  const int guarded = quorvel_guard([&]() {
    if (o.payoff == JUMP_PAD_FLOATING_CALL || o.payoff == JUMP_PAD_FLOATING_PUT)
      status = lookback_fls(in, o.running, &price, &delta);
    else
      status = lookback_fxs(in, o.running, &price, &delta);
    return 0;
  });
  if (guarded != 0) return guarded;
  if (status != 0) return static_cast<int>(status);
  if (const int err = quorvel_finite({price, delta})) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

static constexpr QuorvelAccepts CGMY1D_PAD_AP_WH_Lookback_accepts =
    quorvel_accepts({"LookBackCallFixedEuro", "LookBackPutFixedEuro", "LookBackCallFloatingEuro",
                     "LookBackPutFloatingEuro"});

PricingMethod CGMY1D_PAD_AP_WH_Lookback =
    quorvel_method("AP_FastWH_CGMY", kParams, CALC_CGMY1D_PAD_AP_WH_Lookback, quorvel_price_delta,
                   quorvel_chk_accepts<CGMY1D_PAD_AP_WH_Lookback_accepts>, CHK_split,
                   quorvel_method_init_help<kParams, kHelp>);
