// Matrix exponential against closed forms and 50-digit references
// (tools/references/linalg_reference.py), the group identity exp(A)·exp(−A) = I, and
// cross products.
#include <cmath>
#include <limits>

#include "tests/kova/linalg/linalg_test_util.h"

namespace {

using namespace lt;

// Checks the real and complex matrix exponential and the row or column cross product against
// results known by other means. Each test builds small inputs with the shared helpers, passes an
// owned output matrix to the library, asserts the status code, then measures the error by the
// largest entry difference. That error is taken either absolutely or, through rel_diff, relative
// to the largest absolute row sum of the second argument, which is therefore the reference and
// must not be zero. Tests share no state, and the random ones seed their own generator.
double rel_diff(const KovaMat *A, const KovaMat *B) { return max_diff(A, B) / norm_inf(B); }
double rel_diff(const KovaMatComplex *A, const KovaMatComplex *B) {
  return max_diff(A, B) / norm_inf(B);
}

TEST(KovaExp, ClosedForms) {
  Mat B(kova_mat_new());
  ASSERT_EQ(kova_mat_exp(B.get(), mat(2, 2, {1, 0, 0, 2}).get()), 0);
  EXPECT_LT(rel_diff(B.get(), mat(2, 2, {std::exp(1.0), 0, 0, std::exp(2.0)}).get()), 1e-15);

  // This generator squares to −I, so its series splits into cosine and sine: a rotation by one
  // radian.
  ASSERT_EQ(kova_mat_exp(B.get(), mat(2, 2, {0, 1, -1, 0}).get()), 0);
  const double c = std::cos(1.0), s = std::sin(1.0);
  EXPECT_LT(max_diff(B.get(), mat(2, 2, {c, s, -s, c}).get()), 4e-16);

  // A nilpotent case: A² = 0 ends the series after I + A. The doubles next to 1 lie at least
  // 1.1e-16 away, so the bound below accepts nothing but exact ones.
  ASSERT_EQ(kova_mat_exp(B.get(), mat(2, 2, {0, 1, 0, 0}).get()), 0);
  EXPECT_LT(max_diff(B.get(), mat(2, 2, {1, 1, 0, 1}).get()), 1e-16);

  // Rotation generators of growing angle: many squarings.
  for (double theta : {0.2, 0.3, 1.0, 7.5, 40.0}) {
    SCOPED_TRACE(theta);
    ASSERT_EQ(kova_mat_exp(B.get(), mat(2, 2, {0, theta, -theta, 0}).get()), 0);
    const double ct = std::cos(theta), st = std::sin(theta);
    // The allowance grows with the angle: 1.2e-14 at 0.2, but 4.1e-13 at 40.
    EXPECT_LT(max_diff(B.get(), mat(2, 2, {ct, st, -st, ct}).get()), 1e-14 * (1 + theta));
  }
}

TEST(KovaExp, ZeroAndEmptyMatricesGiveTheIdentity) {
  // The output starts as 1 x 1, so the call has to resize it to 3 x 3 before the exact comparison
  // can hold.
  Mat B = mat(1, 1, {5});
  ASSERT_EQ(kova_mat_exp(B.get(), mat_zero(3, 3).get()), 0);
  EXPECT_EQ(kova_mat_eq(B.get(), identity(3).get()), 1);
  Mat E(kova_mat_new());
  // B still holds the 3 x 3 identity here, so an empty input must also shrink a used output to
  // zero entries.
  EXPECT_EQ(kova_mat_exp(B.get(), E.get()), 0);
  EXPECT_EQ(B->mn, 0);
}

TEST(KovaExp, HighPrecisionReferences) {
  const std::vector<double> exp_A = {
      -0.76760172030352349, 0.96912686694339354, 0.46943032624025178,
      -1.5104774527911912,  -1.4575504215698759, -0.48081815692201765,
      0.69657893574465517,  0.36724385216981595, 0.27734268382982351};
  Mat B(kova_mat_new());
  ASSERT_EQ(kova_mat_exp(B.get(), mat(3, 3, {1, 2, 0.5, -3, 0.25, 1, 0.5, -1, -2}).get()), 0);
  EXPECT_LT(rel_diff(B.get(), mat(3, 3, exp_A).get()), 1e-14);

  const std::vector<double> exp_B = {0.00036682840574346095, 0.0017270316701256025,
                                     0.00051810950103768074, 0.0024392664098941839};
  // The row sums reach 30 while the result has entries near 1e-3. Cancellation between large terms
  // can cost relative digits, and the bound is 1e-12 instead of 1e-14.
  ASSERT_EQ(kova_mat_exp(B.get(), mat(2, 2, {-20, 10, 3, -8}).get()), 0);
  EXPECT_LT(rel_diff(B.get(), mat(2, 2, exp_B).get()), 1e-12);

  // Each inner pair is a real and an imaginary part, listed row by row.
  CMat C = cmat(2, 2, {{1, 1}, {2, 0}, {0, 0.5}, {-1, 0}});
  CMat exp_C = cmat(2, 2,
                    {{0.90468779761576983, 2.7991461605584734},
                     {1.5786571509618619, 1.6768402506528526},
                     {-0.41921006266321315, 0.39466428774046548},
                     {0.16445077198033423, 0.33297733442468984}});
  CMat E(kova_mat_complex_new());
  ASSERT_EQ(kova_mat_complex_exp(E.get(), C.get()), 0);
  EXPECT_LT(rel_diff(E.get(), exp_C.get()), 1e-14);
}

TEST(KovaExp, GroupIdentityOnRandomMatrices) {
  std::mt19937 g(59);
  for (int n : orders()) {
    SCOPED_TRACE(n);
    for (double scale : {1e-3, 0.25, 3.0}) {
      Mat A = random_mat(n, g, 0.0);
      for (int k = 0; k < A->mn; k++) A->array[k] *= scale;
      // A and −A commute, which is what makes the product of their exponentials the identity.
      Mat mA(kova_mat_copy(A.get()));
      for (int k = 0; k < mA->mn; k++) mA->array[k] = -mA->array[k];
      Mat E(kova_mat_new()), F(kova_mat_new());
      ASSERT_EQ(kova_mat_exp(E.get(), A.get()), 0);
      ASSERT_EQ(kova_mat_exp(F.get(), mA.get()), 0);
      // F approximates the inverse of E, so this product of norms estimates the condition number
      // of E and scales the error allowed in E·F.
      const double cond = norm_inf(E.get()) * norm_inf(F.get());
      EXPECT_LT(max_diff(mul(E.get(), F.get()).get(), identity(n).get()), 1e-13 * cond);
    }
  }
}

TEST(KovaExp, DiagonalisableClosedForm) {
  // A = S·diag(d)·S⁻¹ gives exp(A) = S·diag(e^d)·S⁻¹.
  Mat S = mat(3, 3, {1, 2, 0, 0, 1, 1, 1, 0, 3});
  Mat Si(kova_mat_new());
  // S has determinant 5, so the inverse exists.
  ASSERT_EQ(kova_mat_inverse(Si.get(), S.get()), 0);
  const double d[3] = {-1.5, 0.5, 2.0};
  Mat SD(kova_mat_copy(S.get())), SE(kova_mat_copy(S.get()));
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      // Multiplying column j by d[j] forms S·diag(d) without a separate diagonal matrix; SE does
      // the same with e^d[j].
      at(SD.get(), i, j) *= d[j];
      at(SE.get(), i, j) *= std::exp(d[j]);
    }
  Mat A = mul(SD.get(), Si.get()), expected = mul(SE.get(), Si.get());
  Mat B(kova_mat_new());
  ASSERT_EQ(kova_mat_exp(B.get(), A.get()), 0);
  EXPECT_LT(rel_diff(B.get(), expected.get()), 1e-13);
}

