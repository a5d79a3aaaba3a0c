// The hybrid equity-CIR lattice at the model's and options' defaults (spot
// 100, strike 100, one year, sigma 0.1358, r0 = theta = 0.04, kappa 1,
// omega 0.2, no correlation), called through its record as the framework
// calls it; time grows as the cube of the step count.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/BSCIR2D/BSCIR2D_STD/bscir2d_std.h"
#include "opt/STD/STD.h"

namespace {

// The call by a simulation of the rate alone (without correlation the call
// is the Black-Scholes price at the path's mean rate): 7.5225 +- 0.0021
// (200000 paths of 400 steps). The lattice converges to it with order one:
// 7.4954, 7.5100, 7.5173, 7.5210 at 50, 100, 200, 400 steps. The American
// put is checked at the lattice's own 100-step value 4.02158.
constexpr double kCall = 7.5225;
constexpr double kPutAmer = 4.02158;

void price(benchmark::State &state, Option &opt, double expected, double tol) {
  Model &model = BSCIR2D_model;
  PricingMethod &met = BSCIR2D_STD_TR_acz;
  bench_default_records(model, opt, met);
  met.Par[0].Vvalue.V_INT = static_cast<int>(state.range(0));
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, met.Res[0].Vvalue.V_DOUBLE, expected, tol);
}

void BM_CirHybridCall(benchmark::State &s) {
  price(s, STD_CallEuro, kCall, 1.5 / static_cast<double>(s.range(0)));
}
void BM_CirHybridPutAmer(benchmark::State &s) { price(s, STD_PutAmer, kPutAmer, 0.01); }

}  // namespace

BENCHMARK(BM_CirHybridCall)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CirHybridPutAmer)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
