// Timer call: paid max(S - K, 0) when the integrated variance reaches the
// budget B. The variance is simulated by exact steps in calendar time until
// its integral reaches B, and each path is valued by the Black-Scholes price
// conditional on the variance path up to that time.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

enum TimerResult { TI_PRICE = 0, TI_INF_PRICE = 1, TI_SUP_PRICE = 2 };

// Largest "TimeStepNumber".
constexpr long kMaxSteps = 1000000;

// A path that has not spent the budget after this many times "TimeStepNumber"
// steps is reported (its variance would have to stay near zero for that long).
constexpr long kTimerStepCap = 1000;

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 15000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0)});
static_assert(hes1d_vol_mc_list_fits(kParams));

constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Inf Price"), quorvel_result("Sup Price")});
constexpr auto kResultTiPrice = quorvel_param<double>(kResults, TI_PRICE, "Price");
constexpr auto kResultTiInfPrice = quorvel_param<double>(kResults, TI_INF_PRICE, "Inf Price");
constexpr auto kResultTiSupPrice = quorvel_param<double>(kResults, TI_SUP_PRICE, "Sup Price");

constexpr char kHelp[] = "mc_timer";

}  // namespace

int MCtimer(const Hes1dVolInputs &in, long N, int M, int generator, double *price,
            double *inf_price, double *sup_price) {
  const NumFunc_1 *payoff = in.payoff;
  const double S0 = in.S, B = in.budget, r = in.r, q = in.q, V0 = in.V0, kappa = in.kappa;
  const double theta = in.theta, sigma = in.sigma, rho = in.rho;
  const double K = kVolPayoffStrike(payoff->Par);
  if (int err = kova_rand_init(generator, M, N)) return err;
  // Calendar steps of a length that spends the budget in about M steps at
  // the larger of the current and the long-run variance.
  const double dt = B / (M * std::fmax(V0, theta));
  const double e = std::exp(-kappa * dt);
  const double c = sigma * sigma * (kappa == 0 ? dt : -std::expm1(-kappa * dt) / kappa) / 4;
  const double d = 4 * kappa * theta / (sigma * sigma);
  const long max_steps = kTimerStepCap * static_cast<long>(M);
  const double vol = std::sqrt((1 - rho * rho) * B);
  double sum = 0, sum2 = 0;
  for (long n = 0; n < N; n++) {
    // Exact variance steps; the integrated variance by the trapezoidal rule
    // and the exhaustion time and variance by linear interpolation inside
    // the step that spends the budget.
    double V = V0, I = 0, t = 0, tau = -1, V_tau = V0;
    for (long k = 0; k < max_steps; k++) {
      const double Vn = hes1d_exact_variance(c, d, V * e / c, generator);
      const double In = I + (V + Vn) * dt / 2;
      if (In >= B) {
        const double f = (B - I) / (In - I);
        tau = t + f * dt;
        V_tau = V + f * (Vn - V);
        break;
      }
      V = Vn;
      I = In;
      t += dt;
    }
    if (tau < 0) {
      Fprintf(0,
              "MC_Timer: the variance budget was not spent within %ld steps of %g years on a "
              "path\n",
              max_steps, dt);
      return COMPUTATION_FAILED;
    }
    // rho times the integral of sqrt(V) against the variance's Brownian
    // motion up to the exhaustion time, where the integrated variance is B.
    const double Y = rho / sigma * (V_tau - V0 - kappa * theta * tau + kappa * B);
    const double d1 = (std::log(S0 / K) + (r - q) * tau + Y + (0.5 - rho * rho) * B) / vol;
    const double d2 = d1 - vol;
    const double value = S0 * std::exp(-q * tau) * std::exp(Y - rho * rho * B / 2) * cdf_nor(d1) -
                         K * std::exp(-r * tau) * cdf_nor(d2);
    sum += value;
    sum2 += value * value;
  }
  const double mean = sum / N;
  const double var = std::fmax(sum2 / N - mean * mean, 0.0);
  const double half = 1.96 * std::sqrt(var / N);
  *price = mean;
  *inf_price = mean - half;
  *sup_price = mean + half;
  return 0;
}

int CALC_HES1D_VOL_MC_Timer(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dVolInputs in = hes1d_vol_inputs(Opt, Mod);
  long N = 0, M = 0;
  int generator = 0;
  if (int err = hes1d_vol_mc_params(met, "MC_Timer", kMaxSteps, N, M, generator)) return err;
  // The budget is spent in finite time when the variance reverts to a
  // positive level; the exact step divides by sigma and the conditional law
  // needs a positive variance (1 - rho^2) B.
  if (!(in.V0 >= 0) || !(in.kappa > 0) || !(in.theta > 0) || !(in.sigma > 0) || !(in.budget > 0) ||
      !(std::fabs(in.rho) < 1)) {
    Fprintf(0,
            "MC_Timer needs a positive budget, mean reversion, long-run variance and volatility "
            "of variance, a current variance of at least 0, and |rho| < 1\n");
    return UNTREATED_CASE;
  }
  double price = 0, inf_price = 0, sup_price = 0;
  const int status =
      MCtimer(in, N, static_cast<int>(M), generator, &price, &inf_price, &sup_price);
  if (status != 0) return status;
  if (int err = hes1d_vol_finite("MC_Timer", {price, inf_price, sup_price})) return err;
  kResultTiPrice(met->Res) = price;
  kResultTiInfPrice(met->Res) = inf_price;
  kResultTiSupPrice(met->Res) = sup_price;
  return 0;
}

static constexpr QuorvelAccepts HES1D_VOL_MC_Timer_accepts = quorvel_accepts({"Timer"});

PricingMethod HES1D_VOL_MC_Timer =
    quorvel_method("MC_Timer", kParams, CALC_HES1D_VOL_MC_Timer, kResults,
                   quorvel_chk_accepts<HES1D_VOL_MC_Timer_accepts>, CHK_mc,
                   quorvel_method_init_help<kParams, kHelp>);
