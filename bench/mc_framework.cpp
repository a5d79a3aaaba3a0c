// Hot paths of the importance-sampling models and options: one path of each
// model family (4 assets, 50 steps) and a payoff evaluation. Each benchmark
// checks once, after its loop, the sample mean of the last asset at
// maturity against its closed form.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/math/mc_framework/mc_model.h"
#include "common/math/mc_framework/mc_option.h"
#include "kova/kova_rng.h"

namespace {

typedef std::vector<double> vec;
constexpr int kAssets = 4, kSteps = 50;

// One parameter set serves all four models, so the benchmarks differ only in the "model type"
// entry.
Param store(const char *model) {
  Param P;
  P.insert("model type", T_STRING, model);
  P.insert("option type", T_STRING, "basket");
  P.insert("option size", T_INT, kAssets);
  P.insert("maturity", T_DOUBLE, 1.0);
  P.insert("timestep number", T_INT, kSteps);
  // The vectors hold one value for four assets; the check in run_paths relies on the last asset
  // starting at 100 too.
  P.insert("spot", T_VECTOR, vec{100.0});
  P.insert("interest rate", T_DOUBLE, 0.05);
  P.insert("dividend rate", T_VECTOR, vec{0.02});
  P.insert("correlation", T_DOUBLE, 0.3);
  P.insert("volatility", T_VECTOR, vec{0.2});
  P.insert("initial volatility", T_VECTOR, vec{0.04});
  P.insert("volatility of volatility", T_VECTOR, vec{0.3});
  P.insert("asset vol correlation", T_DOUBLE, -0.5);
  P.insert("reverting rate", T_VECTOR, vec{2.0});
  P.insert("long run variance", T_VECTOR, vec{0.04});
  P.insert("jump intensity", T_VECTOR, vec{1.0});
  P.insert("log jump mean", T_VECTOR, vec{-0.1});
  P.insert("log jump variance", T_VECTOR, vec{0.04});
  // With four assets, 0.25 each makes the basket an equally weighted average, on the scale of the
  // strike.
  P.insert("payoff coefficients", T_VECTOR, vec{0.25});
  P.insert("strike", T_DOUBLE, 100.0);
  return P;
}

void run_paths(benchmark::State &state, const char *model, double expected) {
  Param P = store(model);
  std::unique_ptr<BaseModel> m(instantiate_model(P));
  std::unique_ptr<BaseOption> o(instantiate_option(P));
  // Leaves before the generator is created, so nothing but the smart pointers needs releasing.
  if (!m || !o) {
    state.SkipWithError("construction failed");
    return;
  }
  KovaRng *rng = kova_rng_create(KOVA_RNG_MERSENNE);
  // The fixed seed makes the sample mean repeat for the same number of iterations.
  kova_rng_sseed(rng, 1);
  double sum = 0.0, sum2 = 0.0, pay = 0.0;
  long n = 0;
  for (auto _ : state) {
    m->path(rng);
    pay += o->payoff(m->pathMatrix);
    // Row 0 is the start, so row kSteps is maturity.
    const double x = kova_mat_get(m->pathMatrix, kSteps, kAssets - 1);
    sum += x;
    sum2 += x * x;
    ++n;
  }
  kova_rng_free(&rng);
  // Using the summed payoffs after the loop keeps the compiler from dropping the payoff work.
  const double paid = pay;
  benchmark::DoNotOptimize(paid);
  const double mean = sum / n, se = std::sqrt((sum2 / n - mean * mean) / n);
  // Short calibration runs are not judged, as their error estimate is too rough; longer ones may
  // stray five standard errors.
  if (n > 1000 && std::fabs(mean - expected) > 5 * se) {
    char msg[160];
    std::snprintf(msg, sizeof msg, "mean %.6g, expected %.6g +- %.3g", mean, expected, 5 * se);
    state.SkipWithError(msg);
  }
  state.SetItemsProcessed(n);
}

// The mean grows at 0.05 - 0.02 = 0.03 over one year, giving about 103.0455.
const double kForward = 100 * std::exp(0.03);
// An Euler step multiplies the mean by 1 + 0.03 / 50 = 1.0006; fifty steps give about 103.0445,
// slightly below kForward.
const double kEuler = 100 * std::pow(1 + 0.03 / kSteps, kSteps);

void BM_PathBlackScholes(benchmark::State &s) { run_paths(s, "bs", kForward); }
void BM_PathLocalVol(benchmark::State &s) { run_paths(s, "local_vol", kEuler); }
void BM_PathHeston(benchmark::State &s) { run_paths(s, "heston", kEuler); }
void BM_PathMerton(benchmark::State &s) { run_paths(s, "merton", kForward); }

BENCHMARK(BM_PathBlackScholes);
BENCHMARK(BM_PathLocalVol);
BENCHMARK(BM_PathHeston);
BENCHMARK(BM_PathMerton);

// Store lookups as the constructors make them.
void BM_ParamExtract(benchmark::State &state) {
  Param P = store("bs");
  double T = 0.0, rho = 0.0;
  long found = 0;
  for (auto _ : state) {
    // The stored key is "maturity", so the check on T below also requires the lookup to ignore
    // case.
    found += P.extract("Maturity", T);
    found += P.extract("correlation", rho);
  }
  const long hits = found;
  benchmark::DoNotOptimize(hits);
  // Exact comparison works because the values are stored and read back without arithmetic; both
  // variables start at 0, so a missed lookup shows.
  if (T != 1.0 || rho != 0.3 || P.error() != 0) state.SkipWithError("wrong value");
}
BENCHMARK(BM_ParamExtract);

}  // namespace
