// The insurance guarantees of the Heston model at the model's and options'
// defaults (spot 100, v0 = theta = 0.01, kappa 2, omega 0.2, rho 0.5,
// interest 10 %), each called through its record as the framework calls
// it: the values the methods give. The cosine fees are checked against the
// closed-form puts by the tests; here they pin the computation timed.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda.h"
#include "mod/HES1D/hes1d.h"
#include "opt/STDa/STDa.h"

namespace {

// Checks the method's result labelled result.
void fee(benchmark::State &state, PricingMethod &met, Option &opt, double expected, double tol,
         const char *result = "Fair Fee") {
  Model &model = HES1D_model;
  bench_default_records(model, opt, met);
  if (&opt == &STDa_GLWB) {
    bench_build_data_file(opt.OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME,
                          "mortalityDAV2004R.dat");
    met.init = 0;
    met.Init(&met, &opt);
  }
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, result), expected, tol);
}

// 56 years, 10 steps a year, 400 intervals: the fair fee is about 1.2e-7
// (800 intervals), the guarantee worth almost nothing at a rate of 10%.
void BM_Hes1dFdHybridTreeGlwb(benchmark::State &s) {
  fee(s, HES1D_STDa_FD_HybridTree_GLWB_HES, STDa_GLWB, -1.901192e-08, 1e-13);
}
// 10 years, 10 dates, 10 steps a year, 150 x 10 intervals.
void BM_Hes1dFdGmwb(benchmark::State &s) {
  fee(s, HES1D_STDa_FD_GMWB_HES, STDa_GMWB, 0.0103320, 1e-6, "Fair fee");
}
// 256 cosine terms, 6 years.
void BM_Hes1dCosineGmmb(benchmark::State &s) {
  fee(s, HES1D_STDa_AP_FOURIERCOSINE_GMMB_HES, STDa_GMMB, 2.91165e-05, 1e-10);
}
void BM_Hes1dCosineGmdb(benchmark::State &s) {
  fee(s, HES1D_STDa_AP_FOURIERCOSINE_GMDB_HES, STDa_GMDB, 2.31721e-05, 1e-10);
}
void BM_Hes1dCosineGmib(benchmark::State &s) {
  fee(s, HES1D_STDa_AP_FOURIERCOSINE_GMIB_HES, STDa_GMIB, 2.49957e-05, 1e-10);
}

}  // namespace

BENCHMARK(BM_Hes1dFdHybridTreeGlwb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hes1dFdGmwb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hes1dCosineGmmb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hes1dCosineGmdb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hes1dCosineGmib)->Unit(benchmark::kMillisecond);
