// Hedging simulators of the barrier and path-dependent families: one run of
// 1000 paths with 50 hedging dates, the closed form as the hedging method;
// the run's status and a finite mean P&L are checked once after the loop
// (its value depends on the monitoring at hedging dates only).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/dynamic_tests.h"
#include "common/error_msg.h"
#include "common/var.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BS1D/bs1d_hedging.h"

namespace {

void run(benchmark::State &state, DynamicTest &t, PricingMethod &met, Option &o) {
  InitErrorMsg();
  BS1D_Init(&BS1D_model);
  o.Init(&o, &BS1D_model);
  t.Init(&t, &o);
  t.Par[HEDGE_PATH_NUMBER].Vvalue.V_LONG = 1000;
  t.Par[HEDGE_HEDGE_NUMBER].Vvalue.V_LONG = 50;
  met.Init(&met, &o);
  int status = 0;
  for (auto _ : state) status = t.Simulator(o.OptionParams, BS1D_model.ModelParams, &met, &t);
  const double mean = res_value<double>(t, "Mean_P&l");
  bench_check_price(state, status, std::isfinite(mean) ? 0.0 : mean, 0.0, 1e-12);
  FreeTest(&t);
}

void BM_LimHedging(benchmark::State &state) {
  run(state, BS1D_LIM_test, BS1D_LIM_CF_CallDownOut, LIM_CallDownOutEuro);
}
BENCHMARK(BM_LimHedging)->Unit(benchmark::kMillisecond);

void BM_PadHedging(benchmark::State &state) {
  run(state, BS1D_PAD_test, BS1D_PAD_CF_Floating_CallLookBack, PAD_LookBackCallFloatingEuro);
}
BENCHMARK(BM_PadHedging)->Unit(benchmark::kMillisecond);

}  // namespace
