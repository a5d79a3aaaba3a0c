// Preconditioners, the incomplete factorisation and the eigenvalue estimates.
#include <cmath>

#include "tests/common/math/highdim_solver/sparse_test_util.h"

namespace {

using PrecondTest = SparseTest;

// Checks the ILU, Jacobi and SSOR preconditioners and the extreme eigenvalue estimates against
// closed forms or dense algebra. Matrices start as 1-based triplets, which FillQ puts into library
// storage and the dense helpers use directly as the reference. Error state and settings belong to
// the library, not to a matrix, so the SparseTest fixture resets them before each test. Within a
// test, an expected error has to be cleared before LASResult is checked for zero.
std::vector<Triplet> Tridiagonal(size_t n, bool symmetric) {
  std::vector<Triplet> t;
  for (size_t i = 1; i <= n; i++) {
    t.push_back({i, i, 4.0 + 0.1 * i});
    if (i > 1) t.push_back({i, i - 1, symmetric ? -1.0 : -1.5});
    if (i < n) t.push_back({i, i + 1, symmetric ? -1.0 : -0.5 - 0.01 * i});
  }
  return t;
}

TEST_F(PrecondTest, IncompleteFactorOfTridiagonalIsExact) {
  const size_t n = 8;
  struct Case {
    int sym;
    ElOrderType order;
  };
  for (Case c : {Case{0, ByRows}, Case{0, ByColumns}, Case{1, ByRows}, Case{1, ByColumns}}) {
    SCOPED_TRACE(testing::Message() << "sym " << c.sym << " order " << c.order);
    // The values must agree with the storage flag: FillQ drops the lower triangle for symmetric
    // storage, so distinct entries below the diagonal would be lost.
    const auto t = Tridiagonal(n, c.sym != 0);
    QMatrix A;
    Vector x, y;
    Q_Constr(&A, "A", n, c.sym, c.order, Persistent, 1);
    FillQ(&A, t);
    V_Constr(&x, "x", n, Persistent, 1);
    V_Constr(&y, "y", n, Persistent, 1);
    std::vector<double> xv(n + 1);
    for (size_t i = 1; i <= n; i++) xv[i] = std::sin(1.0 + i);
    SetV(&x, xv);
    // Eliminating a tridiagonal matrix creates no entries outside its pattern, so nothing is
    // dropped and applying the factor to A x must return x up to rounding.
    ILUPrecond(&A, &y, Mul_QV(&A, &x), 1.0);
    const auto got = GetV(&y);
    for (size_t i = 1; i <= n; i++) EXPECT_NEAR(got[i], xv[i], 1e-13);
    // A scaled view shares the factor; a triangle cannot use it.
    QMatrix *F = ILUFactor(Mul_SQ(&A, 2.0));
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->DiagFactor, 2.0);
    EXPECT_EQ(F->UpperFactor, 2.0);
    EXPECT_EQ(ILUFactor(Upper_Q(&A)), nullptr);
    EXPECT_EQ(LASResult(), LASILUStructErr);
    // Clears the structure error provoked on purpose, which the zero check at the end of the case
    // would otherwise see.
    LASReset();
    // A general matrix seen through its transpose gets the factor of A^T.
    if (!c.sym) {
      auto tt = t;
      for (Triplet &e : tt) std::swap(e.i, e.j);
      ILUPrecond(Transp_Q(&A), &y, Mul_QV(Transp_Q(&A), &x), 1.0);
      const auto gt = GetV(&y);
      for (size_t i = 1; i <= n; i++) EXPECT_NEAR(gt[i], xv[i], 1e-13);
    }
    EXPECT_EQ(LASResult(), 0);
    Q_Destr(&A);
    V_Destr(&x);
    V_Destr(&y);
  }
}

TEST_F(PrecondTest, IncompleteFactorNeedsStructuralSymmetry) {
  QMatrix A;
  Vector y, c;
  Q_Constr(&A, "A", 3, 0, ByRows, Persistent, 1);
  // Only (3, 1) lacks a mirror entry; (1, 2) and (2, 1) form a pair, so a single unmatched
  // position is enough for rejection.
  FillQ(&A, {{1, 1, 4}, {2, 2, 4}, {3, 3, 4}, {3, 1, 1}, {1, 2, 1}, {2, 1, 1}});
  V_Constr(&y, "y", 3, Persistent, 1);
  V_Constr(&c, "c", 3, Persistent, 1);
  V_SetAllCmp(&c, 1.0);
  ILUPrecond(&A, &y, &c, 1.0);
  EXPECT_EQ(LASResult(), LASILUStructErr);
  EXPECT_EQ(ErrDescr(),
            "in ILUFactor for A:\nMatrix has structure which is not allowed for ILU "
            "factorization.\n");
  Q_Destr(&A);
  V_Destr(&y);
  V_Destr(&c);
}

