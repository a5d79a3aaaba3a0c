// The regression Monte Carlo of the callable bonds at the model's and
// options' defaults (spot 100.55, 5% rate, volatility 0.2, total loss at
// default; strike 100, call price and trigger 103, coupon 14.4 a year) with
// 2000 paths, the default basis and 4 steps per day, each called through its
// record as the framework calls it; and the expansion of the local
// volatility model with Hull-White rates at its defaults. The Monte Carlo
// prices are the values the method gives with generator 0 (the regression
// sweeps are deterministic for a fixed key); the expansion's price is its
// own value, checked in the tests against the Black limit and a
// finite-difference solution.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/LOCAL_VOL/LOCAL_VOL_CALLABLE/local_vol_callable.h"
#include "mod/LOCVOLHW1D/LOCVOLHW1D_STD/locvolhw1d_std.h"
#include "opt/CALLABLE/CALLABLE.h"
#include "opt/STD/STD.h"

namespace {

constexpr long kPaths = 2000;

void callable(benchmark::State &state, Option &opt, double expected) {
  Model &model = LOCAL_VOL_model;
  PricingMethod &met = LOCAL_VOL_CALLABLE_MC_RIBSDE;
  bench_default_records(model, opt, met);
  par_value<long>(met, "Nb iterations") = kPaths;
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, 1e-6);
}

void BM_LocalVolNoCall(benchmark::State &s) { callable(s, CALLABLE_NoCall, 102.0637272); }
void BM_LocalVolStdCall(benchmark::State &s) { callable(s, CALLABLE_StdCall, 103.7543718); }
void BM_LocalVolPathDepCall(benchmark::State &s) { callable(s, CALLABLE_PathDepCall, 106.3806537); }
void BM_LocalVolHighlyPathDepCall(benchmark::State &s) {
  callable(s, CALLABLE_HighlyPathDepCall, 105.9991598);
}
void BM_LocalVolIntermittentCall(benchmark::State &s) {
  callable(s, CALLABLE_IntermittentCall, 103.7543718);
}

void BM_LocvolhwApBgm(benchmark::State &state) {
  Model &model = LOCVOLHW1D_model;
  Option &opt = STD_CallEuro;
  PricingMethod &met = LOCVOLHW1D_STD_AP_BGM_Locvolhw;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), 4.262693145, 2e-9);
}

}  // namespace

BENCHMARK(BM_LocalVolNoCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalVolStdCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalVolPathDepCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalVolHighlyPathDepCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalVolIntermittentCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocvolhwApBgm)->Unit(benchmark::kMicrosecond);
