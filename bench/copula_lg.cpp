// Methods of the factor-copula CDO model through their compute functions.
// Laurent-Gregory: the defaults (100 names, Gaussian copula, default-count
// recursion on 77 time points), the two-factor Student copula, and uniform
// recovery with the nominals of the data file (the Fourier loss builder on
// its refined grid). Stein, Hull-White (with its dump of the conditional
// probabilities), Monte Carlo (10000 paths a leg, with and without the
// control variate) and the saddle point at the defaults, and the
// Hull-White loss builder with uniform recovery. Each checks the
// equity-tranche spread once after the loop against the value the method
// gives. An independent valuation (conditional loss laws given the factors,
// the legs on 48 steps a year) gives 2979.0792 at the defaults, 1582.8357
// with the Student copula, 2961.50 with uniform recovery and 2855.05 with
// uniform recovery on the file's nominals: the analytic methods lie within
// 0.11% of it, the saddle point 0.21% below.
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

void cdo_bench(benchmark::State &state, PricingMethod &met, const std::function<void()> &set,
               double expected, double tol) {
  InitErrorMsg();
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
  COPULA_model.init = 0;
  COPULA_Init(&COPULA_model);
  STDNDc_CDO.init = 0;
  STDNDc_CDO.Init(&STDNDc_CDO, &COPULA_model);
  met.init = 0;
  met.Init(&met, &STDNDc_CDO);
  set();
  int status = 0;
  for (auto _ : state) {
    status = met.Compute(STDNDc_CDO.OptionParams, COPULA_model.ModelParams, &met);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, status, met.Res[COPULA_RES_PRICE].Vvalue.V_VECT->array[0], expected,
                    tol);
  free_quorvel_method(&met);
  free_quorvel_option(&STDNDc_CDO);
  free_quorvel_model(&COPULA_model);
}

void BM_LaurentGregoryDefaults(benchmark::State &state) {
  cdo_bench(
      state, LG, [] {}, 2979.026058, 0.01);
}
BENCHMARK(BM_LaurentGregoryDefaults)->Unit(benchmark::kMillisecond);

void BM_LaurentGregoryStudent(benchmark::State &state) {
  cdo_bench(
      state, LG, [] { COPULA_model.ModelParams[COPULA_COPULA].Vvalue.V_INT = COPULA_STUDENT; },
      1583.255679, 0.01);
}
BENCHMARK(BM_LaurentGregoryStudent)->Unit(benchmark::kMillisecond);

void BM_LaurentGregoryFourierUniform(benchmark::State &state) {
  cdo_bench(
      state, LG,
      [] {
        COPULA_model.ModelParams[COPULA_RECOVERY_TYPE].Vvalue.V_INT = COPULA_RECOVERY_UNIFORM;
        STDNDc_CDO.OptionParams[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_NON_HOMOGENEOUS;
      },
      2854.720924, 0.01);
}
BENCHMARK(BM_LaurentGregoryFourierUniform)->Unit(benchmark::kMillisecond);

void BM_SteinDefaults(benchmark::State &state) {
  cdo_bench(
      state, COPULA_STDNDc_Stein, [] {}, 2978.773238, 0.01);
}
BENCHMARK(BM_SteinDefaults)->Unit(benchmark::kMillisecond);

void BM_HullWhiteDefaults(benchmark::State &state) {
  cdo_bench(
      state, COPULA_STDNDc_HullWhite, [] {}, 2979.026058, 0.01);
  std::remove("cp-hw.dat");
}
BENCHMARK(BM_HullWhiteDefaults)->Unit(benchmark::kMillisecond);

void BM_HullWhiteUniform(benchmark::State &state) {
  cdo_bench(
      state, COPULA_STDNDc_HullWhite,
      [] { COPULA_model.ModelParams[COPULA_RECOVERY_TYPE].Vvalue.V_INT = COPULA_RECOVERY_UNIFORM; },
      2958.369982, 0.01);
}
BENCHMARK(BM_HullWhiteUniform)->Unit(benchmark::kMillisecond);

void BM_MonteCarloDefaults(benchmark::State &state) {
  cdo_bench(
      state, COPULA_STDNDc_MonteCarlo, [] {}, 2976.498423, 0.01);
}
BENCHMARK(BM_MonteCarloDefaults)->Unit(benchmark::kMillisecond);

void BM_MonteCarloControlVariate(benchmark::State &state) {
  cdo_bench(
      state, COPULA_STDNDc_MonteCarlo,
      [] { COPULA_STDNDc_MonteCarlo.Par[COPULA_MC_CONTROL].Vvalue.V_INT = 1; }, 2978.204356, 0.01);
}
BENCHMARK(BM_MonteCarloControlVariate)->Unit(benchmark::kMillisecond);

void BM_SaddlepointDefaults(benchmark::State &state) {
  cdo_bench(
      state, COPULA_STDNDc_Saddlepoint, [] {}, 2972.724508, 0.01);
}
BENCHMARK(BM_SaddlepointDefaults)->Unit(benchmark::kMillisecond);

}  // namespace
