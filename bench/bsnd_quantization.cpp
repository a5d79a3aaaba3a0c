// Quantization trees of the N-dimensional Black-Scholes model: the nearest
// cell search on the shipped grids of 200 points (10^4 Gaussian queries per
// iteration), and the three tree methods at their defaults on the default
// model (3 assets at 100, 20 % volatility, no dividend, no correlation, 5 %
// annual rate) for the American basket put struck at 100 in one year. Each
// method's "Backward Price" is checked once, after the loop, against the
// value the method gives: with 200 cells per date in three dimensions the
// trees sit about 15 % above the price of this put (about 2.93).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/BSND/BSND_STDND/bsnd_quantization.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "opt/STDND/STDND.h"

namespace {

void data_dir() {
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
}

void BM_FastNearestCell(benchmark::State &state) {
  data_dir();
  const int d = static_cast<int>(state.range(0));
  char path[QUORVEL_MAX_PATH];
  QuantizationGrid g;
  if (tesselation_path(path, d, 200) != 0 || read_tesselation(path, d, 200, &g) != 0) {
    state.SkipWithError("no grid file");
    return;
  }
  std::mt19937_64 gen(1);
  std::normal_distribution<double> z;
  std::vector<double> y(static_cast<size_t>(10000) * d);
  for (double &v : y) v = z(gen);
  long sum = 0;
  for (auto _ : state)
    for (int s = 0; s < 10000; s++) sum += FastNearestCell(g, &y[static_cast<size_t>(s) * d]);
  benchmark::DoNotOptimize(sum);
}

void run_method(benchmark::State &state, PricingMethod &met, double low, double high) {
  data_dir();
  Model &model = BSND_model;
  Option &option = STDND_PutBasketAmer_nd;
  bench_default_records(model, option, met);
  const int status = bench_compute(state, model, option, met);
  const double value = res_value<double>(met, "Backward Price");
  if (status != 0 || !(value >= low && value <= high)) {
    char msg[200];
    std::snprintf(msg, sizeof msg, "wrong computation: status %d, value %.6g not in [%g, %g]",
                  status, value, low, high);
    state.SkipWithError(msg);
  }
  free_quorvel_method(&met);
  free_quorvel_option(&option);
  free_quorvel_model(&model);
}

void BM_Quantization_PutBasketAmer(benchmark::State &state) {
  run_method(state, BSND_STDND_MC_QuantizationND, 3.2, 3.5);
}
void BM_RandomQuantization_PutBasketAmer(benchmark::State &state) {
  run_method(state, BSND_STDND_MC_RandomQuantizationND, 3.2, 3.5);
}
void BM_QuantizationStored_PutBasketAmer(benchmark::State &state) {
  run_method(state, BSND_STDND_MC_QuantizationStoredND, 3.0, 3.35);
}

BENCHMARK(BM_FastNearestCell)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quantization_PutBasketAmer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RandomQuantization_PutBasketAmer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QuantizationStored_PutBasketAmer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
