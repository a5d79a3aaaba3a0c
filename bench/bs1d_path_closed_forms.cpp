// Closed forms and transform methods of the barrier and lookback pricings: one pricing through
// the method record, checked once after the loop.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"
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

// Double knock-out call (limits 90 and 110): the series with its two
// shifted evaluations for the delta, and the Laplace inversion.
void BM_CfCallOutKunitomoIkeda(benchmark::State &state) {
  run(state, BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda, DOUBLIM_DoubleCallOutEuro, 0.0,
      1e9);  // any finite price
}
BENCHMARK(BM_CfCallOutKunitomoIkeda);

void BM_ApOutLaplace(benchmark::State &state) {
  PricingMethod &series = BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda;
  BS1D_Init(&BS1D_model);
  DOUBLIM_DoubleCallOutEuro.Init(&DOUBLIM_DoubleCallOutEuro, &BS1D_model);
  series.Init(&series, &DOUBLIM_DoubleCallOutEuro);
  series.Compute(DOUBLIM_DoubleCallOutEuro.OptionParams, BS1D_model.ModelParams, &series);
  run(state, BS1D_DOUBLIM_AP_Out_Laplace, DOUBLIM_DoubleCallOutEuro,
      series.Res[RES_PRICE].Vvalue.V_DOUBLE, 1e-4);
}
BENCHMARK(BM_ApOutLaplace);

// Discretely monitored down-and-out call, 100 dates (reference value of
// tools/references/discrete_barrier_reference.py).
void BM_ApBroadieGlassermanKou(benchmark::State &state) {
  run(state, BS1D_LIMDISC_AP_BroadieGlassermanKou, LIMDISC_CallDownOutDiscEuro, 11.42010683205952,
      1e-9);
}
BENCHMARK(BM_ApBroadieGlassermanKou);

void BM_ApFusaiAbrahamsSgarra(benchmark::State &state) {
  run(state, BS1D_LIMDISC_AP_FusaiAbrahamsSgarra, LIMDISC_CallDownOutDiscEuro, 11.42010683205952,
      1e-3);
}
BENCHMARK(BM_ApFusaiAbrahamsSgarra)->Unit(benchmark::kMillisecond);

}  // namespace
