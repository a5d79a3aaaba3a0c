// "MC_Dupire": an Euler scheme in log-spot with a Black-Scholes control
// variate whose volatility is the mean of the surface, a bumped-path delta
// and confidence bounds. The put is simulated; a call is the put plus the
// parity terms, so that both share their errors.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/functions/special_functions.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/DUP1D/DUP1D_STD/dup1d_std.h"

namespace {

// Prices a European call or put and its delta by simulating log-spot under a local volatility. The
// method entry reads the inputs, checks the workload and calls the simulator, which averages the
// surface into one volatility, runs each path from two nearby spots on the same draws, and adds
// back the control's closed-form value and delta. The entry then turns the standard errors into
// bounds.
enum Param {
  N_ITERATIONS = 0,
  TIME_STEP_NUMBER,
  RANDOM_GENERATOR,
  DELTA_INCREMENT_REL,
  CONFIDENCE_VALUE,
  NPAR
};
// 40000 paths put the standard error of the default put below 1% of its
// price (2% with 10000) in about two seconds.
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 40000),
     quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 1000),
     quorvel_enum_var("RandomGenerator (Quasi Random not supported)", &QuorvelEnumMCRNGs, 0),
     quorvel_real_var("Delta Increment  Rel (Digit)", QUORVEL_NONNEGTYPE, 0.01),
     quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kTimeStepNumber = quorvel_param<long>(kParams, TIME_STEP_NUMBER, "TimeStepNumber");
constexpr auto kRandomGenerator =
    quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator (Quasi Random not supported)");
constexpr auto kConfidenceValue =
    quorvel_param<double>(kParams, CONFIDENCE_VALUE, "Confidence Value");

// Spot shift of the bumped path.
constexpr double kBump = 0.001;

}  // namespace

// Trapezoidal average over 1001 times from 0 to T and 1001 evenly spaced spots from S0 / 10 to 10
// S0; for S0 = 100 the spots run from 10 to 1000 in steps of 0.99.
double dupire_mean_vol(int type, double S0, double T) {
  const int n = 1000;
  const double smin = S0 / 10.0, smax = 10.0 * S0, ds = (smax - smin) / n, dt = T / n;
  double sum = 0.0;
  for (int i = 0; i <= n; i++) {
    const double wi = (i == 0 || i == n) ? 0.5 : 1.0;
    const double t = i * dt;
    for (int j = 0; j <= n; j++) {
      const double wj = (j == 0 || j == n) ? 0.5 : 1.0;
      sum += wi * wj * quorvel_local_vol(type, t, smin + j * ds);
    }
  }
  // The weights along each axis sum to 999 + 2 * 0.5 = 1000 = n, so a flat surface returns its own
  // level.
  return sum / (static_cast<double>(n) * n);
}

