// The pricing record SABR1D_STD: its method table, its compatibility check
// and what both simulations share.
#include "mod/SABR1D/SABR1D_STD/sabr1d_std.h"

#include <cmath>
#include <cstring>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/size_limits.h"
#include "opt/STD/STD.h"

// Carries the model and option values to a Monte Carlo engine and brings back a price with
// confidence bounds. sabr_mc_price drives a run: sabr_inputs copies the parameters into a plain
// struct, the engine passed by the caller simulates, and sabr_write stores the outcome.
// sabr_refuse and sabr_mc_results hold the steps the engines share; the checks belong before the
// statistics, which divide by N - 1. The pricing record at the end joins the method table to the
// date check.
int SABR1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kSabr1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

SabrInputs sabr_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  SabrInputs in;
  in.K = kStdPayoffStrike(kStdPayoff(opt)->Par);
  // Not checked here: a zero or negative time passes through and is turned down by sabr_refuse.
  in.T = kStdMaturity(opt) - kSabr1dCurrentDate(mod);
  in.F0 = kSabr1dSpot(mod);
  in.sigma0 = kSabr1dSigma0(mod);
  in.beta = kSabr1dBeta(mod);
  in.alpha = kSabr1dAlpha(mod);
  in.rho = kSabr1dRho(mod);
  return in;
}

int sabr_refuse(const SabrInputs &in, long N, int M, int generator, const char *method,
                double work_per_step) {
  // Two paths at least for a confidence interval.
  if (int err = quorvel_mc_work_check(method, "N iterations", N, 2, "Time Steps", M, work_per_step))
    return err;
  if (generator < 0 || generator > 7) {
    Fprintf(0, "Unknown random generator %d\n", generator);
    return COMPUTATION_FAILED;
  }
  // A NaN spot or volatility would pass the "< 0.0" tests below, since comparisons with NaN are
  // false. Beta and alpha get no other check in this function.
  for (double v : {in.K, in.T, in.F0, in.sigma0, in.beta, in.alpha, in.rho}) {
    if (!std::isfinite(v)) {
      Fprintf(0, "The model and option values must be finite\n");
      return COMPUTATION_FAILED;
    }
  }
  if (!(in.T > 0.0)) {
    Fprintf(0, "The time to maturity must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (in.F0 < 0.0 || in.sigma0 < 0.0) {
    Fprintf(0, "\"Spot\" and \"Sigma0\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  if (!(std::fabs(in.rho) <= 1.0)) {
    Fprintf(0, "\"Rho\" must lie in [-1, 1]\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

SabrMcResults sabr_mc_results(const double *X, long N) {
  double sum = 0.0;
  for (long j = 0; j < N; j++) sum += X[j];
  const double mean = sum / N;
  double ss = 0.0;
  for (long j = 0; j < N; j++) ss += (X[j] - mean) * (X[j] - mean);
  // Dividing by N - 1 gives the unbiased sample variance, so N must be at least 2. Payoffs {1, 3}
  // give mean 2, ss 2, a standard error of 1 and the interval [0.04, 3.96].
  const double half = 1.96 * std::sqrt(ss / (N - 1)) / std::sqrt(static_cast<double>(N));
  return {mean, mean - half, mean + half};
}

void sabr_write(PricingMethod *met, const SabrMcResults &r) {
  kSabrResPrice(met->Res) = r.price;
  kSabrResInf(met->Res) = r.inf;
  kSabrResSup(met->Res) = r.sup;
}

int sabr_mc_price(void *Opt, void *Mod, PricingMethod *met, SabrMcEngine engine) {
  SabrMcResults r;
  // On failure the engine's code is passed on and r is not read, so sabr_write leaves the method's
  // results untouched.
  if (int err = engine(sabr_inputs(Opt, Mod), kSabrMcPaths(met->Par), kSabrMcSteps(met->Par),
                       kSabrMcGenerator(met->Par), &r))
    return err;
  sabr_write(met, r);
  return 0;
}

// Menu order.
PricingMethod *SABR1D_STD_methods[] = {&SABR1D_STD_MC_Oosterlee_Sabr,
                                       &SABR1D_STD_MC_TruncatedEuler_Sabr, nullptr};

DynamicTest *SABR1D_STD_tests[] = {nullptr};

Pricing SABR1D_STD_pricing = {"SABR1D_STD", SABR1D_STD_methods, SABR1D_STD_tests,
                              SABR1D_STD_ChkMix};