TEST_F(PrecondTest, ILUOfPoissonMatchesItsDefinition) {
  // Incomplete factor of a 2-D Poisson matrix: on the pattern of A the product
  // (D + L) D^-1 (D + U) equals A (entries outside are dropped fill).
  const size_t m = 4, n = m * m;
  const auto t = Poisson2D(m, 0.7);
  QMatrix A;
  Q_Constr(&A, "A", n, 0, ByRows, Persistent, 1);
  FillQ(&A, t);
  QMatrix *F = ILUFactor(&A);
  ASSERT_NE(F, nullptr);
  std::vector<double> Ld(n * n, 0.0), Ud(n * n, 0.0), Dd(n, 0.0);
  // D, L and U share one matrix stored by rows; the position relative to i tells which part an
  // entry belongs to.
  for (size_t i = 1; i <= n; i++)
    for (size_t k = 0; k < F->Len[i]; k++) {
      const size_t j = F->El[i][k].Pos;
      const double v = F->El[i][k].Val;
      if (j == i)
        Dd[i - 1] = v;
      else if (j < i)
        Ld[(i - 1) * n + j - 1] = v;
      else
        Ud[(i - 1) * n + j - 1] = v;
    }
  for (const Triplet &e : t) {
    const size_t i = e.i - 1, j = e.j - 1;
    double s = 0.0;  // ((D + L) D^-1 (D + U))_ij
    // For the second diagonal entry, k = 0 gives (-1.35)(-0.65) / 4 = 0.219375 and k = 1 gives D
    // itself, so D = 3.780625 makes the sum 4.
    for (size_t k = 0; k < n; k++) {
      const double l = (k == i ? Dd[i] : Ld[i * n + k]);
      const double u = (k == j ? Dd[j] : Ud[k * n + j]);
      s += l * u / Dd[k];
    }
    EXPECT_NEAR(s, e.v, 1e-12) << e.i << "," << e.j;
  }
  Q_Destr(&A);
}

TEST_F(PrecondTest, JacobiAndSSOR) {
  QMatrix A;
  Vector y, c;
  Q_Constr(&A, "A", 2, 1, ByRows, Persistent, 1);
  FillQ(&A, {{1, 1, 2}, {2, 2, 4}});
  V_Constr(&y, "y", 2, Persistent, 1);
  V_Constr(&c, "c", 2, Persistent, 1);
  V_SetAllCmp(&c, 1.0);
  // Jacobi scales by omega / diagonal: 0.5 / 2 = 0.25 and 0.5 / 4 = 0.125, both exact in binary,
  // hence the comparison without tolerance.
  JacobiPrecond(&A, &y, &c, 0.5);
  EXPECT_EQ(GetV(&y), (std::vector<double>{0, 0.25, 0.125}));
  SSORPrecond(&A, &y, &c, 1.0);
  EXPECT_EQ(GetV(&y), (std::vector<double>{0, 0.5, 0.25}));
  // SSOR with omega against its dense definition on a tridiagonal matrix.
  const size_t n = 5;
  const auto t = Tridiagonal(n, false);
  QMatrix B;
  Vector z, d;
  Q_Constr(&B, "B", n, 0, ByColumns, Persistent, 1);
  FillQ(&B, t);
  V_Constr(&z, "z", n, Persistent, 1);
  V_Constr(&d, "d", n, Persistent, 1);
  const double w = 1.3;
  const std::vector<double> cv = {0, 1, 2, -1, 0.5, 3};
  SetV(&d, cv);
  SSORPrecond(&B, &z, &d, w);
  std::vector<Triplet> lowerPart, upperPart, diag;
  for (const Triplet &e : t) {
    if (e.i == e.j) {
      // Both triangular factors carry D / omega, while the middle factor in diag keeps the
      // unscaled D.
      lowerPart.push_back({e.i, e.j, e.v / w});
      upperPart.push_back({e.i, e.j, e.v / w});
      diag.push_back(e);
    } else {
      (e.i > e.j ? lowerPart : upperPart).push_back(e);
    }
  }
  // Read from the inside out: forward solve with D / w + L, multiply by D, backward solve with D /
  // w + U. The scalar (2 - w) / w is applied in the comparison below.
  auto ref = DenseSolve(n, upperPart, DenseMul(n, diag, DenseSolve(n, lowerPart, cv)));
  const auto got = GetV(&z);
  for (size_t i = 1; i <= n; i++) EXPECT_NEAR(got[i], (2 - w) / w * ref[i], 1e-13);
  EXPECT_EQ(LASResult(), 0);
  Q_Destr(&A);
  Q_Destr(&B);
  for (Vector *v : {&y, &c, &z, &d}) V_Destr(v);
}

