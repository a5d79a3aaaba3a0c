// The Heston American Monte Carlo methods at their own defaults and the
// model's (spot 100, one year, V0 = theta = 0.01, kappa 2, sigma 0.2, rho
// 0.5, 10% annual interest) on the American put at strike 100, called
// through their records. The price of the last run is checked once after the
// loop against a band around the fine-grid Longstaff-Schwartz value 1.46:
// each method's own exercise grid and estimator put it within the band.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"
#include "opt/STD/STD.h"

namespace {

constexpr double kPutAmer = 1.46;  // 100 dates, 200000 paths

// Checks the method's result labelled result.
void price(benchmark::State &state, PricingMethod &met, double tol, const char *result = "Price") {
  Model &model = HES1D_model;
  Option &opt = STD_PutAmer;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, result), kPutAmer, tol);
}

// 50000 paths, 20 dates.
void BM_HestonAmLongstaffSchwartz(benchmark::State &s) {
  price(s, HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz, 0.1);
}
// 50000 primal paths, 500 dual paths with 500 nested paths, 10 dates.
void BM_HestonAmAndersenBroadie(benchmark::State &s) {
  price(s, HES1D_STD_MC_AM_Alfonsi_AndersenBroadie, 0.2);
}
// 50000 paths, 20 dates, window 5, Andersen-like initial policy.
void BM_HestonAmIterative(benchmark::State &s) {
  price(s, HES1D_STD_MC_AM_Alfonsi_Iterative, 0.15, "Price by 2nd Strategy");
}
// 50000 single-path simulations of 20 dates.
void BM_HestonAmMlsm(benchmark::State &s) { price(s, HES1D_STD_MC_AM_Alfonsi_MLSM, 0.1); }
// 1000 paths, 30 dates: 29 million kernel weights.
void BM_HestonAmMalliavin(benchmark::State &s) { price(s, HES1D_STD_MC_MALLIAVIN_HESTON, 0.25); }
// 100000 calibration and 200000 pricing paths, 30 dates, 64 bundles.
void BM_HestonAmBundling(benchmark::State &s) {
  price(s, HES1D_STD_MC_JainOosterlee_Heston, 0.2, "Direct Estimator");
}

}  // namespace

BENCHMARK(BM_HestonAmLongstaffSchwartz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAmAndersenBroadie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAmIterative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAmMlsm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAmMalliavin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAmBundling)->Unit(benchmark::kMillisecond);
