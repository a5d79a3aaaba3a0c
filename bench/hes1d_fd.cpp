// The Heston finite-difference methods at the model's, options' and
// methods' defaults (spot 100, strike 100, one year, V0 = theta = 0.01,
// kappa 2, sigma 0.2, rho 0.5, 10% annual interest), each called through its
// record as the framework calls it. Each price is checked once after the
// loop against the value the method gives there (Heston's formula gives a
// call of 9.658413 and a put of 0.567504; the American put is 1.475533 by
// the hybrid tree at 400 time and 1200 space steps).
//
// The alternating-direction scheme also at a matched accuracy: the put on
// 100 spot and 50 variance nodes with 100 time steps, checked within 0.12 %
// of Heston's formula (+0.08 %), and the cost of a node and time step on
// square grids from 50 x 50 to 400 x 400 with 50 steps (the counter
// "node_step": seconds per node and step), which must stay flat as the grid
// grows: a step streams three doubles a node.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_fd.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "opt/STD/STD.h"

namespace {

void price(benchmark::State &state, PricingMethod &met, Option &opt, double expected) {
  Model &model = HES1D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, 1e-5);
}

void BM_HestonHoutCall(benchmark::State &s) {
  price(s, HES1D_STD_FD_Hout_Heston, STD_CallEuro, 9.658920);
}
void BM_HestonHoutPutAmer(benchmark::State &s) {
  price(s, HES1D_STD_FD_Hout_Heston, STD_PutAmer, 1.472982);
}

// The model's defaults in continuous rates, for the direct calls.
constexpr double kS = 100, kK = 100, kT = 1, kV0 = 0.01, kKappa = 2, kTheta = 0.01, kSigma = 0.2,
                 kRho = 0.5;
const double kR = std::log(1.1);
constexpr double kPutExact = 0.567504;

// The European put on N time steps and m1 x m2 nodes; the last price.
double hout_put(benchmark::State &state, int N, int m1, int m2, int *status) {
  double p = NAN, d = NAN;
  for (auto _ : state) {
    *status = FDHoutHeston({.S = kS,
                            .r = kR,
                            .q = 0.0,
                            .V0 = kV0,
                            .kappa = kKappa,
                            .theta = kTheta,
                            .sigma = kSigma,
                            .rho = kRho,
                            .t0 = 0.0},
                           {.K = kK, .T = kT, .N = N, .NS = m1, .NV = m2}, &p, &d);
    benchmark::ClobberMemory();
  }
  return p;
}

void BM_HestonHoutPutMatched(benchmark::State &s) {
  int status = 0;
  const double p = hout_put(s, 100, 100, 50, &status);
  if (bench_check_price(s, status, p, kPutExact, 0.0012 * kPutExact))
    s.counters["error_pct"] = 100.0 * (p / kPutExact - 1.0);
}

void BM_HestonHoutNodeStep(benchmark::State &s) {
  const int m = static_cast<int>(s.range(0)), N = 50;
  int status = 0;
  const double p = hout_put(s, N, m, m, &status);
  // Finer grids price closer: within 1 % at 50 x 50 already.
  if (bench_check_price(s, status, p, kPutExact, 0.01 * kPutExact))
    s.counters["node_step"] = benchmark::Counter(
        static_cast<double>(N) * (m + 1) * (m + 1),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_HestonIkonenToivanenCall(benchmark::State &s) {
  price(s, HES1D_STD_FD_IkonenToivanen_Heston, STD_CallEuro, 9.660841);
}
void BM_HestonIkonenToivanenPutAmer(benchmark::State &s) {
  price(s, HES1D_STD_FD_IkonenToivanen_Heston, STD_PutAmer, 1.484065);
}
void BM_HestonNataliniBrianiCall(benchmark::State &s) {
  price(s, HES1D_STD_FD_NataliniBriani_Heston1, STD_CallEuro, 9.655758);
}

}  // namespace

BENCHMARK(BM_HestonHoutCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonHoutPutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonHoutPutMatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonHoutNodeStep)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonIkonenToivanenCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonIkonenToivanenPutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonNataliniBrianiCall)->Unit(benchmark::kMillisecond);
