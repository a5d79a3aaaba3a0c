// The timer call under the Hull-White stochastic-variance model by Monte
// Carlo in the variance clock: each path of the variance, run until the
// budget B is spent, gives the calendar time tau of the payment and the
// spot's part correlated with the variance; the spot's independent part is
// integrated out by the Black-Scholes formula. The option's "Maturity" is
// not used.
#include <climits>
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HWSV1D/HWSV1D_VOL/hwsv1d_vol.h"
#include "mod/HWSV1D/hwsv1d.h"
#include "opt/VOL/VOL.h"

namespace {

// The calculator checks the inputs and hands them to MCtimerHW, which seeds the generator, has
// getSpotPathEuler write one row per variance path, and then turns each row into a conditional
// call value. Time is not the grid here: every path spends the same budget B in M equal parts, and
// its calendar length tau comes out as a result. Averaging the conditional values gives the price
// and its interval.
enum { TIMER_ITERATIONS = 0, TIMER_STEPS = 1, TIMER_GENERATOR = 2 };
enum { TIMER_PRICE = 0, TIMER_INF = 1, TIMER_SUP = 2 };

// The interval is the 95 % one whatever the generator.
constexpr double kZ = 1.96;

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 15000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0)});
constexpr auto kTimerIterations = quorvel_param<long>(kParams, TIMER_ITERATIONS, "N iterations");
constexpr auto kTimerSteps = quorvel_param<long>(kParams, TIMER_STEPS, "TimeStepNumber");
constexpr auto kTimerGenerator = quorvel_param<int>(kParams, TIMER_GENERATOR, "RandomGenerator");
constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Inf Price"), quorvel_result("Sup Price")});
constexpr auto kTimerPrice = quorvel_param<double>(kResults, TIMER_PRICE, "Price");
constexpr auto kTimerInf = quorvel_param<double>(kResults, TIMER_INF, "Inf Price");
constexpr auto kTimerSup = quorvel_param<double>(kResults, TIMER_SUP, "Sup Price");

constexpr char kHelp[] = "mc_timer_hw";

