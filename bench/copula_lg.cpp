// Laurent-Gregory method of the factor-copula CDO model through its compute
// function: the defaults (100 names, Gaussian copula, default-count
// recursion on 77 time points), the two-factor Student copula, and uniform
// recovery with the nominals of the data file (the Fourier loss builder on
// its refined grid). Each checks the equity-tranche spread once after the
// loop against the value the unit tests confirm by an independent valuation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

#include "bench/bench_check.h"
#include "common/paths.h"
#include "mod/COPULA/COPULA_STDNDc/copula_stdndc.h"
#include "mod/COPULA/copula.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

PricingMethod &LG = COPULA_STDNDc_LaurentGregory;

void lg_bench(benchmark::State &state, const std::function<void()> &set, double expected,
              double tol) {
  InitErrorMsg();
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
  COPULA_model.init = 0;
  COPULA_Init(&COPULA_model);
  STDNDc_CDO.init = 0;
  STDNDc_CDO.Init(&STDNDc_CDO, &COPULA_model);
  LG.init = 0;
  LG.Init(&LG, &STDNDc_CDO);
  set();
  int status = 0;
  for (auto _ : state) {
    status = LG.Compute(STDNDc_CDO.OptionParams, COPULA_model.ModelParams, &LG);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, status, LG.Res[COPULA_RES_PRICE].Vvalue.V_VECT->array[0], expected, tol);
  free_quorvel_method(&LG);
  free_quorvel_option(&STDNDc_CDO);
  free_quorvel_model(&COPULA_model);
}

void BM_LaurentGregoryDefaults(benchmark::State &state) {
  lg_bench(
      state, [] {}, 2972.806354, 0.01);
}
BENCHMARK(BM_LaurentGregoryDefaults)->Unit(benchmark::kMillisecond);

void BM_LaurentGregoryStudent(benchmark::State &state) {
  lg_bench(
      state, [] { COPULA_model.ModelParams[COPULA_COPULA].Vvalue.V_INT = COPULA_STUDENT; },
      1579.762254, 0.01);
}
BENCHMARK(BM_LaurentGregoryStudent)->Unit(benchmark::kMillisecond);

void BM_LaurentGregoryFourierUniform(benchmark::State &state) {
  lg_bench(
      state,
      [] {
        COPULA_model.ModelParams[COPULA_RECOVERY_TYPE].Vvalue.V_INT = COPULA_RECOVERY_UNIFORM;
        STDNDc_CDO.OptionParams[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_NON_HOMOGENEOUS;
      },
      2848.824878, 0.01);
}
BENCHMARK(BM_LaurentGregoryFourierUniform)->Unit(benchmark::kMillisecond);

}  // namespace
