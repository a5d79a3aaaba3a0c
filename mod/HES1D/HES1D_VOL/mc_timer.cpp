// Timer call: paid max(S - K, 0) when the integrated variance reaches the
// budget B. The variance is simulated in variance time u, where
// dV = kappa (theta/V - 1) du + sigma dW_u and dt = du/V, and each path is
// valued by the Black-Scholes price conditional on the variance path.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

enum TimerResult { TI_PRICE = 0, TI_INF_PRICE = 1, TI_SUP_PRICE = 2 };

// Largest "TimeStepNumber".
constexpr long kMaxSteps = 1000000;

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 15000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0)});

constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Inf Price"), quorvel_result("Sup Price")});

int HES1D_VOL_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "mc_timer";
  return 0;
}

}  // namespace

int MCtimer(NumFunc_1 *payoff, long N, int M, int generator, double *price, double *inf_price,
            double S0, double B, double r, double q, double V0, double kappa, double theta,
            double sigma, double rho, double *sup_price) {
  const double K = payoff->Par[VOL_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  if (int err = kova_rand_init(generator, M, N)) return err;
  const double h = B / M, sh = std::sqrt(h);
  // Terminal variance and exhaustion time of each path.
  std::vector<double> variance(N), exhaustion(N);
  for (long n = 0; n < N; n++) {
    double V = V0, tau = h / V0;
    for (int m = 1; m < M; m++) {
      V += kappa * (theta / V - 1) * h + sigma * sh * kova_rand_normal(generator);
      // Reflection keeps the variance positive, so that the clock dt = du/V
      // runs forward.
      V = std::fabs(V);
      tau += h / V;
    }
    variance[n] = V;
    exhaustion[n] = tau;
  }
  const double vol = std::sqrt((1 - rho * rho) * B);
  double sum = 0, sum2 = 0;
  for (long n = 0; n < N; n++) {
    const double tau = exhaustion[n];
    // rho times the integral of sqrt(V) against the variance's Brownian motion.
    const double Y = rho / sigma * (variance[n] - V0 - kappa * theta * tau + kappa * B);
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
  // The clock starts at h/V0, the drift divides by sigma and the conditional
  // law needs a positive variance (1 - rho^2) B.
  if (!(in.V0 > 0) || !(in.sigma > 0) || !(in.budget > 0) || !(std::fabs(in.rho) < 1)) {
    Fprintf(0,
            "MC_Timer needs a positive budget, current variance and volatility of variance, "
            "and |rho| < 1\n");
    return UNTREATED_CASE;
  }
  if (int err = quorvel_check_budget(quorvel_bytes(2LL * N, sizeof(double)))) return err;
  double price = 0, inf_price = 0, sup_price = 0;
  const int status =
      MCtimer(in.payoff, N, static_cast<int>(M), generator, &price, &inf_price, in.S, in.budget,
              in.r, in.q, in.V0, in.kappa, in.theta, in.sigma, in.rho, &sup_price);
  if (status != 0) return status;
  if (int err = hes1d_vol_finite("MC_Timer", {price, inf_price, sup_price})) return err;
  met->Res[TI_PRICE].Vvalue.V_DOUBLE = price;
  met->Res[TI_INF_PRICE].Vvalue.V_DOUBLE = inf_price;
  met->Res[TI_SUP_PRICE].Vvalue.V_DOUBLE = sup_price;
  return 0;
}

int CHK_OPT_HES1D_VOL_MC_Timer(Option *opt, Model *) { return hes1d_vol_option_is(opt, "Timer"); }

PricingMethod HES1D_VOL_MC_Timer =
    quorvel_method("MC_Timer", kParams, CALC_HES1D_VOL_MC_Timer, kResults,
                   CHK_OPT_HES1D_VOL_MC_Timer, CHK_mc, HES1D_VOL_Init);