TEST(KovaExp, NonFiniteEntriesAreReported) {
  Mat A = mat(2, 2, {1, std::numeric_limits<double>::quiet_NaN(), 0, 1});
  Mat B(kova_mat_new());
  // Failure still shapes the output: status 1 comes with a 2 x 2 matrix filled with NaN, including
  // the entries whose inputs were finite.
  EXPECT_EQ(kova_mat_exp(B.get(), A.get()), 1);
  ASSERT_EQ(B->mn, 4);
  for (int k = 0; k < 4; k++) EXPECT_TRUE(std::isnan(B->array[k]));
  at(A.get(), 0, 1) = INFINITY;
  EXPECT_EQ(kova_mat_exp(B.get(), A.get()), 1);
  // A matrix that is not square has no exponential and gives the same status.
  EXPECT_EQ(kova_mat_exp(B.get(), mat(2, 3, {1, 2, 3, 4, 5, 6}).get()), 1);
}

TEST(KovaComplexExp, ClosedForms) {
  CMat E(kova_mat_complex_new());
  // The diagonal holds iπ and 0, so Euler's formula gives −1 and 1. M_PI is rounded, which leaves
  // a sine of about 1.2e-16, within the bound.
  CMat D = cmat(2, 2, {{0, M_PI}, {0, 0}, {0, 0}, {0, 0}});
  ASSERT_EQ(kova_mat_complex_exp(E.get(), D.get()), 0);
  EXPECT_LT(max_diff(E.get(), cmat(2, 2, {{-1, 0}, {0, 0}, {0, 0}, {1, 0}}).get()), 1e-15);

  // exp([[0, iθ], [iθ, 0]]) = [[cos θ, i sin θ], [i sin θ, cos θ]].
  const double th = 2.5;
  CMat A = cmat(2, 2, {{0, 0}, {0, th}, {0, th}, {0, 0}});
  ASSERT_EQ(kova_mat_complex_exp(E.get(), A.get()), 0);
  CMat expected =
      cmat(2, 2, {{std::cos(th), 0}, {0, std::sin(th)}, {0, std::sin(th)}, {std::cos(th), 0}});
  EXPECT_LT(max_diff(E.get(), expected.get()), 1e-15);

  // A real matrix taken as complex gives the real exponential.
  std::mt19937 g(61);
  Mat R = random_mat(7, g, 0.0);
  CMat RC(kova_mat_complex_create_from_mat(R.get()));
  Mat ER(kova_mat_new());
  ASSERT_EQ(kova_mat_exp(ER.get(), R.get()), 0);
  ASSERT_EQ(kova_mat_complex_exp(E.get(), RC.get()), 0);
  CMat ERC(kova_mat_complex_create_from_mat(ER.get()));
  // The norm of the real result scales the bound, because the entries of a 7 x 7 exponential can
  // be well above 1.
  EXPECT_LT(max_diff(E.get(), ERC.get()), 1e-14 * norm_inf(ER.get()));

  CMat Z(kova_mat_complex_create_from_zero(2, 2));
  ASSERT_EQ(kova_mat_complex_exp(E.get(), Z.get()), 0);
  EXPECT_EQ(kova_mat_complex_eq(E.get(), cidentity(2).get()), 1);
}

