// American Monte Carlo methods of the N-dimensional Black-Scholes model at
// their default sizes on the default model (3 assets at 100, 20 %
// volatility, no dividend, no correlation, 5 % annual rate) and the
// one-year American put on the basket struck at 100: regression, value
// regression, stratification, stochastic mesh and primal-dual. Each checks
// its last result once, after the loop, against a band around the price
// (about 2.95 for 10 exercise dates): the regression price, the backward
// value regression, the stratified price, the mesh's forward price and the
// dual upper bound.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "opt/STDND/STDND.h"
#include "tests/catalogue_lookup.h"

namespace {

void run_method(benchmark::State &state, PricingMethod &met, const char *result, double low,
                double high) {
  InitErrorMsg();
  BSND_model.init = 0;
  BSND_model.Init(&BSND_model);
  Option &option = STDND_PutBasketAmer_nd;
  option.init = 0;
  option.Init(&option, &BSND_model);
  met.init = 0;
  met.Init(&met, &option);
  int status = 0;
  for (auto _ : state) {
    status = met.Compute(option.OptionParams, BSND_model.ModelParams, &met);
    benchmark::ClobberMemory();
  }
  const double value = res_value<double>(met, result);
  if (status != 0 || !std::isfinite(value) || value < low || value > high) {
    char msg[200];
    std::snprintf(msg, sizeof msg, "wrong computation: status %d, value %.6g not in [%g, %g]",
                  status, value, low, high);
    state.SkipWithError(msg);
  }
  free_quorvel_method(&met);
  free_quorvel_model(&BSND_model);
}

void BM_LongstaffSchwartzND(benchmark::State &state) {
  run_method(state, BSND_STDND_MC_LongstaffSchwartzND, "Price", 2.5, 3.5);
}
void BM_TsitsiklisVanRoyND(benchmark::State &state) {
  run_method(state, BSND_STDND_MC_TsitsiklisVanRoyND, "Backward Price", 2.5, 3.5);
}
void BM_BarraquandMartineauND(benchmark::State &state) {
  run_method(state, BSND_STDND_MC_BarraquandMartineauND, "Price", 2.5, 3.5);
}
void BM_BroadieGlassermannND(benchmark::State &state) {
  run_method(state, BSND_STDND_MC_BroadieGlassermannND, "Price Forward", 2.5, 3.5);
}
void BM_AndersenBroadieND(benchmark::State &state) {
  run_method(state, BSND_STDND_MC_AndersenBroadieND, "Price", 2.5, 3.5);
}

BENCHMARK(BM_LongstaffSchwartzND)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TsitsiklisVanRoyND)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BarraquandMartineauND)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BroadieGlassermannND)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AndersenBroadieND)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
