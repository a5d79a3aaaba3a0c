// The Heston knock-out methods at their defaults and the model's (spot 100,
// one year, V0 = theta = 0.01, kappa 2, sigma 0.2, rho 0.5, 10% annual
// interest) on the up-and-out call of strike 100 and barrier 130 without
// rebate, called through their records. The price of the last run is
// checked once after the loop against the continuously monitored value
// 6.860 (the hybrid tree at 800 x 2400 steps gives 6.8591, the Wiener-Hopf
// chain at 800 steps, 40 states and a 0.005 step 6.8621), the simulation
// (which monitors the barrier within each step by the Brownian-bridge
// crossing) within four of its standard errors.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/HES1D/HES1D_LIM/hes1d_lim.h"

namespace {

constexpr double kUpOutCall = 6.860;

// Within rel of expected plus four times the result labelled error (none
// when error is null).
void price(benchmark::State &state, PricingMethod &met, double expected, double rel,
           const char *error) {
  bench_default_records(HES1D_model, LIM_CallUpOutEuro, met);
  VAR *o = LIM_CallUpOutEuro.OptionParams;
  o[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE = 130.0;
  o[LIM_PAYOFF].Vvalue.V_NUMFUNC_1->Par[LIM_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100.0;
  o[LIM_REBATE].Vvalue.V_NUMFUNC_1->Par[LIM_REBATE_AMOUNT].Vvalue.V_DOUBLE = 0.0;
  const int status = bench_compute(state, HES1D_model, LIM_CallUpOutEuro, met);
  const double se = error != nullptr ? res_value<double>(met, error) : 0.0;
  bench_check_price(state, status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, expected,
                    rel * expected + 4 * se);
}

// 400 steps (three Richardson levels), 20 states, 512 log-price points.
void BM_HestonUpOutWienerHopf(benchmark::State &s) {
  price(s, HES1D_LIM_AP_fastwhbar_hes, kUpOutCall, 0.01, nullptr);
}
// 100 time steps, 300 space steps per variance node.
void BM_HestonUpOutHybridTree(benchmark::State &s) {
  price(s, HES1D_LIM_FD_HYBRIDTREE_BarrierHeston, kUpOutCall, 0.01, nullptr);
}
// 50 time steps, 500 spot intervals, 100 variance lines (about +1.9 %).
void BM_HestonUpOutMethodOfLines(benchmark::State &s) {
  price(s, HES1D_LIM_FD_CHIARELLA_BarrierHeston, kUpOutCall, 0.025, nullptr);
}
// 100000 paths of 100 steps, two log-spot tracks each.
void BM_HestonUpOutMonteCarlo(benchmark::State &s) {
  price(s, HES1D_LIM_MC_Alfonsi_HestonOut, kUpOutCall, 0.0, "Error Price");
}

}  // namespace

BENCHMARK(BM_HestonUpOutWienerHopf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonUpOutHybridTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonUpOutMethodOfLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonUpOutMonteCarlo)->Unit(benchmark::kMillisecond);
