// The variable-annuity fee methods under Black-Scholes and the
// counterparty adjustments of the Black-Scholes model with default
// intensity, at their defaults, each called through its record as the
// framework calls it. Each is checked once after the loop against the fee or
// adjustment it gives at the defaults (the cosine fees agree with their
// closed-form balances to 1e-6, see the unit tests; the grid fees lie within
// 0.2% of the same methods on finer grids: 0.000255 at 160 steps a year and
// 4800 intervals, 0.008358 at 320 steps a year and 400 x 400 nodes).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "common/var.h"
#include "mod/BS1D/BS1D_STDa/bs1d_stda.h"
#include "mod/BS1D_DEFAULT/BS1D_DEFAULT_STDr/bs1d_default_stdr.h"
#include "opt/STDa/STDa.h"
#include "opt/STDr/STDr.h"

namespace {

// The mortality table of the build tree: <root>/data beside <root>/bench.
void point_at_build_data(Option &opt) {
  bench_build_data_file(opt.OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME,
                        "mortalityDAV2004R.dat");
}

// Checks the method's result labelled result.
void price(benchmark::State &state, Model &model, PricingMethod &met, Option &opt,
           const char *result, double expected, double tol) {
  InitErrorMsg();
  model.init = 0;
  model.Init(&model);
  opt.init = 0;
  opt.Init(&opt, &model);
  if (&opt == &STDa_GLWB) point_at_build_data(opt);
  met.init = 0;
  met.Init(&met, &opt);
  int status = 0;
  for (auto _ : state) {
    status = met.Compute(opt.OptionParams, model.ModelParams, &met);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, status, res_value<double>(met, result), expected, tol);
}

// 40 steps a year over 56 years, 2400 space intervals.
void BM_FdGlwb(benchmark::State &s) {
  price(s, BS1D_model, BS1D_STDa_FD_GLWB_BS, STDa_GLWB, "Fair fee", 0.000255, 1e-6);
}
// 80 steps a year over 10 years, 100 x 100 nodes.
void BM_FdGmwb(benchmark::State &s) {
  price(s, BS1D_model, BS1D_STDa_FD_GMWB_BS, STDa_GMWB, "Fair fee", 0.008342, 1e-6);
}
// 256 cosine terms.
void BM_CosineGmmb(benchmark::State &s) {
  price(s, BS1D_model, BS1D_STDa_AP_FOURIERCOSINE_GMMB_BS, STDa_GMMB, "Fair Fee", 0.003978, 1e-6);
}
// 256 cosine terms at 1000 dates.
void BM_CosineGmdb(benchmark::State &s) {
  price(s, BS1D_model, BS1D_STDa_AP_FOURIERCOSINE_GMDB_BS, STDa_GMDB, "Fair Fee", 0.000288, 1e-6);
}
void BM_CosineGmib(benchmark::State &s) {
  price(s, BS1D_model, BS1D_STDa_AP_FOURIERCOSINE_GMIB_BS, STDa_GMIB, "Fair Fee", 0.003793, 1e-6);
}
// 2^22 samples.
void BM_BranchCva(benchmark::State &s) {
  price(s, BS1D_DEFAULT_model, BS1D_DEFAULT_STDr_MC_Branch_HLabordere, STDr_CVA, "CVA", -0.111824,
        1e-6);
}
// 10000 dates.
void BM_ApproxCva(benchmark::State &s) {
  price(s, BS1D_DEFAULT_model, BS1D_DEFAULT_STDr_AP_CVABenTaaritLapeyre, STDr_CVA_CallEuro, "CVA",
        0.142695, 1e-6);
}

}  // namespace

BENCHMARK(BM_FdGlwb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FdGmwb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CosineGmmb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CosineGmdb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CosineGmib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BranchCva)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApproxCva)->Unit(benchmark::kMillisecond);