using EigenTest = SparseTest;

TEST_F(EigenTest, DiagonalAndOneByOne) {
  QMatrix A;
  Q_Constr(&A, "A", 3, 1, ByRows, Persistent, 1);
  FillQ(&A, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  // Within the bisection tolerance (|a| + |b|) 0.01 eps.
  EXPECT_NEAR(GetMaxEigenval(&A, nullptr, 1.0), 3.0, 6e-6);
  const double mn = GetMinEigenval(&A, nullptr, 1.0);
  // 1 (1 - K 1e-4) with K Lanczos steps, 1 <= K <= 3.
  EXPECT_LT(mn, 1.0 - 0.9e-4);
  // With the fixture's accuracy of 1e-4, one to three steps give 0.9999 down to 0.9997; the two
  // bounds bracket that range.
  EXPECT_GT(mn, 1.0 - 3.1e-4);
  Q_Destr(&A);

  QMatrix B;
  Q_Constr(&B, "B", 1, 1, ByRows, Persistent, 1);
  FillQ(&B, {{1, 1, 5}});
  EXPECT_DOUBLE_EQ(GetMinEigenval(&B, nullptr, 1.0), 5.0 * (1 - 1e-4));
  EXPECT_DOUBLE_EQ(GetMaxEigenval(&B, nullptr, 1.0), 5.0);
  Q_Destr(&B);
}

TEST_F(EigenTest, PoissonAgainstExactEigenvaluesAndCache) {
  // Eigenvalues of the m x m five-point matrix: 4 - 2 cos(j pi h) - 2 cos(k pi h).
  const size_t m = 8, n = m * m;
  const double h = 1.0 / (m + 1);
  const double lmin = 4 - 4 * std::cos(M_PI * h), lmax = 4 + 4 * std::cos(M_PI * h);
  QMatrix A;
  Q_Constr(&A, "A", n, 1, ByColumns, Persistent, 1);
  FillQ(&A, Poisson2D(m));
  // The minimum is lowered by the accuracy times the step count, so at 1e-4 more than ten steps
  // would already exceed the relative tolerance of 1e-3 below.
  SetEigenvalAccuracy(1e-8);
  const double emax = GetMaxEigenval(&A, nullptr, 1.0), emin = GetMinEigenval(&A, nullptr, 1.0);
  EXPECT_NEAR(emax, lmax, 1e-3 * lmax);
  EXPECT_NEAR(emin, lmin, 1e-3 * lmin);
  // Same settings: the cache answers; another omega estimates again.
  EigenvalInfoType *info = *Q_EigenvalInfo(&A);
  // A planted value no estimate could produce, as the spectrum lies below 8; getting 42 back
  // proves that nothing was recomputed.
  info->MaxEigenval = 42.0;
  EXPECT_EQ(GetMaxEigenval(&A, nullptr, 1.0), 42.0);
  EXPECT_NEAR(GetMaxEigenval(&A, nullptr, 1.1), lmax, 1e-3 * lmax);

  // A general matrix: the normal operator, min as a singular value.
  QMatrix G;
  Q_Constr(&G, "G", 2, 0, ByRows, Persistent, 1);
  FillQ(&G, {{1, 1, 2}, {2, 2, 0.5}});
  // The normal operator has eigenvalues 4 and 0.25. The maximum is returned as that eigenvalue, 4,
  // but the minimum as its square root, 0.5.
  EXPECT_NEAR(GetMaxEigenval(&G, nullptr, 1.0), 4.0, 1e-6);
  EXPECT_NEAR(GetMinEigenval(&G, nullptr, 1.0), 0.5, 1e-3);
  Q_Destr(&A);
  Q_Destr(&G);
}

}  // namespace
