// The quadratic model's eigenfunction expansion at the model's and the
// bond call's defaults (strike 0.67, option at 1 year on the 5-year bond),
// called through its record as the framework calls it, at orders 10, 20 and
// the default 30: the (N+1)^2 two-dimensional integrals of the payoff
// moments dominate. The expected price is the expansion's value at order 30
// (0.0902612; order 10 gives 0.0902553, order 20 0.0902612); a simulation
// of the short rate gives 0.090304 +- 0.000069.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/QTSM2D/QTSM2D_STDi/qtsm2d_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

constexpr double kCall = 0.0902612;

void BM_Qtsm2dExpansionCall(benchmark::State &state) {
  Model &model = QTSM2D_model;
  PricingMethod &met = QTSM2D_STDi_AP_QTSM2D;
  bench_default_records(model, STDi_ZeroCouponCallBondEuro, met);
  par_value<int>(met, "TimeStepNumber") = static_cast<int>(state.range(0));
  const int status = bench_compute(state, model, STDi_ZeroCouponCallBondEuro, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), kCall, 1e-5);
}

}  // namespace

BENCHMARK(BM_Qtsm2dExpansionCall)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);
