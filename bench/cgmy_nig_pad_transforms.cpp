// Discretely monitored lookback and Asian options under CGMY and NIG at the
// models' and options' defaults (S = 100, T = 1, R = 10 %): the floating
// lookback call by the Fourier extremum recursion (252 dates, 2N + 1 = 8193
// frequencies, transforms of length 16384) and the fixed Asian call by the
// backward convolution (80 dates, value grids of a few thousand points
// sized from the increment's law). The expected prices are the methods'
// own at these sizes; the continuously averaged calls are about 6.895
// (CGMY) and 6.471 (NIG), from the convolution at 40 to 100 dates
// extrapolated in 1/n (NIG also by a Monte Carlo of exact increments).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "opt/PAD/PAD.h"

namespace {

void run_method(benchmark::State &state, Model &model, int (*init)(Model *), Option &opt,
                PricingMethod &met, double expected) {
  InitErrorMsg();
  model.init = 0;
  init(&model);
  opt.init = 0;
  opt.Init(&opt, &model);
  met.init = 0;
  met.Init(&met, &opt);
  int status = 0;
  for (auto _ : state) status = met.Compute(opt.OptionParams, model.ModelParams, &met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, 1e-5);
}

}  // namespace

static void BM_CgmyFftFloatingLookbackCall(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, PAD_LookBackCallFloatingEuro,
             CGMY1D_PAD_FFT_CGMY_FloatingLookback, 16.567349);
}
BENCHMARK(BM_CgmyFftFloatingLookbackCall)->Unit(benchmark::kMillisecond);

static void BM_NigFftFloatingLookbackCall(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, PAD_LookBackCallFloatingEuro,
             NIG1D_PAD_FFT_NIG_FloatingLookback, 16.226791);
}
BENCHMARK(BM_NigFftFloatingLookbackCall)->Unit(benchmark::kMillisecond);

static void BM_CgmyCernyKyriakouFixedAsianCall(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, PAD_AsianCallFixedEuro,
             CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian, 6.887380);
}
BENCHMARK(BM_CgmyCernyKyriakouFixedAsianCall)->Unit(benchmark::kMillisecond);

static void BM_NigCernyKyriakouFixedAsianCall(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, PAD_AsianCallFixedEuro,
             NIG1D_PAD_AP_CernyKyriakou_NIG_FixedAsian, 6.461575);
}
BENCHMARK(BM_NigCernyKyriakouFixedAsianCall)->Unit(benchmark::kMillisecond);
