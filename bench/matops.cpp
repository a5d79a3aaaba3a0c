// Dense matrix products of the numerical library.
#include <benchmark/benchmark.h>

#include "kova/kova_matrix.h"
#include "kova/kova_matrix_ops.h"

namespace {

KovaMat *filled(int n, double seed) {
  KovaMat *M = kova_mat_create(n, n);
  // Entries cycle through 997 values from seed to seed + 0.996. As 997 is prime and no multiple of
  // the orders used, successive rows start at different points of the cycle and are not copies of
  // each other.
  for (int k = 0; k < M->mn; k++) M->array[k] = seed + 0.001 * (k % 997);
  return M;
}

// C := A op(B) on n x n real matrices; 2 n^3 floating-point operations.
void gemm(benchmark::State &state, char transA, char transB) {
  const int n = static_cast<int>(state.range(0));
  KovaMat *A = filled(n, 0.5), *B = filled(n, -0.25);
  KovaMat *C = kova_mat_new();
  for (auto _ : state) {
    // With a zero beta the previous product does not accumulate in C, so each iteration does the
    // same work.
    kova_mat_dgemm(transA, transB, 1.0, A, B, 0.0, C);
    benchmark::DoNotOptimize(C->array);
    benchmark::ClobberMemory();
  }
  // The count is per iteration; the flag multiplies it by the iterations and divides by the time.
  // For n = 500 it is 2.5e8. The leading 2.0 keeps the product in double, where n * n * n in int
  // would overflow from n = 1291.
  state.counters["flops"] =
      benchmark::Counter(2.0 * n * n * n, benchmark::Counter::kIsIterationInvariantRate);
  kova_mat_free(&A);
  kova_mat_free(&B);
  kova_mat_free(&C);
}

void BM_dgemm_NN(benchmark::State &state) { gemm(state, 'N', 'N'); }
void BM_dgemm_NT(benchmark::State &state) { gemm(state, 'N', 'T'); }
void BM_dgemm_TN(benchmark::State &state) { gemm(state, 'T', 'N'); }
BENCHMARK(BM_dgemm_NN)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dgemm_NT)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dgemm_TN)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_dgemv(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  KovaMat *A = filled(n, 0.5);
  KovaVect *x = kova_vect_create_from_scalar(n, 1.0);
  KovaVect *y = kova_vect_new();
  for (auto _ : state) {
    kova_mat_dgemv('N', 1.0, A, x, 0.0, y);
    benchmark::DoNotOptimize(y->array);
  }
  // One multiplication and one addition per matrix entry, so 500000 operations per product at n =
  // 500.
  state.counters["flops"] =
      benchmark::Counter(2.0 * n * n, benchmark::Counter::kIsIterationInvariantRate);
  kova_mat_free(&A);
  kova_vect_free(&x);
  kova_vect_free(&y);
}
BENCHMARK(BM_dgemv)->Arg(500);

}  // namespace
