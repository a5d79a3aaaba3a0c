// The hybrid-tree methods of Black-Scholes with Hull-White rates at the
// model's and options' defaults (spot 100, strike 100, one year, volatility
// 0.2, flat yield 0.04, mean reversion 1, rate volatility 0.3, correlation
// 0), each called through its record as the framework calls it, and the
// lattice construction alone. The European prices are checked once after
// the loop against the closed form under Gaussian rates, 11.254769 for the
// call (Black-Scholes with the variance 0.2^2 + 0.3^2 int_0^1 B(t)^2 dt,
// B(t) = 1 - exp(-(1 - t))): to 0.02 for the finite differences (their grid
// bias at 100 x 100 is 0.013) and to 0.15 for the Monte Carlo (1.5 times its
// 95% half-width).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "common/math/rates/hybrid_rate_tree.h"
#include "mod/BSHW1D/BSHW1D_STD/bshw1d_std.h"
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_stda.h"
#include "opt/STD/STD.h"
#include "opt/STDa/STDa.h"

namespace {

constexpr double kCall = 11.254769;

// The mortality table of the build tree: <root>/data beside <root>/bench.
void point_at_build_data(Option &opt) {
  bench_build_data_file(opt.OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME,
                        "mortalityDAV2004R.dat");
}

// Checks the method's result labelled result.
void price(benchmark::State &state, PricingMethod &met, Option &opt, double expected, double tol,
           const char *result = "Price") {
  Model &model = BSHW1D_model;
  bench_default_records(model, opt, met);
  if (&opt == &STDa_GLWB) {
    point_at_build_data(opt);
    met.init = 0;
    met.Init(&met, &opt);
  }
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, result), expected, tol);
}

void BM_Bshw1dFdHybridTreeCall(benchmark::State &s) {
  price(s, BSHW1D_STD_FD_HybridTree, STD_CallEuro, kCall, 0.02);
}
// The American put has no closed form: the value the method gives.
void BM_Bshw1dFdHybridTreePutAmer(benchmark::State &s) {
  price(s, BSHW1D_STD_FD_HybridTree, STD_PutAmer, 8.296882, 1e-5);
}
void BM_Bshw1dMcHybridTreeCall(benchmark::State &s) {
  price(s, BSHW1D_STD_MC_HybridTree_BSHW, STD_CallEuro, kCall, 0.15);
}

// The lifetime withdrawal benefit's fee at the defaults (56 years, 10 steps
// a year, 200 intervals): the value the method gives, 1.4% below the fee
// its grids converge to (0.01172 +- 0.00002, first order in the step).
void BM_Bshw1dFdHybridTreeGlwb(benchmark::State &s) {
  price(s, BSHW1D_STDa_FD_HybridTree_GLWB_BSHW, STDa_GLWB, 0.0115562, 1e-6, "Fair Fee");
}

// The minimum withdrawal benefit's fee at the defaults (10 years, 10 dates,
// 10 steps a year, 150 x 40 intervals) but a rate volatility of 0.01 (at the
// model's 0.3 no fee makes the contract fair): the value the method gives,
// within 0.05% of its grids refined (0.037772 at 80 steps a year and
// 600 x 80 intervals).
void BM_Bshw1dFdGmwb(benchmark::State &state) {
  Model &model = BSHW1D_model;
  PricingMethod &met = BSHW1D_STDa_FD_GMWB_BSHW;
  bench_default_records(model, STDa_GMWB, met);
  model.ModelParams[BSHW1D_RATE_VOLATILITY].Vvalue.V_DOUBLE = 0.01;
  const int status = bench_compute(state, model, STDa_GMWB, met);
  bench_check_price(state, status, res_value<double>(met, "Fair fee"), 0.0377535, 1e-6);
}

void BM_Bshw1dBuildTree(benchmark::State &state) {
  const int N = static_cast<int>(state.range(0));
  int status = 0;
  HybridTree t;
  for (auto _ : state) {
    status = build_hybrid_tree(&t, N, 1.0, 1.0, 0.3, 0, 0.04, nullptr);
    benchmark::ClobberMemory();
  }
  // The last level reprices the zero-coupon bond of maturity (N + 1) dt.
  double s = 0.0;
  for (int k = 0; k <= N; k++) s += t.Q[HybridTree::at(N, k)] * t.discount[HybridTree::at(N, k)];
  bench_check_price(state, status, s, std::exp(-0.04 * (N + 1) / N), 1e-12);
}

}  // namespace

BENCHMARK(BM_Bshw1dFdHybridTreeCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bshw1dFdHybridTreePutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bshw1dMcHybridTreeCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bshw1dFdHybridTreeGlwb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bshw1dFdGmwb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bshw1dBuildTree)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
