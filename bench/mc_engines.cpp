// Hot paths of the importance-sampling engines: one pricing of a one-asset
// Black-Scholes call by the crude estimator, by the Robbins-Monro search and
// by the sample-average Newton drift (10000 pricing paths each), and of a Kou
// call by the jump-intensity estimator. Each benchmark checks once, after its
// loop, the last price against the reference within five of its standard
// errors.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/bench_check.h"
#include "common/math/mc_framework/mc_engine.h"
#include "kova/kova_rng.h"

namespace {

typedef std::vector<double> vec;
constexpr unsigned long kPaths = 10000;

Param bs_store(double strike) {
  Param P;
  P.insert("model type", T_STRING, "bs");
  P.insert("option type", T_STRING, "basket");
  P.insert("option size", T_INT, 1);
  P.insert("maturity", T_DOUBLE, 1.0);
  P.insert("timestep number", T_INT, 1);
  P.insert("spot", T_VECTOR, vec{100.0});
  P.insert("interest rate", T_DOUBLE, 0.05);
  P.insert("dividend rate", T_VECTOR, vec{0.0});
  P.insert("volatility", T_VECTOR, vec{0.2});
  P.insert("strike", T_DOUBLE, strike);
  P.insert("payoff coefficients", T_VECTOR, vec{1.0});
  P.insert("sample number", T_LONG, kPaths);
  P.insert("sample number SAA", T_LONG, 2000UL);
  P.insert("step size", T_DOUBLE, 0.5);
  return P;
}

enum Estimator { CRUDE, RM, SAA, POISSON };

void run(benchmark::State &state, Param P, Estimator which, double expected) {
  KovaRng *rng = kova_rng_create(KOVA_RNG_MERSENNE);
  kova_rng_sseed(rng, 1);
  std::unique_ptr<MonteCarloBase> engine(CreateMonteCarlo(rng, P, true));
  if (!engine) {
    state.SkipWithError("construction failed");
    kova_rng_free(&rng);
    return;
  }
  KovaVect *theta = kova_vect_create(0), *mu = kova_vect_create(0);
  double price = 0.0, error = 0.0;
  int truncations = 0;
  for (auto _ : state) {
    switch (which) {
      case CRUDE:
        engine->Price(price, error);
        break;
      case RM:
        engine->RM_routine(nullptr, theta, price, error, truncations);
        break;
      case SAA:
        engine->mc_sample_averaging(theta, price, error, true);
        break;
      case POISSON:
        engine->mc_sample_averaging_poisson(mu, price, error, true);
        break;
    }
  }
  const double p = price, e = error;
  benchmark::DoNotOptimize(p);
  // A crude reference (expected < 0) is priced after the loop on 200000 paths.
  double ref = expected, refErr = 0.0;
  if (expected < 0) {
    engine->samples = 200000;
    engine->Price(ref, refErr);
  }
  bench_check_price(state, engine->status, p, ref, 5 * std::hypot(e, refErr));
  state.SetItemsProcessed(static_cast<long>(state.iterations() * kPaths));
  kova_vect_free(&theta);
  kova_vect_free(&mu);
  kova_rng_free(&rng);
}

// Closed-form calls: spot 100, sigma 0.2, r 0.05, T 1.
const double kCall100 = 10.450583572185565;
const double kCall150 = 0.3596298261529203;

void BM_CrudeCall(benchmark::State &state) { run(state, bs_store(100.0), CRUDE, kCall100); }
void BM_RobbinsMonroCall(benchmark::State &state) { run(state, bs_store(100.0), RM, kCall100); }
void BM_SampleAveragingCall150(benchmark::State &state) {
  run(state, bs_store(150.0), SAA, kCall150);
}
void BM_PoissonKouCall(benchmark::State &state) {
  Param P = bs_store(100.0);
  P.set("model type", "kou");
  P.insert("poisson size", T_INT, 1);
  P.insert("jump intensity", T_VECTOR, vec{2.0});
  P.insert("lambda_p", T_VECTOR, vec{10.0});
  P.insert("lambda_m", T_VECTOR, vec{8.0});
  P.insert("positive jump probability", T_VECTOR, vec{0.4});
  run(state, P, POISSON, -1.0);
}

}  // namespace

BENCHMARK(BM_CrudeCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RobbinsMonroCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleAveragingCall150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoissonKouCall)->Unit(benchmark::kMillisecond);
