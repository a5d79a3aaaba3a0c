// Floating-strike Asian option, continuous average, by plain Monte Carlo on
// the paths of a time-integration scheme.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_PAD/pad_mc.h"

namespace {

// Simulates the rest of the averaging window and blends each simulated average with the one
// already observed. The spot at maturity is rebuilt from the same Brownian path as the average, so
// the two stay correctly correlated in the payoff. Payoffs and pathwise derivatives are summed
// undiscounted in one loop, then discounted together and turned into means and errors. These
// positions must follow the order of the parameter list, since the accessors read by position.
enum FloatParam {
  FL_STEPS = 0,
  FL_GENERATOR = 1,
  FL_ITERATIONS = 2,
  FL_SCHEME = 3,
  FL_CONFIDENCE = 4
};

// 50000 paths put the standard error of the default put below 1% of its
// price (1.3% with 20000).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("Integral Scheme:", &QuorvelEnumIntegralScheme, PAD_TRAPEZOIDAL),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
constexpr auto kFlSteps = quorvel_param<int>(kParams, FL_STEPS, "TimeStepNumber");
constexpr auto kFlGenerator = quorvel_param<int>(kParams, FL_GENERATOR, "RandomGenerator");
constexpr auto kFlIterations = quorvel_param<long>(kParams, FL_ITERATIONS, "N iterations");
constexpr auto kFlScheme = quorvel_param<int>(kParams, FL_SCHEME, "Integral Scheme:");
constexpr auto kFlConfidence = quorvel_param<double>(kParams, FL_CONFIDENCE, "Confidence Value");

}  // namespace

int CALC_BS1D_PAD_MC_FloatingAsian_Standard(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  if (bs1d_pad_window_started(in) != 0) return 1;  // reason printed by the callee
  const long n = kFlSteps(met->Par);
  const int gen = kFlGenerator(met->Par);
  const long N = kFlIterations(met->Par);
  const int scheme = kFlScheme(met->Par);
  const double confidence = kFlConfidence(met->Par);
  // A nonzero status from this start-up step ends the calculation before any path is drawn.
  const int status = bs1d_pad_asian_mc_start(N, confidence, scheme, n, gen);
  if (status != 0) return status;

  // g is the share of the averaging window already elapsed: a window from 0 to 1 seen at t = 0.25
  // gives g = 0.25. At the start of the window g is 0 and the running average carries no weight.
  const double T0 = in.starting_date(), g = (in.t - T0) / (in.T - T0);
  const double A = in.running(), S = in.S, tau = in.tau, sigma = in.sigma;
  const double drift = (in.b - sigma * sigma / 2) * tau;
  const PadAsianScheme sch{scheme, n, S, 0.0, sigma, in.b, tau};
  PadMcSums sums;
  for (long i = 0; i < N; i++) {
    const PadAsianPath p = bs1d_pad_asian_path(sch, gen);
    // The spot at maturity, at the end of the simulated Brownian path.
    const double ST = S * std::exp(sigma * p.Wn + drift);
    // With g = 0.25, a running average of 100 and a simulated one of 104, the full average is 25 +
    // 78 = 103.
    const double Abar = g * A + (1 - g) * p.A;
    const double X = in.payoff->Compute(in.payoff->Par, ST, Abar);
    // ST and p.A are taken as proportional to S, while the observed part g * A is a constant and
    // drops out. With S = 100, ST = 110, g = 0.25 and p.A = 104 the derivative is (110 - 78) / 100
    // = 0.32.
    const double Y = X > 0 ? (ST - (1 - g) * p.A) / S : 0;
    sums.add(X, Y);
  }
  const double D = std::exp(-in.r * tau);
  const PadMcEstimate X = bs1d_pad_mc_estimate(sums.x, sums.x2, N, D);
  const PadMcEstimate Y = bs1d_pad_mc_estimate(sums.y, sums.y2, N, D);
  // Y is summed with the call's sign, so the put's delta is its negative; the error needs no sign.
  const double delta = in.floating_put() ? -Y.mean : Y.mean;
  bs1d_pad_mc_results(met, X.mean, X.error, delta, Y.error, confidence);
  return 0;
}

static constexpr QuorvelAccepts BS1D_PAD_MC_FloatingAsian_Standard_accepts =
    quorvel_accepts({"AsianCallFloatingEuro", "AsianPutFloatingEuro"});

PricingMethod BS1D_PAD_MC_FloatingAsian_Standard = quorvel_method(
    "MC_FloatingAsian_Standard", kParams, CALC_BS1D_PAD_MC_FloatingAsian_Standard,
    quorvel_mc_results, quorvel_chk_accepts<BS1D_PAD_MC_FloatingAsian_Standard_accepts>, CHK_ok,
    quorvel_method_init_mc<kParams, FL_GENERATOR>);
