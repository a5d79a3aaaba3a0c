// European call or put under the crisis time-change model: the mean of
// Black-Scholes prices and deltas conditional on the crisis times, which
// fix the integrated variance. The samples are stratified on the number of
// crises before maturity; a pilot stage measures each stratum's variance
// and the remaining samples are allocated from it. The stratum without
// crises is integrated over the age of the calm period instead of sampled.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_paths/rand_start.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_func.h"
#include "kova/kova_quadrature.h"
#include "kova/kova_rand.h"
#include "mod/ACDP1D/ACDP1D_STD/acdp1d_std.h"
#include "mod/ACDP1D/acdp1d.h"
#include "opt/STD/STD.h"

namespace {

enum DirectParam { DIRECT_GENERATOR = 0, DIRECT_ITERATIONS = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 10000)});
constexpr auto kDirectGenerator = quorvel_param<int>(kParams, DIRECT_GENERATOR, "RandomGenerator");
constexpr auto kDirectIterations = quorvel_param<long>(kParams, DIRECT_ITERATIONS, "N iterations");

// The most iterations of a run: some 0.3 microseconds each, about half a
// minute.
constexpr long long kMaxIterations = 100000000;

// The parameter record of the stratum-0 integrands.
struct Integrand {
  double c, T, D, lambda, S0, K, r;
};

// Black-Scholes call price and delta when the calm period is x old at the
// valuation date and no crisis comes before maturity.
void calm_call(double x, const Integrand &p, double *price, double *delta) {
  const double q = 2.0 * p.D;
  const double var = p.c * p.c * (std::pow(p.T + x, q) - std::pow(x, q));
  kova_cf_call_bs(p.S0, p.K, p.T, p.r, 0.0, std::sqrt(std::max(var, 0.0) / p.T), price, delta);
}

// The weight e^(-10) of calm periods older than 10/lambda, where the
// quadrature stops.
constexpr double kTail = 4.5399929762484854e-05;  // e^(-10)

// Fewest subintervals of the stratum-0 quadrature: its accuracy must not
// fall with the share of samples the allocation leaves to that stratum.
constexpr long kMinQuadrature = 1000;

// lambda e^(-lambda x) times the conditional price and delta.
double integranda(double x, void *params) {
  const Integrand &p = *static_cast<const Integrand *>(params);
  double price, delta;
  calm_call(x, p, &price, &delta);
  return p.lambda * std::exp(-p.lambda * x) * price;
}
double integranda1(double x, void *params) {
  const Integrand &p = *static_cast<const Integrand *>(params);
  double price, delta;
  calm_call(x, p, &price, &delta);
  return p.lambda * std::exp(-p.lambda * x) * delta;
}

}  // namespace

