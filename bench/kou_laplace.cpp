// Double-exponential (Kou) transform kit at the model's default parameters
// (S 100, K 100, T 1, r = 5%, sigma 0.3, lambda 7, eta1 50, eta2 25,
// p 0.6): a European call from the 20-term series, an up-and-out barrier
// call at H = 120 (its two joint probabilities, the costly part), and a
// floating-strike lookback put by Laplace inversion.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/math/kou_laplace/kou_series.h"
#include "common/math/kou_laplace/kou_transforms.h"

namespace {

constexpr double S = 100, K = 100, H = 120, T = 1, r = 0.05, sigma = 0.3, lambda = 7;
constexpr double eta1 = 50, eta2 = 25, p = 0.6;

double zeta() { return p * eta1 / (eta1 - 1) + (1 - p) * eta2 / (eta2 + 1) - 1; }

void pricing_block(long double *b, double level) {
  const long double v[8] = {
      r - sigma * sigma / 2 - lambda * zeta(), sigma, lambda, p, eta1, eta2, level, T};
  for (int i = 0; i < 8; ++i) b[i] = v[i];
}

void share_block(long double *b, double level) {
  const double z = zeta();
  const long double v[8] = {r + sigma * sigma / 2 - lambda * z,
                            sigma,
                            lambda * (1 + z),
                            p * eta1 / ((1 + z) * (eta1 - 1)),
                            eta1 - 1,
                            eta2 + 1,
                            level,
                            T};
  for (int i = 0; i < 8; ++i) b[i] = v[i];
}

}  // namespace

static void BM_KouEuropeanCall(benchmark::State &state) {
  long double P[8], Ps[8];
  pricing_block(P, std::log(K / S));
  share_block(Ps, std::log(K / S));
  int st1 = 0, st2 = 0;
  for (auto _ : state) {
    const long double call = S * psiVN(Ps, 20, &st2) - K * std::exp(-r * T) * psiVN(P, 20, &st1);
    benchmark::DoNotOptimize(call);
  }
  const double call =
      static_cast<double>(S * psiVN(Ps, 20, &st2) - K * std::exp(-r * T) * psiVN(P, 20, &st1));
  // Fourier inversion of the characteristic function gives 14.96072; the
  // 20-term series differs by a few 1e-3.
  bench_check_price(state, st1 | st2, call, 14.96072, 1e-2);
}
BENCHMARK(BM_KouEuropeanCall)->Unit(benchmark::kMicrosecond);

static void BM_KouUpOutCall(benchmark::State &state) {
  long double P[8], Ps[8];
  pricing_block(P, std::log(K / S));
  share_block(Ps, std::log(K / S));
  P[7] = Ps[7] = std::log(H / S);  // slot 7 is the barrier for psiB
  long double value = 0;
  int st = 0;
  for (auto _ : state) {
    int s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    long double Pv[8], Pvs[8];
    pricing_block(Pv, std::log(K / S));
    share_block(Pvs, std::log(K / S));
    const long double pv = psiVN(Pv, 20, &s1), pvs = psiVN(Pvs, 20, &s2);
    const long double pb = psiB(P, T, &s3), pbs = psiB(Ps, T, &s4);
    value = S * (pvs - pbs) - K * std::exp(-r * T) * (pv - pb);
    st = s1 | s2 | s3 | s4;
    benchmark::DoNotOptimize(value);
  }
  // Value of this kit at the time of writing (its parts are checked against
  // simulation and closed forms by the unit tests).
  state.counters["price"] = static_cast<double>(value);
  bench_check_price(state, st, static_cast<double>(value), 0.39950, 1e-3);
}
BENCHMARK(BM_KouUpOutCall)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_KouFloatingLookbackPut(benchmark::State &state) {
  const long double lb[11] = {
      r - sigma * sigma / 2 - lambda * zeta(), sigma, lambda, p, eta1, eta2, S, r, T, S, 0};
  int st = 0;
  for (auto _ : state) {
    const long double v = PLB(lb, T, &st);
    benchmark::DoNotOptimize(v);
  }
  const double v = static_cast<double>(PLB(lb, T, &st));
  state.counters["price"] = v;
  // Value of this kit at the time of writing; the lookback transform is
  // checked against simulation and the Brownian closed form by the tests.
  bench_check_price(state, st, v, 24.8859, 1e-3);
}
BENCHMARK(BM_KouFloatingLookbackPut)->Unit(benchmark::kMicrosecond);
