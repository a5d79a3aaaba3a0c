// The CGMY and NIG Monte Carlo of continuously monitored lookbacks and of
// Asians with continuous averaging at their default sizes (10^5 paths, 100
// grid steps for the lookbacks) on the models' default parameters and
// options (S = K = E = 100, T = 1, R = 10 %). Each computation builds its
// size tables afresh (10^5 cells, 10^6 for the CGMY floating-strike Asian).
// The expected prices are the default runs' with generator 0, which repeats
// draw for draw; their 95 % half-widths are 0.02 to 0.045.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "opt/PAD/PAD.h"

namespace {

void run_method(benchmark::State &state, Model &model, int (*init)(Model *), Option &opt,
                PricingMethod &met, double expected) {
  InitErrorMsg();
  init(&model);
  opt.Init(&opt, &model);
  met.Init(&met, &opt);
  int status = 0;
  for (auto _ : state) status = met.Compute(opt.OptionParams, model.ModelParams, &met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, 1e-5);
}

}  // namespace

static void BM_CgmyMcFixedLookbackCall(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, PAD_LookBackCallFixedEuro,
             CGMY1D_PAD_MC_CGMY_FixedLookback, 17.639246);
}
BENCHMARK(BM_CgmyMcFixedLookbackCall)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_CgmyMcFloatingLookbackPut(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, PAD_LookBackPutFloatingEuro,
             CGMY1D_PAD_MC_CGMY_FloatingLookback, 8.548337);
}
BENCHMARK(BM_CgmyMcFloatingLookbackPut)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_CgmyMcFixedAsianCall(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, PAD_AsianCallFixedEuro,
             CGMY1D_PAD_MC_CGMY_FixedAsian, 6.915368);
}
BENCHMARK(BM_CgmyMcFixedAsianCall)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_CgmyMcFloatingAsianCall(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, PAD_AsianCallFloatingEuro,
             CGMY1D_PAD_MC_CGMY_FloatingAsian, 7.196615);
}
BENCHMARK(BM_CgmyMcFloatingAsianCall)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_NigMcFixedLookbackCall(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, PAD_LookBackCallFixedEuro, NIG1D_PAD_MC_Nig_Fixed,
             17.234651);
}
BENCHMARK(BM_NigMcFixedLookbackCall)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_NigMcFloatingLookbackPut(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, PAD_LookBackPutFloatingEuro, NIG1D_PAD_MC_Nig_Floating,
             8.143742);
}
BENCHMARK(BM_NigMcFloatingLookbackPut)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_NigMcFixedAsianCall(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, PAD_AsianCallFixedEuro, NIG1D_PAD_MC_NIG_FixedAsian,
             6.462088);
}
BENCHMARK(BM_NigMcFixedAsianCall)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_NigMcFloatingAsianCall(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, PAD_AsianCallFloatingEuro,
             NIG1D_PAD_MC_NIG_FloatingAsian, 6.733593);
}
BENCHMARK(BM_NigMcFloatingAsianCall)->Unit(benchmark::kMillisecond)->Iterations(2);