// ---- Cross products ---------------------------------------------------------------------------

TEST(KovaCross, RowsColumnsAndRefusedShapes) {
  Mat C(kova_mat_new());
  ASSERT_EQ(kova_mat_cross(C.get(), mat(1, 3, {1, 0, 0}).get(), mat(1, 3, {0, 1, 0}).get()), 0);
  // With one row of three entries the vectors are rows: e1 × e2 = e3.
  EXPECT_EQ(kova_mat_eq(C.get(), mat(1, 3, {0, 0, 1}).get()), 1);

  // Column-wise on 3 x 2: columns (1,0,0)×(0,1,0) and (0,1,0)×(0,0,1).
  Mat A = mat(3, 2, {1, 0, 0, 1, 0, 0}), B = mat(3, 2, {0, 0, 1, 0, 0, 1});
  ASSERT_EQ(kova_mat_cross(C.get(), A.get(), B.get()), 0);
  EXPECT_EQ(kova_mat_eq(C.get(), mat(3, 2, {0, 1, 0, 0, 1, 0}).get()), 1);

  // Random rows: the product is orthogonal to both factors.
  std::mt19937 g(67);
  Mat P(kova_mat_create(5, 3)), Q(kova_mat_create(5, 3));
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // P and Q take alternate draws, so swapping these two lines would change both matrices for the
  // same seed.
  for (int k = 0; k < 15; k++) {
    P->array[k] = u(g);
    Q->array[k] = u(g);
  }
  ASSERT_EQ(kova_mat_cross(C.get(), P.get(), Q.get()), 0);
  for (int i = 0; i < 5; i++) {
    // Row i of C is dotted with row i of each factor. Inputs lie within [-1, 1], so an absolute
    // bound near rounding level is enough.
    double dp = 0, dq = 0;
    for (int k = 0; k < 3; k++) {
      dp += at(C.get(), i, k) * at(P.get(), i, k);
      dq += at(C.get(), i, k) * at(Q.get(), i, k);
    }
    EXPECT_NEAR(dp, 0.0, 1e-15);
    EXPECT_NEAR(dq, 0.0, 1e-15);
  }

  // Neither dimension is 3, so there is no direction to take the product along.
  EXPECT_EQ(kova_mat_cross(C.get(), mat_zero(2, 2).get(), mat_zero(2, 2).get()), 1);
  // The shapes must match: a single row is not repeated over the two rows of the other factor.
  EXPECT_EQ(kova_mat_cross(C.get(), mat_zero(2, 3).get(), mat_zero(1, 3).get()), 1);
}

}  // namespace
