// European call or put under the GARCH model by simulation of daily prices
// under the risk-neutral dynamics, optionally with the empirical martingale
// correction of the terminal prices.
#include <cmath>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "mod/GARCH1D/GARCH1D_STD/garch1d_std.h"
#include "mod/GARCH1D/garch1d.h"
#include "opt/STD/STD.h"
#include "common/method_accepts.h"

namespace {

enum DuanParam { DUAN_FREQUENCY = 0, DUAN_ITERATIONS = 1, DUAN_EMS = 2, DUAN_GENERATOR = 3 };

QuorvelEnumMember ems_members[] = {
    {"WITH EMS CORRECTION", GARCH_WITH_EMS, 0, {}},
    {"WITHOUT EMS CORRECTION", GARCH_WITHOUT_EMS, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum EMSMethod = {sizeof(QuorvelEnumMember), ems_members, "EMSMethod"};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Frequency", QUORVEL_POSINTTYPE, 1),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000),
                  quorvel_enum_var("EMS", &EMSMethod, GARCH_WITH_EMS),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0)});
constexpr auto kDuanFrequency = quorvel_param<int>(kParams, DUAN_FREQUENCY, "Frequency");
constexpr auto kDuanIterations = quorvel_param<long>(kParams, DUAN_ITERATIONS, "N iterations");
constexpr auto kDuanEms = quorvel_param<int>(kParams, DUAN_EMS, "EMS");
constexpr auto kDuanGenerator = quorvel_param<int>(kParams, DUAN_GENERATOR, "RandomGenerator");

// "Price", "Delta" and the standard error of the price.
enum DuanResult { DUAN_ERROR_PRICE = RES_PRICE_DELTA_N, DUAN_NRES };
constexpr QuorvelVarList kResults =
    quorvel_join(quorvel_price_delta, quorvel_list({quorvel_result("Error Price")}));
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");
constexpr auto kResultDelta = quorvel_param<double>(kResults, RES_DELTA, "Delta");
constexpr auto kResultDuanErrorPrice =
    quorvel_param<double>(kResults, DUAN_ERROR_PRICE, "Error Price");
static_assert(kResults.n == DUAN_NRES);

// Trading days per year.
constexpr double kDays = 252.0;
// Work of a daily step of a path, in the units of QUORVEL_MC_MAX_WORK.
constexpr double kWorkPerStep = 1.0;

struct VectFree {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using VectPtr = std::unique_ptr<KovaVect, VectFree>;

}  // namespace

