// The American Monte Carlo methods of the two-asset Black-Scholes pricing on
// the put on the minimum at the model's and option's defaults (spots 100,
// volatilities 20 %, no correlation, 5 % interest, strike 100, one year),
// each at its default sizes.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/BS2D/bs2d.h"
#include "opt/STD2D/STD2D.h"

namespace {

// American price from a 720-step four-branch binomial lattice.
constexpr double kPutMinAmer = 10.3069;

void run_method(benchmark::State &state, PricingMethod &m, double tol) {
  BS2D_Init(&BS2D_model);
  Option &o = STD2D_PutMinimumAmer;
  o.Init(&o, &BS2D_model);
  m.init = 0;
  m.Init(&m, &o);
  int status = 0;
  for (auto _ : state) {
    status = m.Compute(o.OptionParams, BS2D_model.ModelParams, &m);
  }
  bench_check_price(state, status, res_value<double>(m, "Price"), kPutMinAmer, tol);
}

// Within 3 % of the American price (the methods price 10 or 20 exercise
// dates).
void BM_MC_BarraquandMartineau2d(benchmark::State &state) {
  run_method(state, BS2D_STD2D_MC_BarraquandMartineau2D, 0.03 * kPutMinAmer);
}
// The mesh's high estimator is biased upwards with 200 points in two
// dimensions (13.47 here, the low estimator near the Bermudan price): the
// check only bounds the computation.
void BM_MC_BroadieGlassermann2d(benchmark::State &state) {
  run_method(state, BS2D_STD2D_MC_BroadieGlassermann2D, 0.35 * kPutMinAmer);
}
void BM_MC_LionsRegnier2d(benchmark::State &state) {
  run_method(state, BS2D_STD2D_MC_LionsRegnier2D, 0.03 * kPutMinAmer);
}
void BM_MC_BartyRoyStrugarek2d(benchmark::State &state) {
  run_method(state, BS2D_STD2D_MC_BGRS2D, 0.03 * kPutMinAmer);
}

BENCHMARK(BM_MC_BarraquandMartineau2d)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MC_BroadieGlassermann2d)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MC_LionsRegnier2d)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MC_BartyRoyStrugarek2d)->Unit(benchmark::kMillisecond);

}  // namespace
