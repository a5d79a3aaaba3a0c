// Two-asset lattices and American Monte Carlo methods at their default sizes
// on the default model (spots 100, volatilities 20 %, no correlation, 5 %
// interest, one year, strike 100).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/BS2D/bs2d.h"
#include "opt/STD2D/STD2D.h"

namespace {

// European call on the maximum (closed form) and American put on the
// minimum (four-branch tree at 1000 steps; 2000 steps move it by 1e-3).
constexpr double kCallMax = 17.51308;
constexpr double kPutMinAmer = 10.3073;

void run_method(benchmark::State &state, PricingMethod &m, Option &o, double expected, double tol) {
  BS2D_Init(&BS2D_model);
  o.Init(&o, &BS2D_model);
  m.Init(&m, &o);
  int status = 0;
  for (auto _ : state) {
    status = m.Compute(o.OptionParams, BS2D_model.ModelParams, &m);
  }
  bench_check_price(state, status, res_value<double>(m, "Price"), expected, tol);
}

// 100 steps: within 0.5 % of the closed form (European) or of the fine tree.
void BM_TR_BoyleEvnineGibbs_CallMaxEuro(benchmark::State &state) {
  run_method(state, BS2D_STD2D_TR_BoyleEvnineGibbs, STD2D_CallMaximumEuro, kCallMax, 0.09);
}
void BM_TR_BoyleEvnineGibbs_PutMinAmer(benchmark::State &state) {
  run_method(state, BS2D_STD2D_TR_BoyleEvnineGibbs, STD2D_PutMinimumAmer, kPutMinAmer, 0.05);
}
void BM_TR_KamradRitchken_PutMinAmer(benchmark::State &state) {
  run_method(state, BS2D_STD2D_TR_KamradRitchken, STD2D_PutMinimumAmer, kPutMinAmer, 0.05);
}
void BM_TR_ProductTR_PutMinAmer(benchmark::State &state) {
  run_method(state, BS2D_STD2D_TR_ProductTR, STD2D_PutMinimumAmer, kPutMinAmer, 0.05);
}
// Monte Carlo at the defaults: within 3 % (regression, 20 dates, 50000
// paths); the quantization's grid of 250 points for 20 dates lies about
// 4.5 % high (it falls to 1 % with 1000 points and 10 dates).
void BM_MC_LongstaffSchwartz2d_PutMinAmer(benchmark::State &state) {
  run_method(state, BS2D_STD2D_MC_LongstaffSchwartz2D, STD2D_PutMinimumAmer, kPutMinAmer, 0.31);
}
void BM_MC_RandomQuantization2d_PutMinAmer(benchmark::State &state) {
  run_method(state, BS2D_STD2D_MC_RandomQuantization2D, STD2D_PutMinimumAmer, kPutMinAmer, 0.6);
}
// Without dividends the American call on the maximum is the European one:
// within 2 %.
void BM_MC_JainOosterlee2D_CallMaxAmer(benchmark::State &state) {
  run_method(state, BS2D_STD2D_MC_JainOosterlee2D, STD2D_CallMaximumAmer, kCallMax, 0.35);
}

BENCHMARK(BM_TR_BoyleEvnineGibbs_CallMaxEuro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TR_BoyleEvnineGibbs_PutMinAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TR_KamradRitchken_PutMinAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TR_ProductTR_PutMinAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MC_LongstaffSchwartz2d_PutMinAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MC_RandomQuantization2d_PutMinAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MC_JainOosterlee2D_CallMaxAmer)->Unit(benchmark::kMillisecond);

}  // namespace
