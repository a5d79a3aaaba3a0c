// Small systems for the sparse solver tests: matrices given as triplets, filled
// into any storage form of the library and into a dense matrix for reference
// solves with the numerical library.
#ifndef QUORVEL_TESTS_COMMON_MATH_HIGHDIM_SOLVER_SPARSE_TEST_UTIL_H
#define QUORVEL_TESTS_COMMON_MATH_HIGHDIM_SOLVER_SPARSE_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/math/highdim_solver/sparse_solvers.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

struct Triplet {
  size_t i, j;  // 1-based
  double v;
};

// Five-point -Laplacian on an m x m interior grid (unit spacing), with a
// central convection term c du/dx that makes it non-symmetric for c != 0.
inline std::vector<Triplet> Poisson2D(size_t m, double c = 0.0) {
  std::vector<Triplet> t;
  auto id = [m](size_t ix, size_t iy) { return iy * m + ix + 1; };
  for (size_t iy = 0; iy < m; iy++)
    for (size_t ix = 0; ix < m; ix++) {
      const size_t k = id(ix, iy);
      t.push_back({k, k, 4.0});
      if (ix > 0) t.push_back({k, id(ix - 1, iy), -1.0 - 0.5 * c});
      if (ix + 1 < m) t.push_back({k, id(ix + 1, iy), -1.0 + 0.5 * c});
      if (iy > 0) t.push_back({k, id(ix, iy - 1), -1.0});
      if (iy + 1 < m) t.push_back({k, id(ix, iy + 1), -1.0});
    }
  return t;
}

// Fills a constructed QMatrix: symmetric storage keeps the upper triangle.
// Entries go in reverse order so that the first use has to sort them.
inline void FillQ(QMatrix *Q, const std::vector<Triplet> &t) {
  const size_t n = Q->Dim;
  std::vector<std::vector<Entry>> lists(n + 1);
  for (const Triplet &e : t) {
    if (Q->Symmetry && e.i > e.j) continue;
    const bool rows = Q->ElOrder == ByRows;
    lists[rows ? e.i : e.j].push_back({rows ? e.j : e.i, e.v});
  }
  for (size_t i = 1; i <= n; i++) {
    Q_SetLen(Q, i, lists[i].size());
    const size_t len = lists[i].size();
    for (size_t k = 0; k < len; k++)
      Q_SetEntry(Q, i, k, lists[i][len - 1 - k].Pos, lists[i][len - 1 - k].Val);
  }
}

// Dense row-major copy (0-based) of the triplets.
inline KovaMat *DenseOf(size_t n, const std::vector<Triplet> &t) {
  KovaMat *A = kova_mat_create_from_zero(static_cast<int>(n), static_cast<int>(n));
  for (const Triplet &e : t) A->array[(e.i - 1) * n + (e.j - 1)] += e.v;
  return A;
}

inline std::vector<double> DenseMul(size_t n, const std::vector<Triplet> &t,
                                    const std::vector<double> &x) {
  std::vector<double> y(n + 1, 0.0);
  for (const Triplet &e : t) y[e.i] += e.v * x[e.j];
  return y;
}

// Dense LU solve; x and b 1-based.
inline std::vector<double> DenseSolve(size_t n, const std::vector<Triplet> &t,
                                      const std::vector<double> &b) {
  KovaMat *A = DenseOf(n, t);
  KovaVect *bb = kova_vect_create_from_ptr(static_cast<int>(n), b.data() + 1);
  KovaVect *x = kova_vect_create(static_cast<int>(n));
  EXPECT_EQ(kova_mat_syslin(x, A, bb), 0);
  std::vector<double> r(n + 1, 0.0);
  for (size_t i = 0; i < n; i++) r[i + 1] = x->array[i];
  kova_mat_free(&A);
  kova_vect_free(&bb);
  kova_vect_free(&x);
  return r;
}

inline void SetV(Vector *v, const std::vector<double> &x) {
  for (size_t i = 1; i < x.size(); i++) V_SetCmp(v, i, x[i]);
}

inline std::vector<double> GetV(Vector *v) {
  std::vector<double> x(v->Dim + 1, 0.0);
  for (size_t i = 1; i <= v->Dim; i++) x[i] = v->Factor * v->Cmp[i];
  return x;
}

// The description written by WriteLASErrDescr.
inline std::string ErrDescr() {
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  WriteLASErrDescr(f);
  std::fclose(f);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

// Every test starts from a clear error state and the default settings.
class SparseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LASReset();
    SetRTCAccuracy(1e-8);
    SetRTCAuxProc(nullptr);
    SetGMRESRestart(10);
    SetEigenvalAccuracy(1e-4);
  }
  void TearDown() override { LASReset(); }
};

#endif