int CALC_HWSV1D_VOL_MC_Timer_HW(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const long N = kTimerIterations(met->Par);
  const long M = kTimerSteps(met->Par);
  // The budget is variance times time: a constant V of 0.04 spends B = 0.04 in a time of 1.
  const double B = kVolVarianceBudget(opt);
  // A step of a path: the variance clock's draws and the rate's update.
  if (int err =
          quorvel_mc_work_check("MC_Timer_HW", "N iterations", N, 2, "TimeStepNumber", M, 1.0))
    return err;
  // The variance clock needs y = 2 sqrt(V)/xi finite and positive.
  if (!(kHwsv1dCurrentVariance(mod) > 0.0) || !(kHwsv1dVolOfVol(mod) > 0.0) ||
      !(std::fabs(kHwsv1dRho(mod)) <= 1.0)) {
    Fprintf(0,
            "The timer method needs a positive \"Current Variance\", a positive \"Volatility of "
            "Volatility\" and \"Rho\" in [-1, 1]\n");
    return COMPUTATION_FAILED;
  }
  // Written as a negation so that NaN is refused too. A zero budget would make s zero in
  // MCtimerHW, where d1 is divided by it.
  if (!(B > 0.0)) {
    Fprintf(0, "\"Variance Budget\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  VAR *res = met->Res;
  // Rates are quoted in percent per year and passed on as continuous ones: 5 becomes log(1.05) =
  // 0.04879.
  const int status =
      MCtimerHW(kVolPayoff(opt), N, static_cast<int>(M), kTimerGenerator(met->Par),
                {kHwsv1dSpot(mod), B, std::log(1.0 + kHwsv1dInterest(mod) / 100.0),
                 std::log(1.0 + kHwsv1dDividend(mod) / 100.0), kHwsv1dCurrentVariance(mod),
                 kHwsv1dMean(mod), kHwsv1dVolOfVol(mod), kHwsv1dRho(mod)},
                &kTimerPrice(res), &kTimerInf(res), &kTimerSup(res));
  if (status != 0) return status;
  // getSpotPathEuler reports no failure itself. A NaN in one path passes through the sum into the
  // mean and both ends of the interval, so it shows up here.
  if (quorvel_finite({kTimerPrice(res), kTimerInf(res), kTimerSup(res)}) != 0) {
    // A variance path that dies out before the budget is spent (y reaching 0
    // in the variance clock) has no payment time.
    Fprintf(0,
            "A simulated variance vanished before the budget was spent: lower the \"Variance "
            "Budget\" or the \"Volatility of Volatility\"\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

static constexpr QuorvelAccepts HWSV1D_VOL_MC_Timer_HW_accepts = quorvel_accepts({"Timer"});

}  // namespace

void getSpotPathEuler(int gen, long N, int M, KovaMat *paths, double mu, double xi, double V0,
                      double B) {
  const double Delta = B / M, sqD = std::sqrt(Delta);
  // Vanishes when 2 mu = xi^2, as for mu = 0.02 and xi = 0.2. For a smaller mu it is negative, and
  // a small y can then make the square root below NaN.
  const double c = (4.0 * mu / (xi * xi) - 2.0) * Delta;
  for (long i = 0; i < N; i++) {
    double y = 2.0 * std::sqrt(V0) / xi;
    // The starting point is already counted here, so the loop begins at 1 and M = 100 takes 99
    // draws.
    double I1 = Delta / y, I2 = Delta / (y * y);
    for (int k = 1; k < M; k++) {
      const double Z = kova_rand_normal(gen);
      // The positive root of y'^2 = y^2 + 2 sqrt(Delta) Z y' + c. Putting the new y' beside the
      // noise adds about 2 Delta on average, which the -2 in c takes out again.
      y = sqD * Z + std::sqrt(Delta * Z * Z + y * y + c);
      I1 += Delta / y;
      I2 += Delta / (y * y);
    }
    const int row = static_cast<int>(i);
    // Since du = V dt and V = xi^2 y^2/4, each part of the budget lasts 4 Delta/(xi^2 y^2). With V
    // = 0.04, xi = 0.2, B = 0.04 and M = 1: y = 2, I2 = 0.01 and tau = 1.
    kova_mat_set(paths, row, HWSV1D_TIMER_TAU, 4.0 * I2 / (xi * xi));
    kova_mat_set(paths, row, HWSV1D_TIMER_V_END, xi * xi * y * y / 4.0);
    kova_mat_set(paths, row, HWSV1D_TIMER_J, (2.0 * mu / (xi * xi) - 0.5) * I1);
  }
}

int MCtimerHW(NumFunc_1 *payoff, long N, int M, int gen, const TimerHwInputs &in, double *price,
              double *inf, double *sup) {
  const double S0 = in.S0, B = in.B, r = in.r, q = in.q, V0 = in.V0, mu = in.mu, xi = in.xi,
               rho = in.rho;
  // Must come before getSpotPathEuler, which draws from this generator.
  if (int code = kova_rand_init(gen, M, N)) return code;
  // Checked before the allocation: 15000 paths of three 8-byte doubles need 360000 bytes.
  if (int err = quorvel_check_budget(quorvel_bytes(N, HWSV1D_TIMER_NCOL * sizeof(double))))
    return err;
  KovaMat *paths = kova_mat_create(static_cast<int>(N), HWSV1D_TIMER_NCOL);
  if (paths == nullptr) return MEMORY_ALLOCATION_FAILURE;
  getSpotPathEuler(gen, N, M, paths, mu, xi, V0, B);
  const double K = kVolPayoffStrike(payoff->Par);
  // The variance left in the log-spot once the variance path is known: rho = 0.6 and B = 0.04 give
  // s2 = 0.0256 and s = 0.16.
  const double s2 = (1.0 - rho * rho) * B, s = std::sqrt(s2);
  double sum = 0.0, sum2 = 0.0;
  for (int i = 0; i < static_cast<int>(N); i++) {
    const double tau = kova_mat_get(paths, i, HWSV1D_TIMER_TAU);
    const double V_end = kova_mat_get(paths, i, HWSV1D_TIMER_V_END);
    const double J = kova_mat_get(paths, i, HWSV1D_TIMER_J);
    // The part of the log-spot fixed by the variance path. The noise of V summed over the budget
    // is y_end - y_0 - J with y = 2 sqrt(V)/xi; it enters with weight rho, and -B/2 is the usual
    // lognormal correction.
    const double X = (std::sqrt(V_end) - std::sqrt(V0)) * 2.0 * rho / xi - rho * J - B / 2.0;
    const double d1 = ((r - q) * tau + std::log(S0 / K) + X + s2) / s, d2 = d1 - s;
    // The conditional forward is S0 exp((r - q) tau + X + s2/2). Discounting at r over the path's
    // own tau leaves only exp(-q tau) on the spot term.
    const double C = cdf_nor(d1) * std::exp(X + s2 / 2.0) * S0 * std::exp(-q * tau) -
                     cdf_nor(d2) * K * std::exp(-r * tau);
    sum += C;
    sum2 += C * C;
  }
  kova_mat_free(&paths);
  const double n = static_cast<double>(N), mean = sum / n;
  // Rounding can push the variance slightly below zero when the values barely differ, hence the
  // floor. A deviation of 0.1 over 15000 paths gives a half-width of about 0.0016.
  const double half = kZ * std::sqrt(std::fmax(sum2 / n - mean * mean, 0.0) / n);
  *price = mean;
  *inf = mean - half;
  *sup = mean + half;
  return 0;
}

PricingMethod HWSV1D_VOL_MC_Timer_HW =
    quorvel_method("MC_Timer_HW", kParams, CALC_HWSV1D_VOL_MC_Timer_HW, kResults,
                   quorvel_chk_accepts<HWSV1D_VOL_MC_Timer_HW_accepts>, CHK_mc,
                   quorvel_method_init_help<kParams, kHelp>);
