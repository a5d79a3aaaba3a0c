// Approximation and transform methods of the fixed-strike Asian call on the
// continuous average at the defaults (S = K = 100, one year, 20% volatility,
// 10% interest): one pricing through the method record, checked once after
// the loop against the reviewed value.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/bs1d.h"

namespace {

void run(benchmark::State &state, PricingMethod &m, double expected,
         std::initializer_list<NamedValue> pars = {}, Option &o = PAD_AsianCallFixedEuro,
         double tol = 6e-5) {
  BS1D_Init(&BS1D_model);
  o.Init(&o, &BS1D_model);
  m.init = 0;
  m.Init(&m, &o);
  set_pars(m, pars);
  int status = 0;
  for (auto _ : state) status = m.Compute(o.OptionParams, BS1D_model.ModelParams, &m);
  bench_check_price(state, status, m.Res[RES_PRICE].Vvalue.V_DOUBLE, expected, tol);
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

// Both conditioning variables: 2 level searches over 5 (4) time nodes.
void BM_ApFixedAsianLordLowGeometric(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FixedAsian_LordLow, 6.9166, {{"Conditioning Method", 1}});
}
BENCHMARK(BM_ApFixedAsianLordLowGeometric)->Unit(benchmark::kMicrosecond);

void BM_ApFixedAsianLordLowApproximation(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FixedAsian_LordLow, 6.9165, {{"Conditioning Method", 2}});
}
BENCHMARK(BM_ApFixedAsianLordLowApproximation)->Unit(benchmark::kMicrosecond);

// Two levels and two 5 x 60 double integrals, each with its shifted-
// lognormal fits at the 10 time nodes.
void BM_ApFixedAsianLordUp(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FixedAsian_LordUp, 6.9180, {{"Conditioning Method", 1}});
}
BENCHMARK(BM_ApFixedAsianLordUp)->Unit(benchmark::kMicrosecond);

// Eight levels and eight double integrals (the scale fit at both spots).
void BM_ApFixedAsianLordUpQuad(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FixedAsian_LordUp, 6.9180, {{"Conditioning Method", 2}});
}
BENCHMARK(BM_ApFixedAsianLordUpQuad)->Unit(benchmark::kMicrosecond);

// 100 Crank-Nicolson steps on 100 nodes.
void BM_ApFixedAsianZhang(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FixedAsian_Zhang, 6.9171);
}
BENCHMARK(BM_ApFixedAsianZhang)->Unit(benchmark::kMicrosecond);

void BM_ApFloatingAsianZhang(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FloatingAsian_Zhang, 2.5295, {}, PAD_AsianPutFloatingEuro);
}
BENCHMARK(BM_ApFloatingAsianZhang)->Unit(benchmark::kMicrosecond);

// The discrete average of 12 and of 200 dates (the default): conjugate
// gradients over 14 and 202 unknowns.
void BM_ApFixedAsianCarmonaDurlemann12(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FixedAsian_CarmonaDurlemann, 7.4195, {{"Nb of Monitoring Dates", 12}});
}
BENCHMARK(BM_ApFixedAsianCarmonaDurlemann12)->Unit(benchmark::kMillisecond);

void BM_ApFixedAsianCarmonaDurlemann200(benchmark::State &state) {
  run(state, BS1D_PAD_AP_FixedAsian_CarmonaDurlemann, 6.9468);
}
BENCHMARK(BM_ApFixedAsianCarmonaDurlemann200)->Unit(benchmark::kMillisecond);

}  // namespace
