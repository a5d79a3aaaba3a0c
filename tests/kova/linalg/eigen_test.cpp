// Eigen-decompositions (A·P = P·diag(v)), matrix logarithms against
// high-precision references and the exponential, and least squares against
// the normal equations.
#include <cmath>
#include <limits>

#include "tests/kova/linalg/linalg_test_util.h"

namespace {

using namespace lt;

// ‖A·P − P·diag(v)‖ relative to ‖A‖.
double eigen_residual(const KovaMat *A, const KovaMat *P, const KovaVect *v) {
  // A must not be zero, since the result is divided by its norm.
  Mat AP = mul(A, P);
  Mat PD(kova_mat_copy(P));
  // Multiplying column j by v[j] gives P·diag(v) without building the diagonal matrix. It is done
  // on a copy because the callers go on using P, for instance to check orthonormality.
  for (int i = 0; i < P->m; i++)
    for (int j = 0; j < P->n; j++) at(PD.get(), i, j) *= v->array[j];
  return max_diff(AP.get(), PD.get()) / norm_inf(A);
}
// The complex counterpart, with the same column scaling done through Cmul because the entries are
// structs with r and i parts.
double eigen_residual(const KovaMatComplex *A, const KovaMatComplex *P, const KovaVectComplex *v) {
  CMat AP = mul(A, P);
  CMat PD(kova_mat_complex_copy(P));
  for (int i = 0; i < P->m; i++)
    for (int j = 0; j < P->n; j++) at(PD.get(), i, j) = Cmul(at(PD.get(), i, j), v->array[j]);
  return max_diff(AP.get(), PD.get()) / norm_inf(A);
}

// ---- Real eigenproblems -----------------------------------------------------------------

TEST(KovaEigen, DiagonalAscendingWithVectors) {
  Mat A = mat(2, 2, {3, 0, 0, 1});
  Vec v(kova_vect_new());
  Mat P(kova_mat_new());
  ASSERT_EQ(kova_mat_eigen(v.get(), P.get(), A.get(), 1), 0);
  ASSERT_EQ(v->size, 2);
  EXPECT_DOUBLE_EQ(v->array[0], 1.0);
  EXPECT_DOUBLE_EQ(v->array[1], 3.0);
  // Ascending order puts the eigenvalue 1 first, so the columns of P are swapped relative to the
  // diagonal of A. An eigenvector's sign is arbitrary, hence the absolute values.
  EXPECT_DOUBLE_EQ(std::fabs(at(P.get(), 1, 0)), 1.0);  // column 0 = ±e₂
  EXPECT_DOUBLE_EQ(at(P.get(), 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(std::fabs(at(P.get(), 0, 1)), 1.0);  // column 1 = ±e₁
  EXPECT_DOUBLE_EQ(at(P.get(), 1, 1), 0.0);
}

TEST(KovaEigen, RotationHasComplexEigenvalues) {
  // The characteristic polynomial is x² + 1, with roots ±i, which a real result vector cannot
  // hold.
  Mat A = mat(2, 2, {0, 1, -1, 0});
  Vec v(kova_vect_new());
  Mat P(kova_mat_new());
  // The two messages go to different streams: the reason to stdout and the name of the failing
  // function to stderr, so each is captured separately.
  testing::internal::CaptureStdout();
  // The start value -1 differs from both statuses, so the 1 checked below must come from the call.
  int res = -1;
  std::string err = stderr_of([&] { res = kova_mat_eigen(v.get(), P.get(), A.get(), 1); });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(res, 1);
  EXPECT_EQ(out, "Some eigenvalues are complex\n");
  EXPECT_EQ(err, "Error in function kova_mat_eigen \n");
}

TEST(KovaEigen, WithoutVectorsTouchesNeitherPNorA) {
  std::mt19937 g(29);
  // One symmetric and one non-symmetric matrix, so that both ways of solving the problem are
  // covered.
  for (bool symmetric : {true, false}) {
    Mat A = symmetric ? random_spd(5, g) : mat(3, 3, {2, 1, 0, 0, 3, 1, 0, 0, 5});
    Mat A0(kova_mat_copy(A.get()));
    // P has a shape that fits neither matrix, so a resize would show up as well as an overwritten
    // entry.
    Mat P = mat(1, 2, {7, 8});
    Mat P0(kova_mat_copy(P.get()));
    Vec v(kova_vect_new());
    ASSERT_EQ(kova_mat_eigen(v.get(), P.get(), A.get(), 0), 0);
    EXPECT_EQ(kova_mat_eq(A.get(), A0.get()), 1);
    EXPECT_EQ(kova_mat_eq(P.get(), P0.get()), 1);
    EXPECT_EQ(v->size, A->n);
  }
}

TEST(KovaEigen, RandomSymmetricOrthonormalAscending) {
  std::mt19937 g(31);
  for (int n : orders()) {
    SCOPED_TRACE(n);
    Mat A = random_spd(n, g);
    for (int i = 0; i < n; i++) at(A.get(), i, i) -= 1.5 * n;  // indefinite too
    Vec v(kova_vect_new());
    Mat P(kova_mat_new());
    ASSERT_EQ(kova_mat_eigen(v.get(), P.get(), A.get(), 1), 0);
    EXPECT_LT(eigen_residual(A.get(), P.get(), v.get()), 1e-13);
    EXPECT_LT(max_diff(mul(transpose(P.get()).get(), P.get()).get(), identity(n).get()), 1e-13);
    for (int j = 1; j < n; j++) EXPECT_LE(v->array[j - 1], v->array[j]);
    // Without vectors P may be null. The eigenvalues must still agree with the first call, within
    // a tolerance that grows with the size of A.
    Vec w(kova_vect_new());
    ASSERT_EQ(kova_mat_eigen(w.get(), nullptr, A.get(), 0), 0);
    for (int j = 0; j < n; j++) EXPECT_NEAR(w->array[j], v->array[j], 1e-12 * norm_inf(A.get()));
  }
}

TEST(KovaEigen, GeneralPathRealEigenvalues) {
  // A = S·diag(1, 2, 5, -3)·S⁻¹ through a triangular similarity: eigenvalues
  // are the diagonal; one ulp of asymmetry takes the general path.
  Mat A = mat(4, 4, {1, 2, -1, 0.5, 0, 2, 3, 1, 0, 0, 5, -2, 0, 0, 0, -3});
  // S is unit lower triangular, so its determinant is 1 and the inverse exists.
  Mat S = mat(4, 4, {1, 0, 0, 0, 0.5, 1, 0, 0, -1, 0.25, 1, 0, 2, 1, -0.5, 1});
  Mat Si(kova_mat_new());
  ASSERT_EQ(kova_mat_inverse(Si.get(), S.get()), 0);
  Mat M = mul(mul(S.get(), A.get()).get(), Si.get());
  Vec v(kova_vect_new());
  Mat P(kova_mat_new());
  ASSERT_EQ(kova_mat_eigen(v.get(), P.get(), M.get(), 1), 0);
  EXPECT_LT(eigen_residual(M.get(), P.get(), v.get()), 1e-13);
  std::vector<double> ev(v->array, v->array + 4);
  // Only the set of eigenvalues is checked on this path, so they are sorted before the comparison.
  std::sort(ev.begin(), ev.end());
  const double expected[4] = {-3, 1, 2, 5};
  for (int j = 0; j < 4; j++) EXPECT_NEAR(ev[j], expected[j], 1e-12);

  Mat T = mat(2, 2, {2, 1, 1, 3});
  // The off-diagonal entries are now 1 + 2^-52 and 1, which is no longer exactly symmetric.
  // Orthonormality is not asked for here, only a small residual.
  at(T.get(), 0, 1) = std::nextafter(1.0, 2.0);
  ASSERT_EQ(kova_mat_eigen(v.get(), P.get(), T.get(), 1), 0);
  EXPECT_LT(eigen_residual(T.get(), P.get(), v.get()), 1e-14);
}

// ---- Complex eigenproblems ---------------------------------------------------------------

TEST(KovaComplexEigen, HermitianGivesTheMatrixOwnEigenvectors) {
  std::mt19937 g(37);
  for (int n : orders()) {
    SCOPED_TRACE(n);
    CMat A = random_hpd(n, g);
    CVec v(kova_vect_complex_new());
    CMat P(kova_mat_complex_new());
    ASSERT_EQ(kova_mat_complex_eigen(v.get(), P.get(), A.get(), 1), 0);
    // This is the check that tells A from its conjugate. For a Hermitian matrix the conjugate
    // equals the transpose and has the same real eigenvalues, and its eigenvectors are orthonormal
    // too, so a mix-up of rows and columns would pass every other check in this loop.
    EXPECT_LT(eigen_residual(A.get(), P.get(), v.get()), 1e-13);
    EXPECT_LT(max_diff(mul(adjoint(P.get()).get(), P.get()).get(), cidentity(n).get()), 1e-13);
    // Hermitian eigenvalues are real, and the imaginary parts must be exactly 0 rather than
    // rounding noise; the order is then judged by the real parts alone.
    for (int j = 0; j < n; j++) EXPECT_EQ(v->array[j].i, 0.0);
    for (int j = 1; j < n; j++) EXPECT_LE(v->array[j - 1].r, v->array[j].r);
  }
}

TEST(KovaComplexEigen, GeneralMatrix) {
  std::mt19937 g(41);
  for (int n : orders()) {
    SCOPED_TRACE(n);
    CMat A = random_cmat(n, g, 0.0);
    CVec v(kova_vect_complex_new());
    CMat P(kova_mat_complex_new());
    ASSERT_EQ(kova_mat_complex_eigen(v.get(), P.get(), A.get(), 1), 0);
    // A general matrix need not have orthogonal eigenvectors, so only the residual is checked,
    // with a looser bound than in the Hermitian case.
    EXPECT_LT(eigen_residual(A.get(), P.get(), v.get()), 1e-12);
  }
  // The rotation that the real operation refuses: eigenvalues ±i.
  CMat R = cmat(2, 2, {{0, 0}, {1, 0}, {-1, 0}, {0, 0}});
  CVec v(kova_vect_complex_new());
  CMat P(kova_mat_complex_new());
  ASSERT_EQ(kova_mat_complex_eigen(v.get(), P.get(), R.get(), 1), 0);
  // The order of i and -i is left open: the first must have an imaginary part of size 1, and the
  // two parts must cancel.
  EXPECT_NEAR(std::fabs(v->array[0].i), 1.0, 1e-15);
  EXPECT_NEAR(v->array[0].i + v->array[1].i, 0.0, 1e-15);
  EXPECT_LT(eigen_residual(R.get(), P.get(), v.get()), 1e-14);
}

// ---- Logarithms ---------------------------------------------------------------------------

TEST(KovaLog, ClosedForms) {
  Mat B(kova_mat_new());
  ASSERT_EQ(kova_mat_log(B.get(), identity(3).get()), 0);
  // The logarithm of the identity must be exactly zero, not merely small.
  EXPECT_EQ(kova_mat_eq_all(B.get(), 0.0), 1);
  Mat D = mat(2, 2, {std::exp(1.0), 0, 0, std::exp(2.0)});
  ASSERT_EQ(kova_mat_log(B.get(), D.get()), 0);
  EXPECT_LT(max_diff(B.get(), mat(2, 2, {1, 0, 0, 2}).get()), 1e-15);

  // log of a non-symmetric matrix with positive eigenvalues (50-digit reference).
  Mat M = mat(3, 3, {4, 1, 0, 2, 3, 1, 0, 1, 2});
  // The trace of a logarithm is the log of the determinant, which gives a quick check of these
  // numbers: the determinant of M is 4 * 5 - 1 * 4 = 16, and the diagonal here sums to 2.7725887 =
  // ln 16.
  const std::vector<double> log_D = {
      1.296269755084651,    0.32428435229898311, -0.071683743058611179,
      0.64856870459796623,  0.90030165972705669, 0.46765183841620547,
      -0.14336748611722236, 0.46765183841620547, 0.57601730742807357};
  ASSERT_EQ(kova_mat_log(B.get(), M.get()), 0);
  EXPECT_LT(max_diff(B.get(), mat(3, 3, log_D).get()), 1e-14);
}

TEST(KovaLog, NonPositiveEigenvalueFails) {
  // The zero eigenvalue is refused as well, under the same message as a negative one, since the
  // logarithm has no finite value there.
  Mat A = mat(2, 2, {1, 1, 1, 1});  // eigenvalues 0 and 2
  Mat B(kova_mat_new());
  int res = -1;
  std::string err = stderr_of([&] { res = kova_mat_log(B.get(), A.get()); });
  EXPECT_EQ(res, 1);
  EXPECT_EQ(err, "Negative eigenvalues in function kova_mat_log \n");
}

TEST(KovaLog, InverseOfExponential) {
  std::mt19937 g(43);
  for (int n : {1, 2, 7}) {
    SCOPED_TRACE(n);
    // Small symmetric A: log(exp(A)) = A.
    Mat A = random_mat(n, g, 0.0);
    Mat S(kova_mat_copy(A.get()));
    // Taking the symmetric part makes the eigenvalues real, so exp(S) is positive definite and S
    // is its only real symmetric logarithm. A general A could have complex eigenvalues, and the
    // round trip would then not be assured.
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) at(S.get(), i, j) = 0.5 * (at(A.get(), i, j) + at(A.get(), j, i));
    Mat E(kova_mat_new()), L(kova_mat_new());
    ASSERT_EQ(kova_mat_exp(E.get(), S.get()), 0);
    ASSERT_EQ(kova_mat_log(L.get(), E.get()), 0);
    EXPECT_LT(max_diff(L.get(), S.get()), 1e-13);
    // exp(log(A)) = A for a positive definite A.
    Mat P = random_spd(n, g);
    ASSERT_EQ(kova_mat_log(L.get(), P.get()), 0);
    ASSERT_EQ(kova_mat_exp(E.get(), L.get()), 0);
    // The size of P varies with n, so the tolerance is relative to its norm; the first round trip
    // works on small entries and uses a fixed one.
    EXPECT_LT(max_diff(E.get(), P.get()), 1e-13 * norm_inf(P.get()));
  }
}

TEST(KovaComplexLog, ClosedFormsAndHermitian) {
  CMat D = cmat(2, 2, {{-1, 0}, {0, 0}, {0, 0}, {1, 0}});
  CMat B(kova_mat_complex_new());
  ASSERT_EQ(kova_mat_complex_log(B.get(), D.get()), 0);
  // The complex logarithm accepts negative eigenvalues: log(-1) is πi on the principal branch and
  // log(1) is 0.
  CMat expected = cmat(2, 2, {{0, M_PI}, {0, 0}, {0, 0}, {0, 0}});
  EXPECT_LT(max_diff(B.get(), expected.get()), 1e-15);

  // Hermitian with non-real entries: the logarithm itself, not its conjugate.
  CMat H = cmat(2, 2, {{2, 0}, {0, 1}, {0, -1}, {3, 0}});
  // The determinant of H is 6 - 1 = 5, and the diagonal sums to 1.6094379 = ln 5. The conjugate of
  // H would give the same diagonal, so only the signs of the off-diagonal entries tell the two
  // apart.
  CMat log_H = cmat(2, 2,
                    {{0.58951448573504817, 0},
                     {0, 0.43040894096400404},
                     {0, -0.43040894096400404},
                     {1.0199234266990522, 0}});
  ASSERT_EQ(kova_mat_complex_log(B.get(), H.get()), 0);
  EXPECT_LT(max_diff(B.get(), log_H.get()), 1e-15);

  std::mt19937 g(47);
  for (int n : {2, 7}) {
    SCOPED_TRACE(n);
    for (bool hermitian : {true, false}) {
      CMat A = hermitian ? random_hpd(n, g) : random_cmat(n, g, 2.0);
      CMat L(kova_mat_complex_new()), E(kova_mat_complex_new());
      // Only exp(log(A)) = A is tested. The other direction holds just on the principal branch,
      // because adding 2πi to an eigenvalue leaves the exponential unchanged.
      ASSERT_EQ(kova_mat_complex_log(L.get(), A.get()), 0);
      ASSERT_EQ(kova_mat_complex_exp(E.get(), L.get()), 0);
      EXPECT_LT(max_diff(E.get(), A.get()), 1e-12 * norm_inf(A.get()));
    }
  }

  // Zero is the one eigenvalue without any complex logarithm, so this matrix must fail where the
  // one with eigenvalue -1 succeeded.
  CMat Z = cmat(2, 2, {{0, 0}, {0, 0}, {0, 0}, {2, 0}});
  int res = -1;
  std::string err = stderr_of([&] { res = kova_mat_complex_log(B.get(), Z.get()); });
  EXPECT_EQ(res, 1);
  EXPECT_EQ(err, "Zero eigenvalue detected in function kova_mat_complex_log \n");
}

// ---- Least squares ---------------------------------------------------------------------------

TEST(KovaLeastSquares, SmallCases) {
  Mat A = mat(2, 1, {1, 1});
  Vec b = vec({1, 3});
  // The right-hand side is overwritten by the solution and resized from the number of rows to the
  // number of columns. Fitting one constant to 1 and 3 gives their mean, 2.
  ASSERT_EQ(kova_mat_ls(A.get(), b.get()), 0);
  ASSERT_EQ(b->size, 1);
  EXPECT_NEAR(b->array[0], 2.0, 1e-15);

  // Square invertible: the solution of A·x = b.
  Mat S = mat(2, 2, {2, 1, 1, 3});
  Vec c = vec({3, 5});
  ASSERT_EQ(kova_mat_ls(S.get(), c.get()), 0);
  // Check by substitution: 2 * 0.8 + 1.4 = 3 and 0.8 + 3 * 1.4 = 5.
  EXPECT_NEAR(c->array[0], 0.8, 1e-15);
  EXPECT_NEAR(c->array[1], 1.4, 1e-15);

  // Two equal columns: rank 1, the minimum-norm answer splits evenly.
  Mat R = mat(3, 2, {1, 1, 2, 2, 3, 3});
  Vec d = vec({1, 2, 4});
  ASSERT_EQ(kova_mat_ls(R.get(), d.get()), 0);
  // The fit depends only on x1 + x2, whose best value is 17 / 14. Of all pairs with that sum, the
  // one with equal parts has the smallest norm, so each is 17 / 28.
  const double t = (1 + 4 + 12) / 14.0;  // best multiple of (1, 2, 3)
  EXPECT_NEAR(d->array[0], t / 2, 1e-14);
  EXPECT_NEAR(d->array[1], t / 2, 1e-14);

  // Wrong length of b: refused, b unchanged.
  Vec e = vec({1, 2, 3});
  EXPECT_EQ(kova_mat_ls(A.get(), e.get()), 1);
  EXPECT_EQ(e->size, 3);
}

TEST(KovaLeastSquares, AgreesWithNormalEquations) {
  std::mt19937 g(53);
  for (int n : {1, 2, 7}) {
    SCOPED_TRACE(n);
    // There are more rows than unknowns (5, 8 and 23 for n = 1, 2 and 7), so the systems are
    // overdetermined, and the three right-hand sides are solved in one call.
    const int m = 3 * n + 2, k = 3;
    Mat A(kova_mat_create(m, n)), B(kova_mat_create(m, k));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int q = 0; q < A->mn; q++) A->array[q] = u(g);
    for (int q = 0; q < B->mn; q++) B->array[q] = u(g);
    // The solver replaces its right-hand side by the solution, so it gets a copy; B itself is
    // needed for the normal equations and for the vector form below.
    Mat X(kova_mat_copy(B.get()));
    ASSERT_EQ(kova_mat_ls_mat(A.get(), X.get()), 0);
    ASSERT_EQ(X->m, n);
    ASSERT_EQ(X->n, k);
    // Aᵀ·A·X = Aᵀ·B.
    Mat At = transpose(A.get());
    // At a least-squares solution the residual is orthogonal to the columns of A, which is what
    // these equations say, so no reference solution is needed.
    Mat lhs = mul(mul(At.get(), A.get()).get(), X.get());
    Mat rhs = mul(At.get(), B.get());
    EXPECT_LT(max_diff(lhs.get(), rhs.get()), 1e-12 * norm_inf(rhs.get()));
    // The vector form gives the first column.
    Vec b(kova_vect_create(m));
    for (int i = 0; i < m; i++) b->array[i] = at(B.get(), i, 0);
    ASSERT_EQ(kova_mat_ls(A.get(), b.get()), 0);
    for (int i = 0; i < n; i++) EXPECT_NEAR(b->array[i], at(X.get(), i, 0), 1e-13);
  }
}

TEST(KovaLeastSquares, UnderdeterminedGivesMinimumNorm) {
  // One equation x + 2y + 2z = 9: minimum-norm solution (1, 2, 2).
  Mat A = mat(1, 3, {1, 2, 2});
  Vec b = vec({9});
  ASSERT_EQ(kova_mat_ls(A.get(), b.get()), 0);
  // Here the vector has to grow, from one equation to three unknowns. The solution is the row (1,
  // 2, 2) times 9 / (1 + 4 + 4) = 1.
  ASSERT_EQ(b->size, 3);
  EXPECT_NEAR(b->array[0], 1.0, 1e-14);
  EXPECT_NEAR(b->array[1], 2.0, 1e-14);
  EXPECT_NEAR(b->array[2], 2.0, 1e-14);
}

}  // namespace

