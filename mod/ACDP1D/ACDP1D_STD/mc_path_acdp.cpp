// European call or put under the crisis time-change model by simulated
// asset paths on a grid that follows the random clock: fine right after a
// crisis, where the clock runs fast, coarse in calm periods. The paths are
// stratified on the number of crises before maturity; a pilot stage of
// conditional Black-Scholes prices measures each stratum's variance and
// allocates the paths.
#include <algorithm>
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
#include "common/size_limits.h"
#include "kova/kova_bs.h"
#include "kova/kova_rand.h"
#include "mod/ACDP1D/ACDP1D_STD/acdp1d_std.h"
#include "mod/ACDP1D/acdp1d.h"
#include "opt/STD/STD.h"

namespace {

enum PathParam { PATH_GENERATOR = 0, PATH_ITERATIONS = 1, PATH_STEPS = 2 };

// 400000 paths: the simulated payoffs carry the error (about 0.15 on a
// price of 12 at 10000 paths, beyond a per cent), and the put, priced by
// parity, carries the call's error: 0.049 at 100000 paths, 1.9% of the put
// worth 2.58, 0.95% at 400000; under a tenth of a second per 10000 paths.
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
     quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 400000),
     quorvel_int_var("Minimial Number of Discretizations Steps", QUORVEL_POSINTTYPE, 100)});
constexpr auto kPathGenerator = quorvel_param<int>(kParams, PATH_GENERATOR, "RandomGenerator");
constexpr auto kPathIterations = quorvel_param<long>(kParams, PATH_ITERATIONS, "N iterations");
constexpr auto kPathSteps =
    quorvel_param<int>(kParams, PATH_STEPS, "Minimial Number of Discretizations Steps");

// The most path steps of a run, iterations times the minimal steps of a
// path: some 0.14 microseconds each, under a minute.
constexpr double kMaxPathSteps = 3e8;

// Doubles a path keeps per grid point: time, and the clock increment that
// the asset value replaces.
constexpr int kPathDoubles = 2;

}  // namespace

int genTraiettoria(int n, std::vector<double> &asset, std::vector<double> &grid,
                   const std::vector<double> &times, int gen, const AcdpPathLaw &law,
                   std::size_t max_entries) {
  const double c = law.c, D = law.D, S0 = law.S0, r = law.r, T = law.T;
  const double q = 2.0 * D;
  const double dt = T / n;
  // The clock may advance by at most c^2 b in a calm step. b = 2 r dt / c^2
  // keeps the drift and the variance of a step alike; the floor keeps the
  // number of steps after a crisis bounded (about 100 n) when the rate is
  // small, zero or negative, where that bound gives no step forward.
  const double b = std::max(2.0 * r * dt / (c * c), std::pow(T, q) / (100.0 * n));
  // The clock increments stay in asset until the walk below replaces them
  // by the asset values; elapsed is (s - tau')^(2D) at the grid time s.
  grid.assign(1, 0.0);
  asset.assign(1, 0.0);
  double s = 0.0, elapsed = std::pow(-times[0], q);
  std::size_t j = 1;
  while (s < T) {
    if (grid.size() + 1 >= max_entries) {
      Fprintf(0, "A path took more steps than the %zu its grid was sized for\n", max_entries);
      return MEMORY_ALLOCATION_FAILURE;
    }
    const double last = times[j - 1], next = times[j];
    double s_next, increment;
    if (next < s + dt) {
      s_next = next;
      increment = c * c * (std::pow(next - last, q) - elapsed);
      // The clock restarts at the crisis.
      elapsed = 0.0;
      j++;
    } else {
      // The next grid time is the earlier of last + (elapsed + b)^(1/2D)
      // (the clock's bound) and s + dt. Compared on the clock's scale, one
      // power serves both: the clock there is (s + dt - last)^(2D) or, where
      // its bound comes first, elapsed + b itself.
      const double at_dt = std::pow(s + dt - last, q);
      double now = at_dt;
      s_next = s + dt;
      if (at_dt > elapsed + b) {
        now = elapsed + b;
        s_next = last + std::pow(now, 1.0 / q);
        // Rounding against a very old crisis must still move forward.
        if (!(s_next > s)) {
          s_next = s + dt;
          now = at_dt;
        }
      }
      increment = c * c * (now - elapsed);
      elapsed = now;
    }
    grid.push_back(s_next);
    asset.push_back(std::max(increment, 0.0));
    s = s_next;
    // The last crisis-vector entry is T: once passed, the path has ended.
    if (j >= times.size()) break;
  }
  asset[0] = S0;
  double x = 0.0;
  for (std::size_t i = 1; i < grid.size(); i++) {
    const double w = asset[i];
    x += r * (grid[i] - grid[i - 1]) - w / 2.0 + std::sqrt(w) * kova_rand_normal(gen);
    asset[i] = S0 * std::exp(x);
  }
  return 0;
}

