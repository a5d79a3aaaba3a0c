// Approximation and transform methods of the fixed-strike Asian call on the
// continuous average at the defaults (S = K = 100, one year, 20% volatility,
// 10% interest): one pricing through the method record, checked once after
// the loop against the reviewed value.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/bs1d.h"

namespace {

void run(benchmark::State &state, PricingMethod &m, double expected) {
  BS1D_Init(&BS1D_model);
  Option &o = PAD_AsianCallFixedEuro;
  o.Init(&o, &BS1D_model);
  m.Init(&m, &o);
  int status = 0;
  for (auto _ : state) status = m.Compute(o.OptionParams, BS1D_model.ModelParams, &m);
  bench_check_price(state, status, m.Res[RES_PRICE].Vvalue.V_DOUBLE, expected, 6e-5);
}

// 2 x 60 x 60 integrand values, each with its 60-node inner rule.
void BM_ApFixedAsianThompsonUp(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FixedAsian_ThompsonUp, 6.9182);
}
BENCHMARK(BM_ApFixedAsianThompsonUp)->Unit(benchmark::kMillisecond);

void BM_ApFixedAsianThompsonLow(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FixedAsian_ThompsonLow, 6.9166);
}
BENCHMARK(BM_ApFixedAsianThompsonLow)->Unit(benchmark::kMillisecond);

void BM_ApFixedAsianLaplace(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FixedAsian_Laplace, 6.9169);
}
BENCHMARK(BM_ApFixedAsianLaplace)->Unit(benchmark::kMillisecond);

// 331 Laplace points, each with 661 Fourier points (price and delta share
// the transform values).
void BM_ApFixedAsianLaplaceFourier(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FixedAsian_LaplaceFourier, 6.9169);
}
BENCHMARK(BM_ApFixedAsianLaplaceFourier)->Unit(benchmark::kMillisecond);

// Four moments, each from 26 Cauchy integrals of 100 Mellin transforms.
void BM_ApFixedAsianFusaiTagliani(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FixedAsian_FusaiTagliani, 6.9159);
}
BENCHMARK(BM_ApFixedAsianFusaiTagliani)->Unit(benchmark::kMillisecond);

}  // namespace
