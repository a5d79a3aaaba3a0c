/*
 * Times forward transforms of a sine signal, complex and real, at several lengths; the workspace
 * is prepared before the loop, so only the transform is timed.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kova/kova_fft.h"

// Forward complex FFT of one length, workspace initialised once.
static void BM_ComplexFft(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  // The n complex values take 2n doubles, real and imaginary parts interleaved; n = 1000 needs a
  // workspace of 4015.
  std::vector<double> w(4 * n + 15), c(2 * n);
  for (int j = 0; j < 2 * n; j++) c[j] = std::sin(0.1 * j);
  cffti(n, w.data());
  for (auto _ : state) {
    cfftf(n, c.data(), w.data());
    benchmark::DoNotOptimize(c.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComplexFft)->Arg(1000)->Arg(1024)->Arg(4096);

static void BM_RealFft(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> w(2 * n + 15), r(n);
  for (int j = 0; j < n; j++) r[j] = std::sin(0.1 * j);
  rffti(n, w.data());
  for (auto _ : state) {
    rfftf(n, r.data(), w.data());
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(BM_RealFft)->Arg(1000)->Arg(4096);
