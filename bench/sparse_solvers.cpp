// Sparse iterative solvers on the five-point Poisson system of an m x m grid:
// CG and BiCGSTAB with SSOR (omega 1.2) and BiCGSTAB with ILU, from a zero
// guess to a relative residual of 1e-8; also one matrix-vector product.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/math/highdim_solver/sparse_solvers.h"

namespace {

// Owns the matrix, the unknown and the right-hand side of one system, from construction to
// destruction. With sym set, only the diagonal and the entries to its right are stored, so an
// interior row has 3 entries instead of 5.
struct Poisson {
  QMatrix A;
  Vector x, b;
  explicit Poisson(size_t m, int sym) {
    const size_t n = m * m;
    Q_Constr(&A, "A", n, sym, ByRows, Persistent, 1);
    V_Constr(&x, "x", n, Persistent, 1);
    V_Constr(&b, "b", n, Persistent, 1);
    for (size_t iy = 0; iy < m; iy++)
      for (size_t ix = 0; ix < m; ix++) {
        // Rows and columns count from 1. With m = 100, the point ix = 0, iy = 1 is row 101, and
        // its neighbours are 1, 102 and 201.
        const size_t k = iy * m + ix + 1;
        std::vector<Entry> row = {{k, 4.0}};
        if (!sym && ix > 0) row.push_back({k - 1, -1.0});
        if (!sym && iy > 0) row.push_back({k - m, -1.0});
        if (ix + 1 < m) row.push_back({k + 1, -1.0});
        if (iy + 1 < m) row.push_back({k + m, -1.0});
        // The row length has to be set before its entries; the entry index e counts from 0, unlike
        // the positions.
        Q_SetLen(&A, k, row.size());
        for (size_t e = 0; e < row.size(); e++) Q_SetEntry(&A, k, e, row[e].Pos, row[e].Val);
      }
    V_SetAllCmp(&b, 1.0);
  }
  ~Poisson() {
    Q_Destr(&A);
    V_Destr(&x);
    V_Destr(&b);
  }
};

void Solve(benchmark::State &st, IterProcType proc, PrecondProcType P, int sym) {
  const size_t m = static_cast<size_t>(st.range(0));
  Poisson p(m, sym);
  // Clears the library's global error state, so the check after the loop does not see an error
  // left by an earlier benchmark.
  LASReset();
  SetRTCAccuracy(1e-8);
  SetRTCAuxProc(nullptr);
  int iters = 0;
  for (auto _ : st) {
    // The solver overwrites x with its solution. Without this reset, later iterations would start
    // from a converged guess and time almost nothing.
    V_SetAllCmp(&p.x, 0.0);
    proc(&p.A, &p.x, &p.b, 100000, P, 1.2);
    // The count is global to the library and describes the last solve only, so it is read straight
    // after the call.
    iters = GetLastNoIter();
  }
  st.counters["iterations"] = iters;
  st.counters["accuracy"] = GetLastAccuracy();
  if (LASResult() != 0) st.SkipWithError("solver error");
}

void BM_CG_SSOR(benchmark::State &st) { Solve(st, CGIter, SSORPrecond, 1); }
void BM_CG_None(benchmark::State &st) { Solve(st, CGIter, nullptr, 1); }
void BM_BiCGSTAB_SSOR(benchmark::State &st) { Solve(st, BiCGSTABIter, SSORPrecond, 0); }
void BM_BiCGSTAB_ILU(benchmark::State &st) { Solve(st, BiCGSTABIter, ILUPrecond, 0); }

void BM_MatVec(benchmark::State &st) {
  const size_t m = static_cast<size_t>(st.range(0));
  Poisson p(m, 0);
  LASReset();
  V_SetAllCmp(&p.x, 1.0);
  // The product is written over b, whose ones are not needed here because nothing is solved.
  for (auto _ : st) Asgn_VV(&p.b, Mul_QV(&p.A, &p.x));
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(m * m));
}

BENCHMARK(BM_CG_SSOR)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CG_None)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BiCGSTAB_SSOR)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BiCGSTAB_ILU)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatVec)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
