// Triangular solves keep a solve order per matrix storage and vector storage
// is reused: a solve after the matrix changed (new lists, moved entries, new
// values, a matrix destroyed and another built) must see the change, and
// reused vector storage must not leak into results.
#include <cmath>

#include "tests/common/math/highdim_solver/sparse_test_util.h"

namespace {

using SolveOrderTest = SparseTest;

// (D + L)^-1 v by forward substitution of the dense lower triangle.
std::vector<double> LowerSolve(size_t n, const std::vector<Triplet> &t,
                               const std::vector<double> &v) {
  std::vector<double> a((n + 1) * (n + 1), 0.0), x(n + 1, 0.0);
  for (const Triplet &e : t) a[e.i * (n + 1) + e.j] += e.v;
  for (size_t i = 1; i <= n; i++) {
    double s = v[i];
    for (size_t j = 1; j < i; j++) s -= a[i * (n + 1) + j] * x[j];
    x[i] = s / a[i * (n + 1) + i];
  }
  return x;
}

// x = (D + L)^-1 v through the library, for a general matrix.
std::vector<double> LibraryLowerSolve(QMatrix *A, const std::vector<double> &v) {
  Vector b, x;
  V_Constr(&b, "b", A->Dim, Persistent, 1);
  V_Constr(&x, "x", A->Dim, Persistent, 1);
  SetV(&b, v);
  Asgn_VV(&x, MulInv_QV(Add_QQ(Diag_Q(A), Lower_Q(A)), &b));
  const auto r = GetV(&x);
  V_Destr(&b);
  V_Destr(&x);
  return r;
}

void ExpectClose(const std::vector<double> &got, const std::vector<double> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 1; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-12) << "i " << i;
}

TEST_F(SolveOrderTest, SolvesFollowChangesOfTheMatrix) {
  const size_t m = 4, n = m * m;
  std::vector<double> v(n + 1, 0.0);
  for (size_t i = 1; i <= n; i++) v[i] = std::sin(1.0 + i);
  for (ElOrderType order : {ByRows, ByColumns}) {
    SCOPED_TRACE(order);
    auto t = Poisson2D(m, 0.7);
    QMatrix A;
    Q_Constr(&A, "A", n, 0, order, Persistent, 1);
    FillQ(&A, t);
    ExpectClose(LibraryLowerSolve(&A, v), LowerSolve(n, t, v));
    // New values through Q_AddVal: -0.25 on each off-diagonal entry of list 7
    // (the reciprocals of the diagonal are derived once, by design).
    for (size_t k = 0; k < Q_GetLen(&A, 7); k++) {
      if (Q_GetPos(&A, 7, k) == 7) continue;
      Q_AddVal(&A, 7, k, -0.25);
      for (Triplet &e : t)
        if ((order == ByRows ? e.i : e.j) == 7 &&
            (order == ByRows ? e.j : e.i) == Q_GetPos(&A, 7, k))
          e.v -= 0.25;
    }
    ExpectClose(LibraryLowerSolve(&A, v), LowerSolve(n, t, v));
    // An entry moved within the lower triangle: (10, 9) to (10, 2) in rows,
    // to (15, 9) in columns.
    const size_t list = order == ByRows ? 10 : 9, from = order == ByRows ? 9 : 10,
                 to = order == ByRows ? 2 : 15;
    for (size_t k = 0; k < Q_GetLen(&A, list); k++)
      if (Q_GetPos(&A, list, k) == from) Q_SetEntry(&A, list, k, to, Q_GetVal(&A, list, k));
    for (Triplet &e : t)
      if (e.i == 10 && e.j == 9) (order == ByRows ? e.j : e.i) = to;
    ExpectClose(LibraryLowerSolve(&A, v), LowerSolve(n, t, v));
    // New lists: a different matrix in the same record.
    t = Poisson2D(m, -1.1);
    for (Triplet &e : t) e.v *= 1.5;
    FillQ(&A, t);
    ExpectClose(LibraryLowerSolve(&A, v), LowerSolve(n, t, v));
    Q_Destr(&A);
    // Another matrix built after the first is gone.
    auto t2 = Poisson2D(m, 0.3);
    QMatrix B;
    Q_Constr(&B, "B", n, 0, order, Persistent, 1);
    FillQ(&B, t2);
    ExpectClose(LibraryLowerSolve(&B, v), LowerSolve(n, t2, v));
    Q_Destr(&B);
    EXPECT_EQ(LASResult(), 0) << ErrDescr();
  }
}

TEST_F(SolveOrderTest, IncompleteFactorOfARebuiltMatrixIsNew) {
  // The factor is built once per matrix: a second matrix of the same shape
  // must be solved with its own factor, also when its storage takes the place
  // of the first one's.
  const size_t n = 6;
  for (int round = 0; round < 2; round++) {
    std::vector<Triplet> t;
    for (size_t i = 1; i <= n; i++) {
      t.push_back({i, i, 3.0 + round + 0.1 * i});
      if (i > 1) t.push_back({i, i - 1, -1.0 - 0.5 * round});
      if (i < n) t.push_back({i, i + 1, -1.0});
    }
    QMatrix A;
    Vector x, b;
    Q_Constr(&A, "A", n, 0, ByRows, Persistent, 1);
    FillQ(&A, t);
    V_Constr(&x, "x", n, Persistent, 1);
    V_Constr(&b, "b", n, Persistent, 1);
    V_SetAllCmp(&b, 1.0);
    // The incomplete factor of a tridiagonal matrix is exact.
    ILUPrecond(&A, &x, &b, 1.0);
    std::vector<double> bv(n + 1, 1.0);
    bv[0] = 0.0;
    ExpectClose(GetV(&x), DenseSolve(n, t, bv));
    Q_Destr(&A);
    V_Destr(&x);
    V_Destr(&b);
  }
  EXPECT_EQ(LASResult(), 0) << ErrDescr();
}

TEST_F(SolveOrderTest, ReusedVectorStorageStartsFromItsOwnValues) {
  // Temporaries of many sizes, released and taken again: every result must
  // come from its own operands.
  for (size_t n : {3u, 50u, 3u, 200u, 50u, 7u}) {
    Vector a, c;
    V_Constr(&a, "a", n, Persistent, 1);
    V_Constr(&c, "c", n, Persistent, 1);
    for (size_t i = 1; i <= n; i++) V_SetCmp(&a, i, static_cast<double>(i));
    Asgn_VV(&c, Add_VV(Mul_SV(&a, 2.0), Sub_VV(&a, Mul_SV(&a, 0.5))));
    for (size_t i = 1; i <= n; i++) EXPECT_EQ(V_GetCmp(&c, i), 2.5 * i);
    V_Destr(&a);
    V_Destr(&c);
  }
  EXPECT_EQ(LASResult(), 0);
}

}  // namespace
