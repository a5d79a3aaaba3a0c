#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/dynamic_tests.h"
#include "kova/kova_vector.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/BS2D/BS2D_STD2Dg/bs2d_std2dg.h"
#include "mod/BS2D/bs2d.h"
#include "opt/STD2D/STD2D.h"
#include "opt/STD2Dg/STD2Dg.h"

namespace {

// Prices at the model's and options' defaults (spots 100, volatilities 20%,
// no correlation, 5% interest, one year; strike 100, ratio 1 for the
// exchange, spread strike 2). The two-asset closed forms agree with a
// million-path simulation; the spread value is the conditional
// one-dimensional integral of the tests.
constexpr double kCallMax = 17.51308;
constexpr double kPutMin = 9.74387;
constexpr double kSpread = 10.32027;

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

void BM_CF_CallMax(benchmark::State &state) {
  run_method(state, BS2D_STD2D_CF_CallMax, STD2D_CallMaximumEuro, kCallMax, 1e-4);
}
void BM_CF_PutMin(benchmark::State &state) {
  run_method(state, BS2D_STD2D_CF_PutMin, STD2D_PutMinimumEuro, kPutMin, 1e-4);
}
// Ten thousand draws (the default): within about 4 standard errors.
void BM_MC_Standard2D_CallMax(benchmark::State &state) {
  run_method(state, BS2D_STD2D_MC_Standard2D, STD2D_CallMaximumEuro, kCallMax, 0.6);
}
void BM_AP_Spread_Carmona(benchmark::State &state) {
  run_method(state, BS2D_STD2Dg_AP_Spread_Carmona, STD2Dg_CallSpread2dEuro, kSpread, 1e-3);
}
void BM_AP_Spread_Bjerksund(benchmark::State &state) {
  run_method(state, BS2D_STD2Dg_AP_Spread_Bjerksund, STD2Dg_CallSpread2dEuro, kSpread, 1e-3);
}
void BM_AP_Spread_HurdZhou_bs(benchmark::State &state) {
  run_method(state, BS2D_STD2Dg_AP_Spread_HurdZhou_bs, STD2Dg_CallSpread2dEuro, kSpread, 1e-3);
}

// The hedging test with the closed form: 100 paths of 50 hedging dates.
void BM_HedgeCallMax(benchmark::State &state) {
  BS2D_Init(&BS2D_model);
  Option &o = STD2D_CallMaximumEuro;
  o.Init(&o, &BS2D_model);
  PricingMethod &m = BS2D_STD2D_CF_CallMax;
  m.Init(&m, &o);
  DynamicTest &t = BS2D_STD2D_test;
  t.Init(&t, &o);
  par_value<long>(t, "PathNumber") = 100;
  par_value<long>(t, "HedgeNumber") = 50;
  par_value<int>(t, "BrownianBridge") = 0;
  int status = 0;
  for (auto _ : state) {
    status = t.Simulator(o.OptionParams, BS2D_model.ModelParams, &m, &t);
  }
  // The mean profit and loss of an exact-delta hedge is small.
  bench_check_price(state, status, res_value<double>(t, "Mean_P&l"), 0.0, 1.0);
  for (VAR &r : res_entries(t))
    if (KovaVect **series = quorvel_value_field<KovaVect *>(r)) kova_vect_free(series);
}

// The finite-difference schemes at their default grids. European ones on the
// call on the maximum, within 1 % of the closed form; American ones on the
// put on the minimum, within 1 % of 10.29 (projected SOR on 200 x 200 nodes
// and 200 steps, policy iteration on 160 x 160 nodes and 160 steps).
constexpr double kPutMinAmer = 10.29;
void BM_FD_Adi(benchmark::State &state) {
  run_method(state, BS2D_STD2D_FD_Adi, STD2D_CallMaximumEuro, kCallMax, 0.01 * kCallMax);
}
void BM_FD_Explicit(benchmark::State &state) {
  run_method(state, BS2D_STD2D_FD_Explicit, STD2D_CallMaximumEuro, kCallMax, 0.01 * kCallMax);
}
void BM_FD_Multigrid_Euro(benchmark::State &state) {
  run_method(state, BS2D_STD2D_FD_Multigrid, STD2D_CallMaximumEuro, kCallMax, 0.01 * kCallMax);
}
void BM_FD_GMRES(benchmark::State &state) {
  run_method(state, BS2D_STD2D_FD_GMRES, STD2D_CallMaximumEuro, kCallMax, 0.01 * kCallMax);
}
void BM_FD_BCGStab(benchmark::State &state) {
  run_method(state, BS2D_STD2D_FD_BCGStab, STD2D_CallMaximumEuro, kCallMax, 0.01 * kCallMax);
}
void BM_FD_Psor2d_Amer(benchmark::State &state) {
  run_method(state, BS2D_STD2D_FD_Psor, STD2D_PutMinimumAmer, kPutMinAmer, 0.01 * kPutMinAmer);
}
void BM_FD_Howard2d(benchmark::State &state) {
  run_method(state, BS2D_STD2D_FD_Howard, STD2D_PutMinimumAmer, kPutMinAmer, 0.01 * kPutMinAmer);
}
void BM_FD_FMGH2d(benchmark::State &state) {
  run_method(state, BS2D_STD2D_FD_FMGH, STD2D_PutMinimumAmer, kPutMinAmer, 0.01 * kPutMinAmer);
}
void BM_FD_FVExpl(benchmark::State &state) {
  run_method(state, BS2D_STD2D_FD_VFExplicit, STD2D_PutMinimumAmer, kPutMinAmer,
             0.01 * kPutMinAmer);
}

BENCHMARK(BM_CF_CallMax)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CF_PutMin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MC_Standard2D_CallMax)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AP_Spread_Carmona)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AP_Spread_Bjerksund)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AP_Spread_HurdZhou_bs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HedgeCallMax)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_Adi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_Explicit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_Multigrid_Euro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_GMRES)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_BCGStab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_Psor2d_Amer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_Howard2d)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_FMGH2d)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_FVExpl)->Unit(benchmark::kMillisecond);

}  // namespace
