// Importance-sampling, stratified and exact Asian Monte Carlo, the
// moving-average regression Monte Carlo and the floating lookback trees, at
// their default sizes: one pricing through the method record, checked once
// after the loop.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/bs1d.h"

namespace {

void run(benchmark::State &state, PricingMethod &m, Option &o, double expected, double tol) {
  BS1D_model.init = 0;
  BS1D_Init(&BS1D_model);
  o.init = 0;
  o.Init(&o, &BS1D_model);
  m.init = 0;
  m.Init(&m, &o);
  int status = 0;
  for (auto _ : state) status = m.Compute(o.OptionParams, BS1D_model.ModelParams, &m);
  bench_check_price(state, status, m.Res[RES_PRICE].Vvalue.V_DOUBLE, expected, tol);
}

// Asian call at the defaults: 6.9169 on the continuous average; the
// 360-date average lies about 0.016 above it.
void BM_McFixedAsianGlassermann(benchmark::State &state) {
  run(state, BS1D_PAD_MC_FixedAsian_Glassermann, PAD_AsianCallFixedEuro, 6.93, 0.1);
}
BENCHMARK(BM_McFixedAsianGlassermann)->Unit(benchmark::kMillisecond);

void BM_McFixedAsianStratification(benchmark::State &state) {
  run(state, BS1D_PAD_MC_FixedAsian_Stratification, PAD_AsianCallFixedEuro, 6.933, 0.01);
}
BENCHMARK(BM_McFixedAsianStratification)->Unit(benchmark::kMillisecond);

void BM_McFixedAsianStratificationAdaptive(benchmark::State &state) {
  run(state, BS1D_PAD_MC_FixedAsian_StratificationAdaptive, PAD_AsianCallFixedEuro, 6.933, 0.01);
}
BENCHMARK(BM_McFixedAsianStratificationAdaptive)->Unit(benchmark::kMillisecond);

void BM_McFixedAsianRobbinsMonro(benchmark::State &state) {
  run(state, BS1D_PAD_MC_FixedAsian_RobbinsMonro, PAD_AsianCallFixedEuro, 6.9169, 0.1);
}
BENCHMARK(BM_McFixedAsianRobbinsMonro)->Unit(benchmark::kMillisecond);

void BM_McFixedAsianExact(benchmark::State &state) {
  run(state, BS1D_PAD_MC_FixedAsian_Exact, PAD_AsianCallFixedEuro, 6.9169, 0.04);
}
BENCHMARK(BM_McFixedAsianExact)->Unit(benchmark::kMillisecond);

// Moving-average fixed call: 50 dates, window 5, 50000 paths.
void BM_McMovingAverage(benchmark::State &state) {
  run(state, BS1D_PAD_MC_MovingAverage_BernhartTankovWarin, PAD_MovingAverageCallFixedAmer, 13.6,
      0.3);
}
BENCHMARK(BM_McMovingAverage)->Unit(benchmark::kMillisecond);

// Floating lookback call at its minimum, 20000 steps: 19.3534 (continuous
// monitoring 19.4103).
void BM_TrBabbsCall(benchmark::State &state) {
  run(state, BS1D_PAD_TR_Babbs_Call, PAD_LookBackCallFloatingEuro, 19.3534, 1e-3);
}
BENCHMARK(BM_TrBabbsCall)->Unit(benchmark::kMillisecond);

void BM_TrBabbsPutAmer(benchmark::State &state) {
  run(state, BS1D_PAD_TR_Babbs_Put, PAD_LookBackPutFloatingAmer, 13.9287, 1e-3);
}
BENCHMARK(BM_TrBabbsPutAmer)->Unit(benchmark::kMillisecond);

}  // namespace
