// Fixed-strike discrete Asian call under Black-Scholes by the density
// recursion at the Black-Scholes method's defaults (52 dates, 3000 nodes,
// 65536-point density table; spot 100, strike 100, one year, rate 5%,
// volatility 20%), and the pieces of its cost.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_check.h"
#include "common/math/levy/discrete_asian.h"

namespace {

// A 100000-path Monte Carlo with a geometric control variate gives
// 5.74316 +- 0.0011 on the same dates; the recursion itself gives 5.743482.
constexpr double kAsianCall = 5.743482;

void BM_AsianBSFusaiMeucciDefaults(benchmark::State &state) {
  const int n = 52, Mq = 3000;
  std::vector<double> nodes(Mq), density(Mq);
  double price = 0.0, delta = 0.0;
  int status = -1;
  for (auto _ : state)
    price = Asian_BS_FusaiMeucci({.n = n,
                                  .Mq = Mq,
                                  .N = 65536,
                                  .S0 = 100.0,
                                  .K = 100.0,
                                  .T = 1.0,
                                  .r = 0.05,
                                  .nodes = nodes.data(),
                                  .density = density.data(),
                                  .delta = &delta,
                                  .status = &status},
                                 0.2);
  bench_check_price(state, status, price, kAsianCall, 1e-5);
}
BENCHMARK(BM_AsianBSFusaiMeucciDefaults)->Unit(benchmark::kMillisecond);

// One date: the density table and the payoff sum without the transition
// matrix.
void BM_AsianBSFusaiMeucciOneDate(benchmark::State &state) {
  const int Mq = 3000;
  std::vector<double> nodes(Mq), density(Mq);
  double price = 0.0, delta = 0.0;
  int status = -1;
  for (auto _ : state)
    price = Asian_BS_FusaiMeucci({.n = 1,
                                  .Mq = Mq,
                                  .N = 65536,
                                  .S0 = 100.0,
                                  .K = 100.0,
                                  .T = 1.0,
                                  .r = 0.05,
                                  .nodes = nodes.data(),
                                  .density = density.data(),
                                  .delta = &delta,
                                  .status = &status},
                                 0.2);
  // Half the European call struck at 100: 0.5 * 10.4505835722.
  bench_check_price(state, status, price, 5.2252918, 2e-4);
}
BENCHMARK(BM_AsianBSFusaiMeucciOneDate)->Unit(benchmark::kMillisecond);

}  // namespace