int MCPathACDP(NumFunc_1 *payoff, int gen, long N, int n, const AcdpMarket &m, double *price,
               double *std_error) {
  const double S0 = m.S0, T = m.T, r = m.r, v = m.v, D = m.D, lambda = m.lambda;
  const double K = kStdPayoffStrike(payoff->Par);
  if (int err = quorvel_rand_start("MC_Path_ACDP", gen, 1, N)) return err;
  double p = 0.0, se = 0.0;
  if (D == 0.5) {
    // The clock is linear: Black-Scholes with volatility v.
    p = kova_bs_call(S0, K, T, r, 0.0, v);
  } else {
    const double c = acdp_clock_scale(v, lambda, D);
    double P[ACDP_STRATA];
    acdp_strata_probabilities(lambda, T, P);
    const long M = N / 40;
    std::size_t max_entries = 0;
    if (int err = acdp_capacity("MC_Path_ACDP", lambda, T, n, D, N, kPathDoubles, &max_entries))
      return err;
    std::vector<double> times, grid, asset;
    auto crises = [&](int k) -> int {
      if (k < ACDP_STRATA - 1) {
        jumpGenerator(k, times, gen, lambda, T);
        return 0;
      }
      return jumpGenerator3(times, gen, lambda, T, max_entries);
    };
    // Pilot: conditional Black-Scholes prices.
    AcdpStratum s[ACDP_STRATA];
    for (int k = 0; k < ACDP_STRATA; k++)
      for (long i = 0; i < M; i++) {
        if (int err = crises(k)) return err;
        const double I = acdp_integrated_variance(times.data(), times.size(), c, D);
        s[k].add(kova_bs_call(S0, K, T, r, 0.0, std::sqrt(std::max(I, 0.0) / T)));
      }
    double V[ACDP_STRATA];
    for (int k = 0; k < ACDP_STRATA; k++) V[k] = s[k].variance() / static_cast<double>(M);
    long m[ACDP_STRATA];
    acdp_allocation(N, V, P, m);
    // Second stage: discounted payoffs of simulated paths.
    const double discount = std::exp(-r * T);
    AcdpStratum paths[ACDP_STRATA];
    for (int k = 0; k < ACDP_STRATA; k++)
      for (long i = 0; i < m[k]; i++) {
        if (int err = crises(k)) return err;
        if (int err = genTraiettoria(n, asset, grid, times, gen, {c, D, S0, r, T}, max_entries))
          return err;
        paths[k].add(discount * std::max(asset.back() - K, 0.0));
      }
    // Within a stratum the pilot prices and the payoffs pool with equal
    // weight (both are unbiased for the stratum's price); across strata each
    // weighs by its probability.
    AcdpStratum pooled[ACDP_STRATA];
    double var = 0.0;
    for (int k = 0; k < ACDP_STRATA; k++) {
      pooled[k].sum = s[k].sum + paths[k].sum;
      pooled[k].sum2 = s[k].sum2 + paths[k].sum2;
      pooled[k].count = s[k].count + paths[k].count;
      const double total = static_cast<double>(pooled[k].count);
      var += P[k] * P[k] *
             (static_cast<double>(s[k].count) * s[k].variance() +
              static_cast<double>(paths[k].count) * paths[k].variance()) /
             (total * total);
    }
    acdp_stratified(pooled, P, &p, nullptr);
    se = std::sqrt(var);
  }
  if (payoff->Compute == Put) p = p - S0 + K * std::exp(-r * T);
  *price = p;
  if (std_error != nullptr) *std_error = se;
  return 0;
}

namespace {

enum PathResult { PATH_PRICE = 0, PATH_ERROR_PRICE, PATH_NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
constexpr auto kResultPathPrice = quorvel_param<double>(kResults, PATH_PRICE, "Price");
constexpr auto kResultPathErrorPrice =
    quorvel_param<double>(kResults, PATH_ERROR_PRICE, "Error Price");
static_assert(kResults.n == PATH_NRES);

int CALC_ACDP1D_STD_MC_Path_ACDP(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const long N = kPathIterations(met->Par);
  const int n = kPathSteps(met->Par);
  if (n < 1) {
    Fprintf(0, "MC_Path_ACDP: the number of discretization steps must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (int err = acdp_check_iterations("MC_Path_ACDP", N, quorvel_count_within(kMaxPathSteps, n)))
    return err;
  const double r = std::log(1.0 + kAcdp1dInterest(mod) / 100.0);
  const double T = kStdMaturity(opt) - kAcdp1dCurrentDate(mod);
  return quorvel_guard([&]() -> int {
    double *price = &kResultPathPrice(met->Res);
    double *error = &kResultPathErrorPrice(met->Res);
    const AcdpMarket m{kAcdp1dSpot(mod), T, r, kAcdp1dV(mod), kAcdp1dD(mod), kAcdp1dLambda(mod)};
    if (int err = MCPathACDP(kStdPayoff(opt), kPathGenerator(met->Par), N, n, m, price, error))
      return err;
    if (int err = quorvel_finite({*price, *error})) {
      Fprintf(0, "MC_Path_ACDP gave a price that is not a number for these inputs\n");
      return err;
    }
    return 0;
  });
}

}  // namespace

PricingMethod ACDP1D_STD_MC_Path_ACDP = quorvel_method(
    "MC_Path_ACDP", kParams, CALC_ACDP1D_STD_MC_Path_ACDP, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