int MCDirectACDP(NumFunc_1 *payoff, int gen, long N, const AcdpMarket &m, double *price,
                 double *delta, double *std_error) {
  const double S0 = m.S0, T = m.T, r = m.r, v = m.v, D = m.D, lambda = m.lambda;
  const double K = kStdPayoffStrike(payoff->Par);
  if (int err = quorvel_rand_start("MC_Direct_ACDP", gen, 1, N)) return err;
  double p = 0.0, d = 0.0, se = 0.0;
  if (D == 0.5) {
    // The clock is linear: Black-Scholes with volatility v.
    kova_cf_call_bs(S0, K, T, r, 0.0, v, &p, &d);
  } else {
    const double c = acdp_clock_scale(v, lambda, D);
    double P[ACDP_STRATA];
    acdp_strata_probabilities(lambda, T, P);
    const long M = N / 40;
    std::size_t max_entries = 0;
    if (int err = acdp_capacity("MC_Direct_ACDP", lambda, T, 0, D, N, 1, &max_entries)) return err;
    std::vector<double> times;
    AcdpStratum price_s[ACDP_STRATA], delta_s[ACDP_STRATA];
    // One conditional sample of stratum k into the sums.
    auto sample = [&](int k) -> int {
      double I;
      if (k < ACDP_STRATA - 1) {
        I = changedTimeGenerator(k, gen, lambda, c, D, T);
      } else {
        if (int err = jumpGenerator3(times, gen, lambda, T, max_entries)) return err;
        I = acdp_integrated_variance(times.data(), times.size(), c, D);
      }
      double bp, bd;
      kova_cf_call_bs(S0, K, T, r, 0.0, std::sqrt(std::max(I, 0.0) / T), &bp, &bd);
      price_s[k].add(bp);
      delta_s[k].add(bd);
      return 0;
    };
    for (int k = 0; k < ACDP_STRATA; k++)
      for (long i = 0; i < M; i++)
        if (int err = sample(k)) return err;
    double V[ACDP_STRATA];
    for (int k = 0; k < ACDP_STRATA; k++)
      V[k] = (price_s[k].variance() + delta_s[k].variance()) / static_cast<double>(M);
    long n[ACDP_STRATA];
    acdp_allocation(N, V, P, n);
    for (int k = 1; k < ACDP_STRATA; k++)
      for (long i = 0; i < n[k]; i++)
        if (int err = sample(k)) return err;
    // Stratum 0 by the trapezoidal rule over the age of the calm period,
    // standing for n(0) samples of the pilot's kind; past 10/lambda the
    // clock has settled and the option is worth its forward intrinsic value.
    Integrand ip{c, T, D, lambda, S0, K, r};
    KovaFunc fp{integranda, &ip}, fd{integranda1, &ip};
    const int intervals = static_cast<int>(std::min<long>(std::max(n[0], kMinQuadrature), INT_MAX));
    const double forward = S0 - K * std::exp(-r * T);
    const double Q0 = kova_integration(&fp, 0.0, 10.0 / lambda, intervals, "trap") +
                      (forward > 0.0 ? kTail * forward : 0.0);
    const double Q0d = kova_integration(&fd, 0.0, 10.0 / lambda, intervals, "trap");
    // The quadrature joins the pilot of stratum 0 as n(0) samples of its
    // value: the pooled mean, and the pilot's share of the error.
    const double w = static_cast<double>(M) / static_cast<double>(M + n[0]);
    const double pilot_var0 = price_s[0].variance() / static_cast<double>(M);
    price_s[0].sum += static_cast<double>(n[0]) * Q0;
    delta_s[0].sum += static_cast<double>(n[0]) * Q0d;
    price_s[0].count += n[0];
    delta_s[0].count += n[0];
    // Each stratum weighs by its probability; the error of stratum 0 is its
    // pilot's share.
    acdp_stratified(price_s, P, &p, nullptr);
    acdp_stratified(delta_s, P, &d, nullptr);
    double var = P[0] * P[0] * w * w * pilot_var0;
    for (int k = 1; k < ACDP_STRATA; k++)
      var += P[k] * P[k] * price_s[k].variance() / static_cast<double>(price_s[k].count);
    se = std::sqrt(var);
  }
  if (payoff->Compute == Put) {
    p = p - S0 + K * std::exp(-r * T);
    d = d - 1.0;
  }
  *price = p;
  *delta = d;
  if (std_error != nullptr) *std_error = se;
  return 0;
}

namespace {

// "Price", "Delta", and the standard error of the price.
enum DirectResult { DIRECT_ERROR_PRICE = RES_PRICE_DELTA_N, DIRECT_NRES };
constexpr QuorvelVarList kResults =
    quorvel_join(quorvel_price_delta, quorvel_list({quorvel_result("Error Price")}));
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");
constexpr auto kResultDelta = quorvel_param<double>(kResults, RES_DELTA, "Delta");
constexpr auto kResultDirectErrorPrice =
    quorvel_param<double>(kResults, DIRECT_ERROR_PRICE, "Error Price");
static_assert(kResults.n == DIRECT_NRES);

int CALC_ACDP1D_STD_MC_Direct_ACDP(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const long N = kDirectIterations(met->Par);
  if (int err = acdp_check_iterations("MC_Direct_ACDP", N, kMaxIterations)) return err;
  const double r = std::log(1.0 + kAcdp1dInterest(mod) / 100.0);
  const double T = kStdMaturity(opt) - kAcdp1dCurrentDate(mod);
  return quorvel_guard([&]() -> int {
    double *price = &kResultPrice(met->Res);
    double *delta = &kResultDelta(met->Res);
    double *error = &kResultDirectErrorPrice(met->Res);
    const AcdpMarket m{kAcdp1dSpot(mod), T, r, kAcdp1dV(mod), kAcdp1dD(mod), kAcdp1dLambda(mod)};
    if (int err =
            MCDirectACDP(kStdPayoff(opt), kDirectGenerator(met->Par), N, m, price, delta, error))
      return err;
    if (int err = quorvel_finite({*price, *delta, *error})) {
      Fprintf(0, "MC_Direct_ACDP gave values that are not numbers for these inputs\n");
      return err;
    }
    return 0;
  });
}

}  // namespace

PricingMethod ACDP1D_STD_MC_Direct_ACDP = quorvel_method(
    "MC_Direct_ACDP", kParams, CALC_ACDP1D_STD_MC_Direct_ACDP, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
