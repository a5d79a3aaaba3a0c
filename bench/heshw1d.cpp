// The methods of Heston with Hull-White rates at the model's and options'
// defaults (spot 100, strike 100, one year, flat yield 0.04, q 0.03, rate
// speed 1 and volatility 0.2, V0 = theta = 0.1, variance speed 2,
// volatility of variance 0.3, rho S r = rho S V = -0.5, rho r V = 0), each
// called through its record as the framework calls it, and one assembly of
// the alternating-direction operators at the default grids. The European
// put of the finite differences (100 steps, 50 x 10 x 10 intervals) is
// checked against the cosine value 10.379908 to its grid error (0.06 at
// these grids, the rate direction dominating); the cosine value and the
// American put are the values the methods give.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_hout.h"
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_std.h"
#include "opt/STD/STD.h"

namespace {

constexpr double kCosinePut = 10.379908;

void price(benchmark::State &state, PricingMethod &met, Option &opt, double expected, double tol) {
  Model &model = HESHW1D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_Heshw1dFdHoutPut(benchmark::State &s) {
  price(s, HESHW1D_STD_FD_Hout, STD_PutEuro, kCosinePut, 0.1);
}
void BM_Heshw1dFdHoutPutAmer(benchmark::State &s) {
  price(s, HESHW1D_STD_FD_Hout, STD_PutAmer, 11.688831, 1e-5);
}
void BM_Heshw1dApFourierCosinePut(benchmark::State &s) {
  price(s, HESHW1D_STD_AP_FOURIERCOSINE_HESHW1D, STD_PutEuro, kCosinePut, 1e-6);
}

void BM_Heshw1dHoutAssembly(benchmark::State &state) {
  HoutGrids g;
  make_hout_grids(50, 10, 10, 100.0, 1.0, 0.1, 0.04, &g);
  const HoutModel m{100.0, 0.03, 0.3, 2.0, 0.1, 0.2, 1.0, -0.5, -0.5, 0.0, -1};
  HoutOperators op;
  op.resize(g.nodes());
  for (auto _ : state) {
    build_all_matrix(g, m, 0.5, 0.5, 0.04, true, &op);
    benchmark::ClobberMemory();
  }
  // Constants give -r/3 at an interior node of the r direction.
  const std::size_t n = g.node(20, 4, 5);
  bench_check_price(
      state, 0,
      op.A[3][n * kHoutPoints] + op.A[3][n * kHoutPoints + 11] + op.A[3][n * kHoutPoints + 20],
      -g.r[5] / 3.0, 1e-12);
}

}  // namespace

BENCHMARK(BM_Heshw1dFdHoutPut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Heshw1dFdHoutPutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Heshw1dApFourierCosinePut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Heshw1dHoutAssembly)->Unit(benchmark::kMillisecond);
