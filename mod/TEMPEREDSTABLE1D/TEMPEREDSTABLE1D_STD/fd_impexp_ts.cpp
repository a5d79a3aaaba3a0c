// European and American calls and puts by explicit-implicit finite
// differences for the tempered stable integro-differential equation: the
// small jumps as a diffusion, taken implicitly, and the other jumps as an
// integral, taken explicitly.
#include <climits>
#include <cmath>

#include "common/defaults_once.h"
#include "common/error_msg.h"
#include "common/math/levy_pide/levy_measure.h"
#include "common/math/levy_pide/pide_family.h"
#include "common/math/levy_pide/pide_pricer.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

namespace {

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.001),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 400),
                  quorvel_enum_var("Explicit Part", &QuorvelEnumExpPart, TS_FD_DECENTERED)});
constexpr auto kTsFdStep = quorvel_param<double>(kParams, TS_FD_STEP, "Space Discretization Step");
constexpr auto kTsFdSteps = quorvel_param<int>(kParams, TS_FD_STEPS, "TimeStepNumber");
constexpr auto kTsFdExplicit = quorvel_param<int>(kParams, TS_FD_EXPLICIT, "Explicit Part");

constexpr char kHelp[] = "FD_ImpExp_ts";

constexpr double kLog2 = 0.6931471805599453;
constexpr double kLogThreeHalves = 0.40546510810816444;
// The grid never reaches beyond this log-price distance from the spot.
constexpr double kMaxLogRange = 30.0;

}  // namespace

int CALC_TEMPEREDSTABLE1D_STD_FD_ImpExp(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dInputs in = ts1d_inputs(Opt, Mod);
  if (const int err = ts1d_check_option(in)) return err;
  const Ts1dModelInputs &m = in.m;
  const double h = kTsFdStep(met->Par);
  if (!(h > 0.0) || !std::isfinite(h)) {
    Fprintf(2, "Space Discretization Step must be positive\n");
    return COMPUTATION_FAILED;
  }
  const int M = kTsFdSteps(met->Par);
  const bool decentered = kTsFdExplicit(met->Par) == TS_FD_DECENTERED;
  double *price = &kResPrice(met->Res);
  double *delta = &kResDelta(met->Res);
  return quorvel_guard([&]() {
    const TS_measure measure(m.alpha_plus, m.alpha_minus, m.lambda_plus, m.lambda_minus, m.c_plus,
                             m.c_minus, h);
    if (measure.status != 0) return measure.status;
    if (const int refused = pide_step_check(met->Name, measure, h, h, in.T)) return refused;
    // Mean and variance rates of the jump part size the grid.
    const double spread = 3.0 * std::sqrt(measure.var_rate * in.T);
    const double lo = std::fmax(-kMaxLogRange, measure.mean_rate * in.T - kLogThreeHalves - spread);
    const double hi = std::fmin(kMaxLogRange, m.r * in.T + kLog2 + spread);
    const double nl = std::ceil(-lo / h), nr = std::ceil(hi / h);
    // A grid of more nodes than an int holds is far beyond any memory budget.
    if (!(nl + nr < static_cast<double>(INT_MAX / 2)))
      return quorvel_check_budget(quorvel_bytes(LLONG_MAX, 8));
    int status = 0;
    // nl + nr steps of h, so that the grid step is the measure's step and
    // the spot is a node.
    const int n = static_cast<int>(nl + nr) + 1;
    const PideInputs pide{.american = in.american != 0,
                          .product = in.is_put() ? PideProduct::Put : PideProduct::Call,
                          .r = m.r,
                          .divid = m.d,
                          .S0 = m.S,
                          .K = in.K(),
                          .Al = -nl * h,
                          .Ar = nr * h,
                          .N = n,
                          .T = in.T,
                          .M = M};
    if (decentered)
      price2(measure, pide, *price, *delta, &status);
    else
      price2c(measure, pide, *price, *delta, &status);
    if (status != 0) return status;
    return quorvel_finite({*price, *delta});
  });
}

PricingMethod TEMPEREDSTABLE1D_STD_FD_ImpExp = quorvel_method(
    "FD_ImpExp", kParams, CALC_TEMPEREDSTABLE1D_STD_FD_ImpExp, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put>, CHK_split, jump_method_init_once_help<kParams, kHelp>);
