// The Heston CVA bundling method at its own and its model's defaults (10
// dates, 100000 calibration and 200000 second paths, put of strike 100, one
// year), through its records: the European put (no bundles), the American
// put with recursive bifurcation (4 bundles) and with k-means (8 bundles).
// The CVA path estimator is checked once after the loop against the value
// the method gives with its fixed seed, the mean of its ten independent runs
// (the European one is within 2% of the default probability times Heston's
// put, 0.010064); the tests check the method against independent references.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/HES1D/hes1d_bundling.h"
#include "mod/HES1D_DEFAULT/HES1D_DEFAULT_STDr/hes1d_default_stdr.h"
#include "mod/HES1D_DEFAULT/hes1d_default.h"
#include "opt/STDr/STDr.h"

namespace {

void cva(benchmark::State &state, Option &opt, int rule, double expected) {
  PricingMethod &met = HES1D_DEFAULT_STDr_MC_JainOosterlee_HestonCVA;
  bench_default_records(HES1D_DEFAULT_model, opt, met);
  met.Par[HES_BUNDLING_CLUSTERING].Vvalue.V_INT = rule;
  const int status = bench_compute(state, HES1D_DEFAULT_model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "CVA Path Estimator"), expected, 1e-9);
}

void BM_HestonCvaPutEuro(benchmark::State &s) { cva(s, STDr_CVA_PutEuro, 2, 0.009843436416); }
void BM_HestonCvaPutAmerBisection(benchmark::State &s) {
  cva(s, STDr_CVA_PutAmer, 2, 0.01688362343);
}
void BM_HestonCvaPutAmerKmeans(benchmark::State &s) { cva(s, STDr_CVA_PutAmer, 1, 0.01709328333); }

}  // namespace

BENCHMARK(BM_HestonCvaPutEuro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonCvaPutAmerBisection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonCvaPutAmerKmeans)->Unit(benchmark::kMillisecond);