namespace {

using namespace lt;

// The dependency stops the process on some NaN inputs; no operation may hand
// one over. Decompositions of a non-finite matrix fail; the others may return
// NaN results but must come back.
TEST(KovaNonFinite, EveryOperationReturns) {
  const double q = std::numeric_limits<double>::quiet_NaN();
  for (double bad : {q, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    // A single bad entry off the diagonal is enough; all the others are finite.
    Mat A = mat(3, 3, {1, bad, 0, 2, 3, 1, 0, 1, 2});
    Mat B(kova_mat_new()), Q(kova_mat_new());
    Vec v(kova_vect_new());
    IVec p(kova_vect_int_new());
    // The failing calls may print their reasons, so stdout is captured and the text thrown away;
    // only the statuses matter here.
    testing::internal::CaptureStdout();
    EXPECT_EQ(kova_mat_eigen(v.get(), B.get(), A.get(), 1), 1);
    EXPECT_EQ(kova_mat_eigen(v.get(), nullptr, A.get(), 0), 1);
    EXPECT_EQ(kova_mat_log(B.get(), A.get()), 1);
    EXPECT_EQ(kova_mat_exp(B.get(), A.get()), 1);
    // The complex operations get the same matrix, so the bad entry reaches them too.
    CMat C(kova_mat_complex_create_from_mat(A.get()));
    CMat P(kova_mat_complex_new());
    CVec w(kova_vect_complex_new());
    EXPECT_EQ(kova_mat_complex_eigen(w.get(), P.get(), C.get(), 1), 1);
    EXPECT_EQ(kova_mat_complex_log(P.get(), C.get()), 1);
    testing::internal::GetCapturedStdout();
    Vec b(kova_vect_create_from_scalar(3, 1.0));
    // The statuses from here on are not compared, because either outcome is allowed; the test
    // passes these calls simply by getting to the end.
    kova_mat_ls(A.get(), b.get());
    kova_mat_inverse(B.get(), A.get());
    kova_mat_qr(Q.get(), B.get(), p.get(), A.get());
    kova_mat_syslin(v.get(), A.get(), b.get());
    int rank = 0;
    // The factorization receives no separate output matrix, so it is given a copy of A.
    Mat S(kova_mat_copy(A.get()));
    kova_mat_pchol(S.get(), -1.0, &rank, p.get());
  }
}

}  // namespace
