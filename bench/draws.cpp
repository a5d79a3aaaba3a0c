#include <benchmark/benchmark.h>

#include "kova/kova_rand.h"

#include <vector>

// Draws per second from the Mersenne twister for each law and parameter
// regime, and the quasi-random inversions.
static KovaRng *twister() {
  KovaRng *rng = kova_rng_create(KOVA_RNG_MERSENNE);
  kova_rng_sseed(rng, 4357);
  return rng;
}

static void BM_Normal(benchmark::State &state) {
  KovaRng *rng = twister();
  for (auto _ : state) benchmark::DoNotOptimize(kova_rng_normal(rng));
  state.SetItemsProcessed(state.iterations());
  kova_rng_free(&rng);
}
BENCHMARK(BM_Normal);

static void BM_Poisson(benchmark::State &state) {
  KovaRng *rng = twister();
  const double lambda = static_cast<double>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(kova_rng_poisson(lambda, rng));
  state.SetItemsProcessed(state.iterations());
  kova_rng_free(&rng);
}
BENCHMARK(BM_Poisson)->Arg(3)->Arg(9)->Arg(10)->Arg(1000);

static void BM_Gamma(benchmark::State &state) {
  KovaRng *rng = twister();
  const double a = state.range(0) / 10.0;
  for (auto _ : state) benchmark::DoNotOptimize(kova_rng_gamma(a, 1.0, rng));
  state.SetItemsProcessed(state.iterations());
  kova_rng_free(&rng);
}
BENCHMARK(BM_Gamma)->Arg(5)->Arg(25)->Arg(300);

static void BM_NcChi2(benchmark::State &state) {
  KovaRng *rng = twister();
  for (auto _ : state) benchmark::DoNotOptimize(kova_rng_ncchi2(3.0, 2.0, rng));
  state.SetItemsProcessed(state.iterations());
  kova_rng_free(&rng);
}
BENCHMARK(BM_NcChi2);

// Quasi-random inversions on a one-dimensional HALTON sequence.
static void BM_QuasiInversion(benchmark::State &state) {
  KovaRng *rng = kova_rng_create(KOVA_RNG_HALTON);
  kova_rng_sdim(rng, 1);
  const int law = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (law == 0) benchmark::DoNotOptimize(kova_rng_normal(rng));
    if (law == 1) benchmark::DoNotOptimize(kova_rng_poisson(30.0, rng));
    if (law == 2) benchmark::DoNotOptimize(kova_rng_gamma(2.5, 1.0, rng));
    if (law == 3) benchmark::DoNotOptimize(kova_rng_ncchi2(3.0, 2.0, rng));
  }
  state.SetItemsProcessed(state.iterations());
  kova_rng_free(&rng);
}
BENCHMARK(BM_QuasiInversion)->DenseRange(0, 3);

// One Gaussian cache fill of n normals per iteration.
static void BM_GaussCacheFill(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  kova_rand_init(KOVA_RNG_MERSENNE, 1, n);
  for (auto _ : state) benchmark::DoNotOptimize(kova_rand_gauss(n, 0, 0, KOVA_RNG_MERSENNE));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GaussCacheFill)->Arg(100)->Arg(10000);

// Normals per second through the indexed interface the pricing methods use:
// one kova_rand_normal call per normal, and block fills of n normals; on
// generator 0 (Knuth, the methods' default) and 6 (Mersenne twister).
static void BM_IndexedNormalSingle(benchmark::State &state) {
  const int gen = static_cast<int>(state.range(0));
  kova_rand_init(gen, 1, 0);
  for (auto _ : state) {
    const double z = kova_rand_normal(gen);
    benchmark::DoNotOptimize(z);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IndexedNormalSingle)->Arg(0)->Arg(6);

static void BM_IndexedNormalFill(benchmark::State &state) {
  const int gen = static_cast<int>(state.range(0));
  const long n = state.range(1);
  std::vector<double> z(static_cast<size_t>(n));
  kova_rand_init(gen, 1, 0);
  for (auto _ : state) {
    kova_rand_normal_fill(z.data(), n, gen);
    benchmark::DoNotOptimize(z.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  // The fill must give the stream of the single draws, spare included.
  kova_rand_init(gen, 1, 0);
  kova_rand_normal_fill(z.data(), n, gen);
  const double next = kova_rand_normal(gen);
  kova_rand_init(gen, 1, 0);
  for (long k = 0; k < n; k++)
    if (kova_rand_normal(gen) != z[static_cast<size_t>(k)]) {
      state.SkipWithError("the fill differs from the single draws");
      return;
    }
  if (kova_rand_normal(gen) != next) state.SkipWithError("the fill left another spare");
}
BENCHMARK(BM_IndexedNormalFill)->Args({0, 1000})->Args({6, 1000})->Args({0, 19});
