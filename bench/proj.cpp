// Frame-projection pricers under the Kou model (spot 100, strike 100, one
// year, r 5%, q 2%; sigma 0.2, jump intensity 1, up-jump probability 0.4,
// jump rates 10 and 5; truncation L = 10): the European call (2^12 points),
// the Bermudan put with 64 dates (2^12 points) and the Asian put with 12
// dates (2^10 points).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/math/proj/proj_pricers.h"

namespace {

constexpr double S0 = 100, K = 100, T = 1, R = 0.05, Q = 0.02;
constexpr double SIG = 0.2, LAMBDA = 1.0, P = 0.4, ETA1 = 10.0, ETA2 = 5.0;

// References: the same pricers on 2^13 (European, Bermudan) and 2^11 (Asian)
// points; the tests check the pricers against a Gil-Pelaez integral, a
// 64-date tree and a Monte Carlo simulation.
constexpr double kEuroCall = 12.2348036610;
constexpr double kBerm64Put = 9.7042449866;
constexpr double kAsianPut = 5.2056608719;

void BM_ProjEuropeanCall(benchmark::State &state) {
  double price = 0.0;
  int status = 0;
  for (auto _ : state)
    status = Dozoru_PROJ_kou_european(
        ProjKou{.sigma = SIG, .lambda = LAMBDA, .eta1 = ETA1, .eta2 = ETA2, .p = P},
        ProjOption{.payoff = ProjPayoff::Call, .S0 = S0, .K = K, .T = T, .r = R, .q = Q},
        ProjGrid{.n = 12, .L = 10}, &price);
  bench_check_price(state, status, price, kEuroCall, 1e-6);
}
BENCHMARK(BM_ProjEuropeanCall)->Unit(benchmark::kMicrosecond);

void BM_ProjBermudanPut64(benchmark::State &state) {
  double price = 0.0, delta = 0.0;
  int status = 0;
  for (auto _ : state)
    status = Dozoru_PROJ_kou_amerput(
        ProjKou{.sigma = SIG, .lambda = LAMBDA, .eta1 = ETA1, .eta2 = ETA2, .p = P},
        ProjOption{.S0 = S0, .K = K, .T = T, .r = R, .q = Q, .M = 64}, ProjGrid{.n = 12, .L = 10},
        &price, &delta);
  bench_check_price(state, status, price, kBerm64Put, 2e-5);
}
BENCHMARK(BM_ProjBermudanPut64)->Unit(benchmark::kMillisecond);

void BM_ProjAsianPut12(benchmark::State &state) {
  double price = 0.0, delta = 0.0;
  int status = 0;
  for (auto _ : state)
    status = Dozoru_PROJ_kou_asian(
        ProjKou{.sigma = SIG, .lambda = LAMBDA, .eta1 = ETA1, .eta2 = ETA2, .p = P},
        ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = K, .T = T, .r = R, .q = Q, .M = 12},
        ProjGrid{.n = 10, .L = 10}, &price, &delta);
  bench_check_price(state, status, price, kAsianPut, 1e-6);
}
BENCHMARK(BM_ProjAsianPut12)->Unit(benchmark::kMillisecond);

}  // namespace
