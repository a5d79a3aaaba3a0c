// Multigrid iterations on the five-point Poisson system of an m x m grid
// (m = 2^(L+1) - 1, coarsest level 3 x 3), from a zero guess to a relative
// residual of 1e-8: MGIter (V-cycles, Gauss-Seidel smoothing), MGPCGIter
// (CG with one symmetric V-cycle), BPXPCGIter (CG with BPX and one damped
// Jacobi step), against CG plain and with SSOR from the same library. Every
// level carries the five-point matrix (4, -1); the restriction is the
// transposed bilinear interpolation (weights 1, 1/2, 1/4). Also the Gaussian
// smoothing of a table (SetNf).
//
// Every operation of the solver library returns its result in a freshly
// allocated temporary vector. From about 16k unknowns on, the C library's
// default heap trimming hands those blocks back to the system and each new
// temporary faults its pages in again, which can cost more than the
// arithmetic; setting MALLOC_TOP_PAD_ and MALLOC_TRIM_THRESHOLD_ large in the
// environment shows the arithmetic alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/math/functions/tabulated_function.h"
#include "common/math/highdim_solver/multigrid.h"
#include "common/math/highdim_solver/sparse_solvers.h"

namespace {

void FillPoisson(QMatrix *A, size_t m) {
  for (size_t iy = 0; iy < m; iy++)
    for (size_t ix = 0; ix < m; ix++) {
      const size_t k = iy * m + ix + 1;
      std::vector<Entry> row = {{k, 4.0}};
      if (ix + 1 < m) row.push_back({k + 1, -1.0});
      if (iy + 1 < m) row.push_back({k + m, -1.0});
      Q_SetLen(A, k, row.size());
      for (size_t e = 0; e < row.size(); e++) Q_SetEntry(A, k, e, row[e].Pos, row[e].Val);
    }
}

struct Hierarchy2D {
  int L;
  std::vector<size_t> m;
  std::vector<QMatrix> A;
  std::vector<Vector> x, b;
  std::vector<Matrix> R;

  explicit Hierarchy2D(int levels)
      : L(levels), m(levels), A(levels), x(levels), b(levels), R(levels - 1) {
    for (int k = 0; k < L; k++) {
      m[k] = (size_t{1} << (k + 2)) - 1;
      const size_t n = m[k] * m[k];
      Q_Constr(&A[k], "A", n, 1, ByRows, Persistent, 1);
      FillPoisson(&A[k], m[k]);
      V_Constr(&x[k], "x", n, Persistent, 1);
      V_Constr(&b[k], "b", n, Persistent, 1);
      V_SetAllCmp(&x[k], 0.0);
      V_SetAllCmp(&b[k], 0.0);
    }
    for (int k = 0; k + 1 < L; k++) {
      const size_t mc = m[k], mf = m[k + 1];
      M_Constr(&R[k], "R", mc * mc, mf * mf, ByRows, Persistent, 1);
      for (size_t cy = 1; cy <= mc; cy++)
        for (size_t cx = 1; cx <= mc; cx++) {
          const size_t row = (cy - 1) * mc + cx;
          M_SetLen(&R[k], row, 9);
          size_t e = 0;
          for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
              const size_t fy = 2 * cy + dy, fx = 2 * cx + dx;  // 1-based fine indices
              const double w = (dx == 0 ? 1.0 : 0.5) * (dy == 0 ? 1.0 : 0.5);
              M_SetEntry(&R[k], row, e++, (fy - 1) * mf + fx, w);
            }
        }
    }
    V_SetAllCmp(&b[L - 1], 1.0);
  }
  ~Hierarchy2D() {
    for (int k = 0; k < L; k++) {
      Q_Destr(&A[k]);
      V_Destr(&x[k]);
      V_Destr(&b[k]);
    }
    for (auto &r : R) M_Destr(&r);
  }
};

enum Method { MG, MGPCG, BPXPCG, CGPlain, CGSSOR };

void Run(benchmark::State &st, Method method) {
  const int L = static_cast<int>(st.range(0));
  Hierarchy2D h(L);
  const int f = L - 1;
  LASReset();
  SetRTCAccuracy(1e-8);
  SetRTCAuxProc(nullptr);
  int iters = 0;
  for (auto _ : st) {
    V_SetAllCmp(&h.x[f], 0.0);
    switch (method) {
      case MG:
        MGIter({L, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 1000, 1, 1, 1,
               {SORForwIter, nullptr, 1.0, CGIter, 20, nullptr, 1.0});
        break;
      case MGPCG:
        MGPCGIter({L, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 1000, 1, 1, 1, 1,
                  {SSORIter, nullptr, 1.0, CGIter, 20, nullptr, 1.0});
        break;
      case BPXPCG:
        BPXPCGIter({L, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 1000, 1,
                   {JacobiIter, nullptr, 0.8, CGIter, 20, nullptr, 1.0});
        break;
      case CGPlain:
        CGIter(&h.A[f], &h.x[f], &h.b[f], 100000, nullptr, 1.0);
        break;
      case CGSSOR:
        CGIter(&h.A[f], &h.x[f], &h.b[f], 100000, SSORPrecond, 1.5);
        break;
    }
    iters = GetLastNoIter();
  }
  st.counters["n"] = static_cast<double>(h.m[f] * h.m[f]);
  st.counters["iterations"] = iters;
  st.counters["accuracy"] = GetLastAccuracy();
  if (LASResult() != 0) st.SkipWithError("solver error");
}

void BM_MGIter(benchmark::State &st) { Run(st, MG); }
void BM_MGPCGIter(benchmark::State &st) { Run(st, MGPCG); }
void BM_BPXPCGIter(benchmark::State &st) { Run(st, BPXPCG); }
void BM_CG_None(benchmark::State &st) { Run(st, CGPlain); }
void BM_CG_SSOR(benchmark::State &st) { Run(st, CGSSOR); }

// L = 6: 127 x 127, L = 8: 511 x 511.
BENCHMARK(BM_MGIter)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MGPCGIter)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BPXPCGIter)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CG_None)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CG_SSOR)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

// Gaussian smoothing of an indicator table of n values on [-1, 1].
void BM_SetNf(benchmark::State &st) {
  const int n = static_cast<int>(st.range(0));
  discrete_fct src, out;
  Set_discrete_fct(&src, -1.0, 2.0 / (n - 1), n);
  for (int i = 0; i < n; i++) src.val[i] = 1.0;
  for (auto _ : st) {
    if (SetNf(&out, 0.01, &src) != 0) st.SkipWithError("no support");
    benchmark::DoNotOptimize(out.val[0]);
  }
  Delete_discrete_fct(&src);
  Delete_discrete_fct(&out);
}
BENCHMARK(BM_SetNf)->Arg(201)->Arg(2001)->Unit(benchmark::kMillisecond);

}  // namespace
