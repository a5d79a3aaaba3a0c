// Value at risk and conditional tail expectation of a holding of the
// underlying under CGMY over the option's horizon, from the distribution of
// the log-return placed on a uniform grid by FFT. The log-return drift is
// the model's "Trend"; no interest or dividend rate enters.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/fourier/var_fft.h"
#include "common/math/wiener_hopf/levy_exponents.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_specfun.h"
#include "mod/CGMY1D/CGMY1D_STDr/cgmy1d_stdr.h"
#include "opt/STDr/STDr.h"

namespace {

enum Param { WH_SCALE = 0, WH_STEP = 1, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 12.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.0001)});
static_assert(kParams.n == NPAR);
constexpr auto kWhScale = quorvel_param<double>(kParams, WH_SCALE, "Scale of logprice range");
constexpr auto kWhStep = quorvel_param<double>(kParams, WH_STEP, "Space Discretization Step");

enum Result { VAR_VALUE = 0, VAR_TAIL = 1, VAR_NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Value At Risk"), quorvel_result("Conditional Tail Expectation")});
constexpr auto kResultVarValue = quorvel_param<double>(kResults, VAR_VALUE, "Value At Risk");
constexpr auto kResultVarTail =
    quorvel_param<double>(kResults, VAR_TAIL, "Conditional Tail Expectation");
static_assert(kResults.n == VAR_NRES);

constexpr char kHelp[] = "AP_CGMY_VAR";

}  // namespace

int CALC_CGMY1D_STDr_AP_VAR_FFT(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const Cgmy1dModelInputs m = cgmy1d_model_inputs(Mod);
  const double C = m.C, G = m.G, M = m.M, Y = m.Y;
  // Gamma(-Y) has a pole at Y = 1; the exponent needs 0 < Y < 2.
  if (Y == 1.0) return ALPHA_Y_EQUAL_TO_ONE;
  if (!(C > 0.0 && G > 0.0 && M > 0.0 && Y > 0.0 && Y < 2.0)) {
    Fprintf(0, "AP_VAR_FFT needs C > 0, G > 0, M > 0 and 0 < Y < 2\n");
    return COMPUTATION_FAILED;
  }
  const double trend = kCgmy1dTrend(mod);
  const double T = kStdrMaturity(opt) - m.t0;
  const double alpha = kStdrAlpha(opt);
  const double K = kStdrPayoffStrike(kStdrPayoff(opt)->Par);
  if (!(alpha > 0.0 && alpha < 1.0)) {
    Fprintf(0, "AP_VAR_FFT needs a level Alpha strictly between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  const double cg = C * kova_tgamma(-Y);
  const WienerHopfInputs in{.levy = wh_cgmy_exponent(trend, G, M, Y, cg),
                            .grid = {.h = kWhStep(met->Par), .scale = kWhScale(met->Par)},
                            .spot = m.S,
                            .maturity = T,
                            .strike = K};
  // The grid resolves the law of the log-return over the horizon: a step
  // that places the quantile to a hundredth of its standard deviation, a
  // window reaching eight of them beyond the drift.
  if (const double most = var_fft_largest_step(in); !(in.grid.h <= most)) {
    char rule[160];
    std::snprintf(rule, sizeof rule,
                  "it takes a value above 0 up to %g (a hundredth of the standard deviation %g "
                  "of the log-return over the horizon)",
                  most, var_fft_log_return_sd(in));
    return quorvel_refuse_param(met->Name, met->Par[WH_STEP].Vname, in.grid.h, rule);
  }
  if (const double least = var_fft_smallest_scale(in); !(in.grid.scale >= least)) {
    char rule[200];
    std::snprintf(rule, sizeof rule,
                  "it takes %g or more (the window, scale times ln 4 either side, reaches eight "
                  "standard deviations %g of the log-return beyond its drift)",
                  least, var_fft_log_return_sd(in));
    return quorvel_refuse_param(met->Name, met->Par[WH_SCALE].Vname, in.grid.scale, rule);
  }
  double value = 0, tail = 0;
  long status = 0;
  const int guarded = quorvel_guard([&]() {
    status = var_fft(in, alpha, &value, &tail);
    return 0;
  });
  if (guarded != 0) return guarded;
  if (status != 0) return static_cast<int>(status);
  if (const int err = quorvel_finite({value, tail})) return err;
  kResultVarValue(met->Res) = value;
  kResultVarTail(met->Res) = tail;
  return 0;
}

static constexpr QuorvelAccepts CGMY1D_STDr_AP_VAR_FFT_accepts = quorvel_accepts({"VaRisk"});

PricingMethod CGMY1D_STDr_AP_VAR_FFT =
    quorvel_method("AP_VAR_FFT", kParams, CALC_CGMY1D_STDr_AP_VAR_FFT, kResults,
                   quorvel_chk_accepts<CGMY1D_STDr_AP_VAR_FFT_accepts>, CHK_split,
                   quorvel_method_init_help<kParams, kHelp>);
