// The hybrid-tree methods of Heston with Hull-White rates at the model's and
// options' defaults (spot 100, strike 100, one year, dividend 0.03, flat
// yield 0.04, rate mean reversion 1 and volatility 0.2, V0 = theta = 0.1,
// kappa 2, vol of variance 0.3, rho S r = rho S V = -0.5), each called
// through its record as the framework calls it, and the two trees alone.
// The European call is checked after the loop against the finite
// differences at 200 x 400 steps, 11.364356 (11.319814 at the default
// 50 x 100, 11.353868 at 100 x 200; first order in time, the Monte Carlo at
// its defaults gives 11.438 +- 0.112): to 0.05 for the finite differences
// at their defaults and to 0.17 (1.5 half-widths) for the Monte Carlo.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_std.h"
#include "opt/STD/STD.h"

namespace {

constexpr double kCall = 11.364356;

void price(benchmark::State &state, PricingMethod &met, Option &opt, double expected, double tol) {
  Model &model = HESHW1D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, met.Res[0].Vvalue.V_DOUBLE, expected, tol);
}

void BM_Heshw1dFdHybridTreeCall(benchmark::State &s) {
  price(s, HESHW1D_STD_FD_HybridTree, STD_CallEuro, kCall, 0.05);
}
// The American put has no closed form: the value the method gives.
void BM_Heshw1dFdHybridTreePutAmer(benchmark::State &s) {
  price(s, HESHW1D_STD_FD_HybridTree, STD_PutAmer, 11.675605, 1e-5);
}
void BM_Heshw1dMcHybridTreeCall(benchmark::State &s) {
  price(s, HESHW1D_STD_MC_HybridTree, STD_CallEuro, kCall, 0.17);
}

// Both trees of N steps, the rate lattice fitted to the flat curve.
void BM_Heshw1dBuildTrees(benchmark::State &state) {
  const int N = static_cast<int>(state.range(0));
  int status = 0;
  for (auto _ : state) {
    Heshw1dTrees t;
    status = heshw1d_hybrid_trees("bench", 0, nullptr, N, 100.0, 1.0, 0.04, 1.0, 0.2, 0.1, 2.0, 0.1,
                                  0.3, -0.5, -0.5, 0.0, 0, &t);
    benchmark::DoNotOptimize(t.var.V.data());
    benchmark::ClobberMemory();
  }
  if (status != 0) state.SkipWithError("the trees were not built");
}

}  // namespace

BENCHMARK(BM_Heshw1dFdHybridTreeCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Heshw1dFdHybridTreePutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Heshw1dMcHybridTreeCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Heshw1dBuildTrees)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);