int garch_check_params(const GarchParams &p) {
  if (!(p.alpha0 >= 0.0 && p.alpha1 >= 0.0 && p.beta1 >= 0.0) ||
      !(p.alpha1 * (1.0 + p.lambda * p.lambda) + p.beta1 < 1.0)) {
    Fprintf(0,
            "The GARCH variance has no stationary level: alpha0, alpha1 and beta1 must not be "
            "negative and alpha1 (1 + lambda^2) + beta1 must be below 1\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int garch_terminal_prices(double S0, KovaVect *terminal, int f, int n, int G, int generator,
                          double r, const GarchParams &p) {
  const double mu = f * r / kDays;
  const double sigma0 =
      std::sqrt(p.alpha0 / (1.0 - p.beta1 - p.alpha1 * (1.0 + p.lambda * p.lambda)));
  if (kova_rand_init(generator, n, G) != 0) {
    Fprintf(0, "The random generator cannot draw points of dimension %d\n", n);
    return COMPUTATION_FAILED;
  }
  // The draws, the volatilities and the previous draws beside the prices.
  if (int err = quorvel_check_budget(quorvel_bytes(4LL * n, sizeof(double)))) return err;
  VectPtr z(kova_vect_create(n));
  if (!z || kova_vect_resize(terminal, n) != 0) return MEMORY_ALLOCATION_FAILURE;
  std::vector<double> sigma(n, sigma0), z_prev(n, 0.0);
  double *S = terminal->array;
  for (int i = 0; i < n; i++) S[i] = S0;
  for (int t = 1; t <= G; t++) {
    kova_vect_rand_normal_d(z.get(), n, generator);
    for (int i = 0; i < n; i++) {
      double &s = sigma[i];
      if (t > 1) {
        const double shifted = s * (z_prev[i] - p.lambda);
        s = std::sqrt(p.beta1 * s * s + p.alpha1 * shifted * shifted + p.alpha0);
      }
      const double zi = z->array[i];
      S[i] *= std::exp(s * zi - s * s / 2.0 + mu);
      z_prev[i] = zi;
    }
  }
  return 0;
}

int CALC_GARCH1D_STD_MC_Duan(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const int ems = kDuanEms(met->Par);
  if (ems != GARCH_WITH_EMS && ems != GARCH_WITHOUT_EMS) {
    Fprintf(0, "Wrong value for parameter EMS\n");
    kResultPrice(met->Res) = 0.0;
    kResultDelta(met->Res) = 0.0;
    return COMPUTATION_FAILED;
  }
  const GarchParams p{kGarch1dAlpha0(mod), kGarch1dAlpha1(mod), kGarch1dLambda(mod),
                      kGarch1dBeta1(mod)};
  if (int err = garch_check_params(p)) return err;
  const double T = kStdMaturity(opt) - kGarch1dCurrentDate(mod);
  // One simulation step per trading day; at least one must lie before
  // maturity. The count is truncated after a relative allowance for the
  // rounding of T (a maturity of 126/252 years counts 126 days).
  const double days = kDays * T * (1.0 + 1e-12);
  if (!(days >= 1.0) || days > 2147483647.0) {
    Fprintf(0, "The maturity must hold at least one trading day (1/252 of a year)\n");
    return COMPUTATION_FAILED;
  }
  // A path takes a step a trading day: a draw, a square root and an
  // exponential. A maturity of more steps than a path may take is refused
  // before the paths are counted.
  const double most_days = static_cast<double>(quorvel_mc_most_steps(kWorkPerStep));
  if (!(days <= most_days)) {
    Fprintf(0,
            "MC_Duan: the time to maturity is %g years, %.0f daily steps on a path; it takes at "
            "most %g years (longer paths would take over a minute)\n",
            T, std::floor(days), most_days / kDays);
    return COMPUTATION_FAILED;
  }
  const int G = static_cast<int>(days);
  const long n = kDuanIterations(met->Par);
  const int f = kDuanFrequency(met->Par);
  if (int err = quorvel_mc_paths_check("MC_Duan", "N iterations", n, G * kWorkPerStep)) return err;
  // The drift and the discount of a step cover f trading days: more than a
  // year's in a daily step overflows them into a price of 0.
  if (int err =
          quorvel_count_range_check("MC_Duan", "Frequency", f, 1, static_cast<long long>(kDays),
                                    "(trading days a step's drift covers: at most a year's)"))
    return err;
  const double S0 = kGarch1dSpot(mod);
  const double r = std::log(1.0 + kGarch1dInterest(mod) / 100.0);
  const double mu = f * r / kDays;
  VectPtr terminal(kova_vect_create(0));
  if (!terminal) return MEMORY_ALLOCATION_FAILURE;
  if (int err = garch_terminal_prices(S0, terminal.get(), f, static_cast<int>(n), G,
                                      kDuanGenerator(met->Par), r, p))
    return err;
  double *S = terminal->array;
  if (ems == GARCH_WITH_EMS) {
    // Rescale so that the discounted mean of the terminal prices is S0.
    double mean = 0.0;
    for (long i = 0; i < n; i++) mean += S[i];
    mean /= n;
    const double scale = S0 * std::exp(G * mu) / mean;
    for (long i = 0; i < n; i++) S[i] *= scale;
  }
  NumFunc_1 *payoff = kStdPayoff(opt);
  // Pathwise delta: S_T/S0 on the paths where the payoff pays (the terminal
  // price is proportional to S0, with the correction too), negative for a
  // put.
  const double sign = payoff->Compute == Put ? -1.0 : 1.0;
  double sum = 0.0, sum2 = 0.0, delta = 0.0;
  for (long i = 0; i < n; i++) {
    const double value = payoff->Compute(payoff->Par, S[i]);
    sum += value;
    sum2 += value * value;
    if (value > 0.0 && S0 > 0.0) delta += S[i] / S0;
  }
  const double discount = std::exp(-G * mu), N = static_cast<double>(n);
  // The sample standard error of the discounted payoffs (with the
  // correction, which ties the paths together through their mean, it is the
  // error of the plain estimator, an upper estimate).
  const double mean = sum / N;
  const double error =
      n > 1 ? discount * std::sqrt(std::fmax(sum2 / N - mean * mean, 0.0) / (N - 1)) : 0.0;
  kResultPrice(met->Res) = discount * mean;
  kResultDelta(met->Res) = sign * discount * delta / N;
  kResultDuanErrorPrice(met->Res) = error;
  if (int err = quorvel_finite({kResultPrice(met->Res), kResultDelta(met->Res), error})) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return err;
  }
  return 0;
}

PricingMethod GARCH1D_STD_MC_Duan =
    quorvel_method("MC_Duan", kParams, CALC_GARCH1D_STD_MC_Duan, kResults,
                   quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
