/*
 * Times scalar special functions: the normal distribution and its inverse, the Black-Scholes call,
 * erf, the Faddeeva function and the incomplete gamma function. Each loop moves its argument a
 * little and wraps round at the end of the range, so the time is an average over the range.
 * Results are summed and the sum is kept alive, so that no call can be optimised away.
 */
#include <benchmark/benchmark.h>

#include "kova/kova_bs.h"
#include "kova/kova_normal.h"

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
  // u stays strictly between 0 and 1, where the inverse is finite.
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

#include <complex>

#include "kova/kova_faddeeva.h"
#include "kova/kova_specfun.h"

static void BM_Erf(benchmark::State &state) {
  double x = -5.0, s = 0.0;
  for (auto _ : state) {
    s += kova_sf_erf(x);
    x += 0.001;
    if (x > 5.0) x = -5.0;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_Erf);

static void BM_FaddeevaW(benchmark::State &state) {
  double x = -8.0;
  std::complex<double> s = 0.0;
  for (auto _ : state) {
    s += Faddeeva::w(std::complex<double>(x, 0.7));
    x += 0.01;
    if (x > 8.0) x = -8.0;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FaddeevaW);

static void BM_GammaP(benchmark::State &state) {
  double a = 0.5, s = 0.0;
  for (auto _ : state) {
    // The first argument sweeps from 0.5 to 10, on both sides of the fixed 3.0.
    s += kova_sf_gamma_inc_P(a, 3.0);
    a += 0.01;
    if (a > 10.0) a = 0.5;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_GammaP);
