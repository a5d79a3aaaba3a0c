// The crisis time-change model's two Monte Carlo methods on the call and
// the Hawkes execution model's closed-form and simulated costs, each at its
// defaults, called through its record as the framework calls it. The prices
// are the methods' own values at the defaults (generator 0), checked in the
// tests against a quadrature of the model's price and against each other.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/ACDP1D/ACDP1D_STD/acdp1d_std.h"
#include "mod/HAWKES_TRADING/HAWKES_TRADING_STDt/hawkes_trading_stdt.h"
#include "opt/STD/STD.h"
#include "opt/STDt/STDt.h"

namespace {

// Checks the result labelled result ("Price" for the options, "Cost" for
// the execution problem).
void run(benchmark::State &state, Model &model, Option &opt, PricingMethod &met, double expected,
         const char *result = "Price") {
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, result), expected, 1e-5);
}

void BM_AcdpMcDirect(benchmark::State &s) {
  run(s, ACDP1D_model, STD_CallEuro, ACDP1D_STD_MC_Direct_ACDP, 12.082067);
}
void BM_AcdpMcPath(benchmark::State &s) {
  run(s, ACDP1D_model, STD_CallEuro, ACDP1D_STD_MC_Path_ACDP, 12.032707);
}
void BM_HawkesTradingCf(benchmark::State &s) {
  run(s, HAWKES_TRADING_model, STDt_OptimalExecution, HAWKES_TRADING_STDt_CF_AlfonsiBlanc,
      -379667.156468, "Cost");
}
void BM_HawkesTradingMc(benchmark::State &s) {
  run(s, HAWKES_TRADING_model, STDt_OptimalExecution, HAWKES_TRADING_STDt_MC_AlfonsiBlanc,
      -415642.994594, "Cost");
}

}  // namespace

BENCHMARK(BM_AcdpMcDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcdpMcPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HawkesTradingCf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HawkesTradingMc)->Unit(benchmark::kMillisecond);
