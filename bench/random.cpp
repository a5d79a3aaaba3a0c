/*
 * Measures the speed of the library's random number generators, and of the parameter search behind
 * one of them. The throughput cases create a generator, seed it or set its dimension, then time
 * only the draws and free it after the loop. Draws go through the generator's Compute pointer,
 * except in the bare-state case, which calls the Mersenne routine directly.
 */
#include <benchmark/benchmark.h>

#include "kova/kova_rng.h"

#include <vector>

// Uniform draws per second through the generator's step function.
static void BM_MersenneStep(benchmark::State &state) {
  KovaRng *rng = kova_rng_create(KOVA_RNG_MERSENNE);
  kova_rng_sseed(rng, 4357);
  double x = 0;
  for (auto _ : state) {
    rng->Compute(rng, &x);
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations());
  kova_rng_free(&rng);
}
BENCHMARK(BM_MersenneStep);

static void BM_MersenneBareState(benchmark::State &state) {
  // Same seed as BM_MersenneStep but no generator record, so comparing the two shows the cost of
  // the indirect call.
  KovaMtState st;
  kova_mt_sseed(&st, 4357);
  for (auto _ : state) benchmark::DoNotOptimize(kova_mt_genrand_double(&st));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MersenneBareState);

// One Sobol point per iteration; items are coordinates.
static void BM_Sobol(benchmark::State &state, int id) {
  const int dim = static_cast<int>(state.range(0));
  KovaRng *rng = kova_rng_create(id);
  kova_rng_sdim(rng, dim);
  std::vector<double> x(static_cast<size_t>(dim));
  for (auto _ : state) {
    // The dimension is set again once the counter reaches 2^29 = 536,870,912, which a long run
    // could reach.
    if (rng->counter >= (1 << 29)) kova_rng_sdim(rng, dim);
    rng->Compute(rng, x.data());
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * dim);
  kova_rng_free(&rng);
}
BENCHMARK_CAPTURE(BM_Sobol, I4, KOVA_RNG_SOBOL_I4)->Arg(1)->Arg(100);
BENCHMARK_CAPTURE(BM_Sobol, I8, KOVA_RNG_SOBOL_I8)->Arg(1)->Arg(100);

static void BM_DcmtStep(benchmark::State &state) {
  KovaRng *rng = kova_rng_dcmt_create_id(0, 3128);
  kova_rng_sseed(rng, 0);
  double x = 0;
  for (auto _ : state) {
    rng->Compute(rng, &x);
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations());
  kova_rng_free(&rng);
}
BENCHMARK(BM_DcmtStep);

static void BM_DcmtSearch(benchmark::State &state) {
  int id = 0;
  for (auto _ : state) {
    // The id changes at each pass, so the five iterations search for ids 0 to 4 rather than
    // repeating one search.
    KovaDcmt *d = kova_dcmt_get_parameter_id(id++ % 1000, 4172);
    benchmark::DoNotOptimize(d);
    kova_dcmt_free(&d);
  }
}
BENCHMARK(BM_DcmtSearch)->Unit(benchmark::kMillisecond)->Iterations(5);
