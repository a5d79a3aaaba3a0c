// Monte Carlo, grid and tree methods of the path-dependent pricing at their
// defaults (S = K = 100, one year, 20% volatility, 10% interest): one
// pricing through the method record, checked once after the loop against the
// continuous-average price (Asian) or the closed form (lookback), within the
// method's accuracy at its defaults.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/bs1d.h"

namespace {

constexpr double kAsian = 6.9169;      // continuous-average fixed call
constexpr double kLookback = 21.3180;  // fixed lookback call on the maximum

void run(benchmark::State &state, PricingMethod &m, Option &o, double expected, double tol) {
  BS1D_Init(&BS1D_model);
  o.Init(&o, &BS1D_model);
  m.Init(&m, &o);
  int status = 0;
  for (auto _ : state) status = m.Compute(o.OptionParams, BS1D_model.ModelParams, &m);
  bench_check_price(state, status, m.Res[RES_PRICE].Vvalue.V_DOUBLE, expected, tol);
}

// 20000 paths of 50 bridge steps (100 normals each).
void BM_McFixedAsianKemnaVorst(benchmark::State &state) {
  run(state, BS1D_PAD_MC_FixedAsian_KemnaVorst, PAD_AsianCallFixedEuro, kAsian, 0.01);
}
BENCHMARK(BM_McFixedAsianKemnaVorst)->Unit(benchmark::kMillisecond);

// 50000 paths of 100 trapezoidal steps (standard error about 0.04).
void BM_McFloatingAsianStandard(benchmark::State &state) {
  run(state, BS1D_PAD_MC_FloatingAsian_Standard, PAD_AsianCallFloatingEuro, 7.14, 0.2);
}
BENCHMARK(BM_McFloatingAsianStandard)->Unit(benchmark::kMillisecond);

// 10000 exact draws of the terminal spot and the maximum.
void BM_McLookBackMaxAndersen(benchmark::State &state) {
  run(state, BS1D_PAD_MC_LookBackMax_Andersen, PAD_LookBackCallFixedEuro, kLookback, 0.3);
}
BENCHMARK(BM_McLookBackMaxAndersen)->Unit(benchmark::kMillisecond);

// 201 x 201 cells over about 520 explicit steps.
void BM_FdExplicitLookback(benchmark::State &state) {
  run(state, BS1D_PAD_FD_ExplicitLookback, PAD_LookBackCallFixedEuro, kLookback, 0.01 * kLookback);
}
BENCHMARK(BM_FdExplicitLookback)->Unit(benchmark::kMillisecond);

// 1000 space steps, 1000 Crank-Nicolson steps.
void BM_FdFixedAsianRodgerShi(benchmark::State &state) {
  run(state, BS1D_PAD_FD_FixedAsian_RodgerShi, PAD_AsianCallFixedEuro, kAsian, 1e-2);
}
BENCHMARK(BM_FdFixedAsianRodgerShi)->Unit(benchmark::kMillisecond);

// 500 steps on a grid of 751 nodes.
void BM_FdFixedAsianRodgerShi2(benchmark::State &state) {
  run(state, BS1D_PAD_FD_FixedAsian_RodgerShi2, PAD_AsianCallFixedEuro, kAsian, 1e-2);
}
BENCHMARK(BM_FdFixedAsianRodgerShi2)->Unit(benchmark::kMillisecond);

// 50 steps, 14 average nodes per step.
void BM_TrAsianFsg(benchmark::State &state) {
  run(state, BS1D_PAD_TR_Asian_FSG, PAD_AsianCallFixedEuro, 6.91, 5e-3);
}
BENCHMARK(BM_TrAsianFsg)->Unit(benchmark::kMillisecond);

// 200 steps, tolerance 1e-4.
void BM_TrAsianSingularPointsSup(benchmark::State &state) {
  run(state, BS1D_PAD_TR_Asian_SingularPointsSup, PAD_AsianCallFixedEuro, 6.918, 1e-3);
}
BENCHMARK(BM_TrAsianSingularPointsSup)->Unit(benchmark::kMillisecond);

}  // namespace
