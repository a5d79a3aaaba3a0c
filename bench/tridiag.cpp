/*
 * Times three ways of solving a tridiagonal system with 2.5 and -1 as coefficients and a
 * right-hand side of ones: substitution on a ready LU factorisation, a copy followed by a one-shot
 * solve, and a sweep that takes the coefficients as scalars. Each benchmark allocates before its
 * timed loop and frees after it, so setup stays out of the measurement.
 */
#include <benchmark/benchmark.h>

#include "kova/kova_tridiag.h"

// Tridiagonal solves of order n; the counters report the time per unknown.
static void BM_TridiagLuSolve(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  KovaTridiagMat *M = kova_tridiag_mat_create_from_two_scalar(n, 2.5, -1.0);
  KovaTridiagMatLU *LU = kova_tridiag_mat_lu_new();
  // Factored once before the loop, so the timing covers the solve alone; LU must be computed
  // before the first syslin.
  kova_tridiag_mat_lu_compute(LU, M);
  KovaVect *b = kova_vect_create_from_scalar(n, 1.0);
  KovaVect *x = kova_vect_create(n);
  for (auto _ : state) {
    kova_tridiag_mat_lu_syslin(x, LU, b);
    benchmark::DoNotOptimize(x->array);
  }
  // The rate is n times iterations over elapsed time, and kInvert turns it into seconds per
  // unknown: n = 1000000 solved in 5 ms reports 5 ns.
  state.counters["per_unknown"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  kova_vect_free(&x);
  kova_vect_free(&b);
  kova_tridiag_mat_lu_free(&LU);
  kova_tridiag_mat_free(&M);
}
BENCHMARK(BM_TridiagLuSolve)->Arg(10000)->Arg(1000000);

// Refill from a kept copy and solve with the spending solver, as a time
// step with changing coefficients does.
static void BM_TridiagSyslin(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  KovaTridiagMat *keep = kova_tridiag_mat_create_from_two_scalar(n, 2.5, -1.0);
  KovaTridiagMat *M = kova_tridiag_mat_new();
  KovaVect *b = kova_vect_create_from_scalar(n, 1.0);
  KovaVect *x = kova_vect_create(n);
  for (auto _ : state) {
    // The solve spends M, so each pass restores it first; the reported time therefore includes
    // this copy.
    kova_tridiag_mat_clone(M, keep);
    kova_tridiag_mat_syslin(x, M, b);
    benchmark::DoNotOptimize(x->array);
  }
  state.counters["per_unknown"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  kova_vect_free(&x);
  kova_vect_free(&b);
  kova_tridiag_mat_free(&M);
  kova_tridiag_mat_free(&keep);
}
BENCHMARK(BM_TridiagSyslin)->Arg(1000000);

static void BM_Progonka(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  KovaVect *b = kova_vect_create_from_scalar(n, 1.0);
  KovaVect *x = kova_vect_create(n);
  for (auto _ : state) {
    // Here the right-hand side comes before the solution, the reverse of the syslin calls.
    kova_progonka(b, x, -1.0, 2.5, -1.0);
    benchmark::DoNotOptimize(x->array);
  }
  state.counters["per_unknown"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  kova_vect_free(&x);
  kova_vect_free(&b);
}
BENCHMARK(BM_Progonka)->Arg(10000)->Arg(1000000);
