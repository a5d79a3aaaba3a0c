// The hybrid equity-CIR lattice at the model's and options' defaults (spot
// 100, strike 100, one year, sigma 0.1358, r0 = theta = 0.04, kappa 1,
// omega 0.2, no correlation), called through its record as the framework
// calls it; time grows as the cube of the step count.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "common/var.h"
#include "mod/BSCIR2D/BSCIR2D_STD/bscir2d_std.h"
#include "mod/BSCIR2D/BSCIR2D_STDa/bscir2d_stda.h"
#include "opt/STD/STD.h"
#include "opt/STDa/STDa.h"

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
  par_value<int>(met, "Step Numbers") = static_cast<int>(state.range(0));
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_CirHybridCall(benchmark::State &s) {
  price(s, STD_CallEuro, kCall, 1.5 / static_cast<double>(s.range(0)));
}
void BM_CirHybridPutAmer(benchmark::State &s) { price(s, STD_PutAmer, kPutAmer, 0.01); }

// The endowment tree at the option's defaults (five years, contribution 100,
// premium 106, guaranteed rate 0.02, age 50) by steps a year; time grows
// about as the fourth power of the steps (the lists lengthen). Without
// surrender the contract is its fund and premium legs (CIR bond prices) plus
// the guarantee's put, simulated: -2.007 +- 0.064 (400000 paths, 20 Euler
// steps per tree step); the tree gives -2.613, -2.258, -2.151, -2.084 at 5,
// 10, 20, 40 steps a year. With surrender it is checked at its own values.
constexpr double kEndowmentMc = -2.007;
double endowment_surrender(long m) { return m == 5 ? 3.11585 : m == 10 ? 3.19721 : 3.22134; }

// The mortality table of the build tree: <root>/data beside <root>/bench.
void point_at_build_data(Option &opt) {
  bench_build_data_file(opt.OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME, "Mortality.dat");
}

void endowment(benchmark::State &state, int surrender) {
  Model &model = BSCIR2D_model;
  Option &opt = STDa_EquityLinkedSurrenderEndowment;
  PricingMethod &met = BSCIR2D_STDa_TR_cgmz;
  bench_default_records(model, opt, met);
  point_at_build_data(opt);
  opt.OptionParams[STDA_EXERCISE].Vvalue.V_INT = surrender;
  par_value<int>(met, "Step Numbers between Monitoring Dates") = static_cast<int>(state.range(0));
  const int status = bench_compute(state, model, opt, met);
  const double price = res_value<double>(met, "Price");
  if (surrender == 1)
    bench_check_price(state, status, price, endowment_surrender(state.range(0)), 1e-4);
  else
    bench_check_price(state, status, price, kEndowmentMc, 0.2 + 2.5 / state.range(0));
}
void BM_CirEndowmentSurrender(benchmark::State &s) { endowment(s, 1); }
void BM_CirEndowment(benchmark::State &s) { endowment(s, 0); }

}  // namespace

BENCHMARK(BM_CirEndowmentSurrender)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CirEndowment)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CirHybridCall)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CirHybridPutAmer)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