int dupire_mc(const Dup1dInputs &in, long N, int M, int gen, DupireMcResult *out) {
  const double S0 = in.S0, K = in.K, T = in.T, r = in.r, q = in.q;
  // The logarithm needs a positive spot and the errors divide by n - 1; the negated test refuses a
  // NaN spot too.
  if (N < 2 || M < 1 || !(S0 > 0.0)) {
    Fprintf(0, "MC_Dupire needs at least 2 paths, 1 time step and a positive spot\n");
    return UNTREATED_CASE;
  }
  const double sbar = dupire_mean_vol(in.type, S0, T);
  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  auto put = [K](double s) { return std::fmax(K - s, 0.0); };
  const double dt = T / M, sdt = std::sqrt(dt), mu = r - q;
  const double x0 = std::log(S0), x0b = std::log(S0 + kBump);
  const double cv_drift = (mu - 0.5 * sbar * sbar) * T;
  double sy = 0.0, sy2 = 0.0, sd = 0.0, sd2 = 0.0;
  for (long p = 0; p < N; p++) {
    double X = x0, Xb = x0b, W = 0.0;
    for (int l = 1; l <= M; l++) {
      const double dW = kova_rand_normal(gen) * sdt, t = l * dt;
      // Both volatilities are read at the levels before this step. The paths share dW, so their
      // difference comes from the shifted start and not from separate noise.
      const double s = quorvel_local_vol(in.type, t, std::exp(X));
      const double sb = quorvel_local_vol(in.type, t, std::exp(Xb));
      X += s * dW + (mu - 0.5 * s * s) * dt;
      Xb += sb * dW + (mu - 0.5 * sb * sb) * dt;
      W += dW;
    }
    // The control is the exact lognormal end value at constant volatility sbar, driven by the same
    // summed W as the path.
    const double Y = put(std::exp(X)) - put(std::exp(x0 + sbar * W + cv_drift));
    const double Yb = put(std::exp(Xb)) - put(std::exp(x0b + sbar * W + cv_drift));
    const double D = (Yb - Y) / kBump;
    sy += Y;
    sy2 += Y * Y;
    sd += D;
    sd2 += D * D;
  }
  double pbs = 0.0, dbs = 0.0;
  // Each path subtracted the control's payoff, so its closed-form price and delta are added back
  // here.
  kova_cf_put_bs(S0, K, T, r, q, sbar, &pbs, &dbs);
  const double df = std::exp(-r * T), n = static_cast<double>(N);
  const double my = df * sy / n, md = df * sd / n;
  out->price = my + pbs;
  out->delta = md + dbs;
  // sy2 is undiscounted, hence df squared beside my * my; fabs keeps a small negative rounding
  // result out of the square root.
  out->err_price = std::sqrt(std::fabs(df * df * sy2 / n - my * my)) / std::sqrt(n - 1.0);
  out->err_delta = std::sqrt(std::fabs(df * df * sd2 / n - md * md)) / std::sqrt(n - 1.0);
  if (in.call) {
    // With S0 = K = 100, T = 1, r = 0.05 and q = 0, the call is the put plus 100 - 95.12 = 4.88,
    // and its delta the put's plus 1.
    out->price += S0 * std::exp(-q * T) - K * std::exp(-r * T);
    out->delta += std::exp(-q * T);
  }
  return 0;
}

int CALC_DUP1D_STD_MC_Dupire(void *Opt, void *Mod, PricingMethod *met) {
  const Dup1dInputs in = dup1d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const long M = kTimeStepNumber(met->Par);
  const double alpha = kConfidenceValue(met->Par);
  // At 1 the normal quantile below would be infinite; the negated form also refuses NaN.
  if (!(alpha >= 0.0 && alpha < 1.0)) {
    Fprintf(0, "MC_Dupire needs a confidence value in [0, 1)\n");
    return UNTREATED_CASE;
  }
  // A step of a path: a draw, the local volatility and an exponential.
  if (int err = quorvel_mc_work_check("MC_Dupire", "N iterations", N, 1, "TimeStepNumber", M, 1.0))
    return err;
  DupireMcResult res{};
  const int err = dupire_mc(in, N, static_cast<int>(M), kRandomGenerator(met->Par), &res);
  if (err != 0) return err;
  // Half of 1 - alpha goes in each tail: 0.95 takes the quantile at 0.975, about 1.96, while 0
  // gives z = 0 and bounds equal to the estimate.
  const double z = kova_inv_cdfnor((1.0 + alpha) / 2.0);
  kResPrice(met->Res) = res.price;
  kResDelta(met->Res) = res.delta;
  kResErrorPrice(met->Res) = res.err_price;
  kResErrorDelta(met->Res) = res.err_delta;
  kResInfPrice(met->Res) = res.price - z * res.err_price;
  kResSupPrice(met->Res) = res.price + z * res.err_price;
  kResInfDelta(met->Res) = res.delta - z * res.err_delta;
  kResSupDelta(met->Res) = res.delta + z * res.err_delta;
  return 0;
}

PricingMethod DUP1D_STD_MC_Dupire =
    quorvel_method("MC_Dupire", kParams, CALC_DUP1D_STD_MC_Dupire, quorvel_mc_results,
                   quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc,
                   quorvel_method_init_mc<kParams, RANDOM_GENERATOR>);
