#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"

namespace {

// One method at its default sizes on the default American put; the price
// and delta of the last run are reported as counters, and the price is
// checked against the reference.
void run_default(benchmark::State &state, PricingMethod &m) {
  BS1D_Init(&BS1D_model);
  STD_PutAmer.Init(&STD_PutAmer, &BS1D_model);
  m.Init(&m, &STD_PutAmer);
  int status = 0;
  for (auto _ : state) {
    status = m.Compute(STD_PutAmer.OptionParams, BS1D_model.ModelParams, &m);
  }
  const double price = res_value<double>(m, "Price"), delta = res_value<double>(m, "Delta");
  state.counters["status"] = status;
  state.counters["price"] = price;
  state.counters["delta"] = delta;
  bench_check_price(state, status, price, BENCH_PUT_AMER, 0.1);
}

// "MC_MLSM_WangCaflisch": 120000 paths, 100 dates, canonical basis of 10.
void BM_DispersedStartDefault(benchmark::State &state) {
  run_default(state, BS1D_STD_MC_MLSM_WANGCAFLISCH);
}
BENCHMARK(BM_DispersedStartDefault)->Unit(benchmark::kMillisecond);

// "MC_BartyRoyStrugarek": 50000 iterations, 10 dates.
void BM_KernelDefault(benchmark::State &state) { run_default(state, BS1D_STD_MC_BGRS); }
BENCHMARK(BM_KernelDefault)->Unit(benchmark::kMillisecond);

}  // namespace
