// The discrete-dividend methods at the model's and options' defaults (spot
// 100, strike 100, one year, 20% volatility, 10% annual interest, one
// dividend of 3.0 at 0.5), each called through its record as the framework
// calls it. The European call is 11.117958 by integrating the Black-Scholes
// price from the dividend date over the stock at that date; the tree is
// checked against it at the accuracy of its step count (tools/
// disdiv_reference.py gives it), the expansion to 2e-3.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "common/var.h"
#include "mod/BSDISDIV1D/BSDISDIV1D_STD/bsdisdiv1d_std.h"
#include "opt/STD/STD.h"

namespace {

constexpr double kCall = 11.117958;
// The American put: the tree's own value at 1000 steps (5.90512 at 100).
constexpr double kPutAmer = 5.896684;

void price(benchmark::State &state, PricingMethod &met, Option &opt, int steps, double expected,
           double tol) {
  InitErrorMsg();
  Model &model = BSDISDIV1D_model;
  free_quorvel_model(&model);
  model.Init(&model);
  opt.init = 0;
  opt.Init(&opt, &model);
  met.init = 0;
  met.Init(&met, &opt);
  if (steps > 0) par_value<int>(met, "StepNumbers between dividends dates") = steps;
  int status = 0;
  for (auto _ : state) {
    status = met.Compute(opt.OptionParams, model.ModelParams, &met);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_DisDivExpansionCall(benchmark::State &s) {
  price(s, BSDISDIV1D_STD_AP_EtoreGobet, STD_CallEuro, 0, kCall, 2e-3);
}
void BM_DisDivTreeCall(benchmark::State &s) {
  const int M = static_cast<int>(s.range(0));
  price(s, BSDISDIV1D_STD_TR_Vellekoop, STD_CallEuro, M, kCall, 2.0 / M);
}
void BM_DisDivTreePutAmer(benchmark::State &s) {
  price(s, BSDISDIV1D_STD_TR_Vellekoop, STD_PutAmer, static_cast<int>(s.range(0)), kPutAmer, 0.01);
}

// The singular-points trees at their default tolerance 1e-4: the thinning
// error of each level adds up over the levels, so their distance to the
// reference grows with the step count (about 0.007 and 0.01 at 1000 steps).
void BM_DisDivSingularUpCall(benchmark::State &s) {
  price(s, BSDISDIV1D_STD_TR_SingularPoints_Up, STD_CallEuro, static_cast<int>(s.range(0)), kCall,
        0.015);
}
void BM_DisDivSingularInfCall(benchmark::State &s) {
  price(s, BSDISDIV1D_STD_TR_SingularPoints_Down, STD_CallEuro, static_cast<int>(s.range(0)), kCall,
        0.015);
}
void BM_DisDivSingularUpPutAmer(benchmark::State &s) {
  price(s, BSDISDIV1D_STD_TR_SingularPoints_Up, STD_PutAmer, static_cast<int>(s.range(0)), kPutAmer,
        0.02);
}

}  // namespace

BENCHMARK(BM_DisDivExpansionCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisDivTreeCall)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisDivTreePutAmer)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisDivSingularUpCall)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisDivSingularInfCall)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisDivSingularUpPutAmer)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
