#include <benchmark/benchmark.h>

#include "kova/kova_complex.h"
#include "kova/kova_vector.h"

// Growth of a vector one entry at a time: reallocates on every step past
// mem_size, never when shrinking back.
static void BM_VectResizeGrowShrink(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    KovaVect *v = kova_vect_new();
    for (int k = 1; k <= n; k++) kova_vect_resize(v, k);
    for (int k = n; k > 0; k--) kova_vect_resize(v, k);
    kova_vect_free(&v);
  }
}
BENCHMARK(BM_VectResizeGrowShrink)->Arg(1000);

static void BM_ComplexPow(benchmark::State &state) {
  dcomplex z = Complex(0.3, 1.7), w = Complex(0.5, -0.25);
  for (auto _ : state) {
    z = Cpow(z, w);
    benchmark::DoNotOptimize(z);
  }
}
BENCHMARK(BM_ComplexPow);
