#include <benchmark/benchmark.h>

#include "kova_bs.h"
#include "kova_normal.h"

// Phi over the three ranges of its approximation.
static void BM_CdfNor(benchmark::State &state) {
  double x = -6.0, s = 0.0;
  for (auto _ : state) {
    s += cdf_nor(x);
    x += 0.001;
    if (x > 6.0) x = -6.0;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_CdfNor);

static void BM_InvCdfNor(benchmark::State &state) {
  double u = 1e-6, s = 0.0;
  for (auto _ : state) {
    s += kova_inv_cdfnor(u);
    u += 1e-4;
    if (u >= 1.0) u = 1e-6;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_InvCdfNor);

static void BM_BsCall(benchmark::State &state) {
  double K = 60.0, s = 0.0;
  for (auto _ : state) {
    s += kova_bs_call(100.0, K, 1.0, 0.05, 0.01, 0.2);
    K += 0.01;
    if (K > 160.0) K = 60.0;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_BsCall);
