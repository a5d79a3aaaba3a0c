// Dense linear algebra: factorise-and-solve, inverse, eigen-decomposition,
// least squares and the matrix exponential at a few orders.
#include <benchmark/benchmark.h>

#include <random>

#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

namespace {

// Diagonally dominant random matrix (symmetric positive definite when sym).
KovaMat *make_matrix(int n, bool sym) {
  // The fixed seed gives the same matrix for a given n on each call, so timings of repeated runs
  // compare like with like.
  std::mt19937 g(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  KovaMat *A = kova_mat_create(n, n);
  // Off-diagonal entries lie in [-1, 1), so their absolute values add up to at most n - 1 along a
  // row, while the diagonal is at least n - 1. For n = 10 the diagonal lies between 9 and 11
  // against a row sum of at most 9.
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) A->array[i * n + j] = u(g) + (i == j ? n : 0.0);
  // Mirrors the lower triangle and leaves the diagonal alone, so the dominance survives; Cholesky
  // relies on the resulting positive definiteness.
  if (sym)
    for (int i = 0; i < n; i++)
      for (int j = 0; j < i; j++) A->array[j * n + i] = A->array[i * n + j];
  return A;
}

void BM_Syslin(benchmark::State &st) {
  const int n = static_cast<int>(st.range(0));
  KovaMat *A = make_matrix(n, false);
  KovaVect *b = kova_vect_create_from_scalar(n, 1.0), *x = kova_vect_new();
  for (auto _ : st) benchmark::DoNotOptimize(kova_mat_syslin(x, A, b));
  kova_mat_free(&A);
  kova_vect_free(&b);
  kova_vect_free(&x);
}

void BM_CholSolve(benchmark::State &st) {
  const int n = static_cast<int>(st.range(0));
  KovaMat *A = make_matrix(n, true), *L = kova_mat_new();
  KovaVect *b = kova_vect_create_from_scalar(n, 1.0), *x = kova_vect_new();
  for (auto _ : st) {
    // The factorisation works in place, so L is refilled from A first; otherwise the second
    // iteration would factorise the previous factor. The copy counts in the measured time.
    kova_mat_clone(L, A);
    kova_mat_chol(L);
    benchmark::DoNotOptimize(kova_mat_chol_syslin(x, L, b));
  }
  kova_mat_free(&A);
  kova_mat_free(&L);
  kova_vect_free(&b);
  kova_vect_free(&x);
}

void BM_Inverse(benchmark::State &st) {
  const int n = static_cast<int>(st.range(0));
  KovaMat *A = make_matrix(n, false), *B = kova_mat_new();
  for (auto _ : st) benchmark::DoNotOptimize(kova_mat_inverse(B, A));
  kova_mat_free(&A);
  kova_mat_free(&B);
}

void BM_EigenSymmetric(benchmark::State &st) {
  const int n = static_cast<int>(st.range(0));
  KovaMat *A = make_matrix(n, true), *P = kova_mat_new();
  KovaVect *v = kova_vect_new();
  for (auto _ : st) benchmark::DoNotOptimize(kova_mat_eigen(v, P, A, 1));
  kova_mat_free(&A);
  kova_mat_free(&P);
  kova_vect_free(&v);
}

void BM_LeastSquares(benchmark::State &st) {
  const int n = static_cast<int>(st.range(0));
  KovaMat *A = kova_mat_create(4 * n, n);
  std::mt19937 g(2);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int k = 0; k < A->mn; k++) A->array[k] = u(g);
  KovaVect *b = kova_vect_new();
  for (auto _ : st) {
    // The solver gets no separate output argument, so b is set back to 4n ones before each solve,
    // one per row of A (40 for n = 10).
    kova_vect_resize_from_scalar(b, 4 * n, 1.0);
    benchmark::DoNotOptimize(kova_mat_ls(A, b));
  }
  kova_mat_free(&A);
  kova_vect_free(&b);
}

void BM_Exp(benchmark::State &st) {
  const int n = static_cast<int>(st.range(0));
  KovaMat *A = make_matrix(n, false), *B = kova_mat_new();
  // Before the division a row's absolute sum can reach 2n and the exponential grows roughly like
  // e^n; afterwards the sum is at most 2 for every n.
  for (int k = 0; k < A->mn; k++) A->array[k] /= n;  // norm of order 2
  for (auto _ : st) benchmark::DoNotOptimize(kova_mat_exp(B, A));
  kova_mat_free(&A);
  kova_mat_free(&B);
}

}  // namespace

BENCHMARK(BM_Syslin)->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_CholSolve)->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_Inverse)->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_EigenSymmetric)->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_LeastSquares)->Arg(10)->Arg(50);
BENCHMARK(BM_Exp)->Arg(10)->Arg(50)->Arg(200);
