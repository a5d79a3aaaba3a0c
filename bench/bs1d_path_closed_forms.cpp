// Closed forms of the barrier and lookback pricings: one pricing through
// the method record, checked once after the loop.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/bs1d.h"

namespace {

void run(benchmark::State &state, PricingMethod &m, Option &o, double expected, double tol) {
  BS1D_Init(&BS1D_model);
  o.Init(&o, &BS1D_model);
  m.Init(&m, &o);
  int status = 0;
  for (auto _ : state) status = m.Compute(o.OptionParams, BS1D_model.ModelParams, &m);
  bench_check_price(state, status, m.Res[RES_PRICE].Vvalue.V_DOUBLE, expected, tol);
}

// Down-and-out call at the defaults (limit 90, rebate 10).
void BM_CfCallDownOut(benchmark::State &state) {
  double price = 0, delta = 0;
  bs1d_lim_reiner_rubinstein(BS1D_LIM_CALL_DOWN_OUT, 100, 100, 90, 10, 1, std::log(1.1), 0, 0.2,
                             &price, &delta);
  run(state, BS1D_LIM_CF_CallDownOut, LIM_CallDownOutEuro, price, 1e-12);
}
BENCHMARK(BM_CfCallDownOut);

// Fixed-strike lookback call at the defaults.
void BM_CfFixedCallLookBack(benchmark::State &state) {
  run(state, BS1D_PAD_CF_Fixed_CallLookBack, PAD_LookBackCallFixedEuro, 21.318, 5e-4);
}
BENCHMARK(BM_CfFixedCallLookBack);

}  // namespace
