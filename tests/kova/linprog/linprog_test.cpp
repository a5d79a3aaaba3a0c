#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "kova/kova_linprog.h"
#include "kova/kova_matrix_ops.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

struct Lp {
  KovaVect *c, *b_le;
  KovaMat *A_le;
  KovaVect *x = kova_vect_new();
  double value = -12345;
  Lp(std::initializer_list<double> cc, int m, std::initializer_list<double> A,
     std::initializer_list<double> b) {
    c = kova_vect_create_from_ptr(static_cast<int>(cc.size()), cc.begin());
    A_le = m > 0 ? kova_mat_create_from_ptr(m, c->size, A.begin()) : nullptr;
    b_le = kova_vect_create_from_ptr(static_cast<int>(b.size()), b.begin());
  }
  ~Lp() {
    kova_vect_free(&c);
    kova_vect_free(&b_le);
    kova_mat_free(&A_le);
    kova_vect_free(&x);
  }
  int solve(const KovaVect *lo = nullptr, const KovaVect *hi = nullptr,
            const KovaMat *A_eq = nullptr, const KovaVect *b_eq = nullptr) {
    return kova_optim_linprog(c, A_le, b_le, A_eq, b_eq, lo, hi, 0, x, &value);
  }
};

TEST(LinearProgramming, TextbookOptimum) {
  // maximise 3x + 5y: x <= 4, 2y <= 12, 3x + 2y <= 18 -> (2, 6), 36.
  Lp lp({-3, -5}, 3, {1, 0, 0, 2, 3, 2}, {4, 12, 18});
  ASSERT_EQ(lp.solve(), 0);
  ASSERT_EQ(lp.x->size, 2);
  EXPECT_NEAR(lp.x->array[0], 2, 1e-9);
  EXPECT_NEAR(lp.x->array[1], 6, 1e-9);
  EXPECT_NEAR(lp.value, -36, 1e-9);
  // An equality row x = 1 moves the optimum to (1, 6).
  const double eq[] = {1, 0}, rhs[] = {1};
  KovaMat *A_eq = kova_mat_create_from_ptr(1, 2, eq);
  KovaVect *b_eq = kova_vect_create_from_ptr(1, rhs);
  ASSERT_EQ(lp.solve(nullptr, nullptr, A_eq, b_eq), 0);
  EXPECT_NEAR(lp.x->array[0], 1, 1e-9);
  EXPECT_NEAR(lp.value, -33, 1e-9);
  kova_mat_free(&A_eq);
  kova_vect_free(&b_eq);
}

TEST(LinearProgramming, InfeasibleAndUnboundedAreReported) {
  Lp lp({1, 1}, 1, {1, 0}, {4});
  const double lo[] = {5, 0};
  KovaVect vlo = kova_vect_wrap_array(lo, 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(lp.solve(&vlo), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("The model is infeasible."),
            std::string::npos);
  EXPECT_EQ(lp.value, -12345);  // untouched

  Lp free_lp({-1}, 0, {}, {});
  testing::internal::CaptureStderr();
  EXPECT_EQ(free_lp.solve(), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("The model is unbounded."),
            std::string::npos);
}

TEST(LinearProgramming, BoundsPassThrough) {
  // minimise x + y with x + y >= -3 written as -x - y <= 3.
  {
    // Default lower bounds 0: optimum 0.
    Lp lp({1, 1}, 1, {-1, -1}, {3});
    ASSERT_EQ(lp.solve(), 0);
    EXPECT_NEAR(lp.value, 0, 1e-12);
    // A -inf lower bound frees x: optimum -3.
    const double lo[] = {-inf, 0};
    KovaVect vlo = kova_vect_wrap_array(lo, 2);
    ASSERT_EQ(lp.solve(&vlo), 0);
    EXPECT_NEAR(lp.value, -3, 1e-9);
    // An upper bound of 0 is a real bound: maximise x under x <= 0.
  }
  {
    Lp lp({-1, 0}, 1, {1, 1}, {10});
    const double hi0[] = {0, inf};
    KovaVect vhi = kova_vect_wrap_array(hi0, 2);
    ASSERT_EQ(lp.solve(nullptr, &vhi), 0);
    EXPECT_NEAR(lp.x->array[0], 0, 1e-12);
    const double hi_inf[] = {inf, inf};
    KovaVect vhi2 = kova_vect_wrap_array(hi_inf, 2);
    ASSERT_EQ(lp.solve(nullptr, &vhi2), 0);
    EXPECT_NEAR(lp.x->array[0], 10, 1e-9);
    // A lower bound of +inf cannot be met: infeasible, not free.
    const double lo_inf[] = {inf, 0};
    KovaVect vlo = kova_vect_wrap_array(lo_inf, 2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(lp.solve(&vlo), 1);
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace

// ---- Sparse form --------------------------------------------------------------

namespace {

struct SpLp {
  KovaSpMat *c = nullptr, *A_le = nullptr, *A_eq = nullptr;
  KovaVect *b_le = nullptr, *b_eq = nullptr;
  KovaVect *x = kova_vect_new();
  double value = -12345;
  // Dense data turned into sparse matrices (zeros not stored).
  SpLp(std::initializer_list<double> cc, int m, std::initializer_list<double> A,
       std::initializer_list<double> b) {
    const int n = static_cast<int>(cc.size());
    KovaMat *C = kova_mat_create_from_ptr(n, 1, cc.begin());
    c = kova_sp_mat_create_from_mat(C);
    kova_mat_free(&C);
    if (m > 0) {
      KovaMat *D = kova_mat_create_from_ptr(m, n, A.begin());
      A_le = kova_sp_mat_create_from_mat(D);
      kova_mat_free(&D);
    }
    b_le = kova_vect_create_from_ptr(static_cast<int>(b.size()), b.begin());
  }
  ~SpLp() {
    kova_sp_mat_free(&c);
    kova_sp_mat_free(&A_le);
    kova_sp_mat_free(&A_eq);
    kova_vect_free(&b_le);
    kova_vect_free(&b_eq);
    kova_vect_free(&x);
  }
  int solve(const KovaVectInt *imin = nullptr, const KovaVect *lo = nullptr,
            const KovaVectInt *imax = nullptr, const KovaVect *hi = nullptr) {
    return kova_optim_linprog_sp(c, A_le, b_le, A_eq, b_eq, imin, lo, imax, hi, 0, x, &value);
  }
};

TEST(LinearProgrammingSparse, SameOptimumAsTheDenseForm) {
  // The textbook problem with a zero in each row, through both forms.
  Lp dense({-3, -5}, 3, {1, 0, 0, 2, 3, 2}, {4, 12, 18});
  SpLp sparse({-3, -5}, 3, {1, 0, 0, 2, 3, 2}, {4, 12, 18});
  ASSERT_EQ(sparse.A_le->nz, 4);
  ASSERT_EQ(dense.solve(), 0);
  ASSERT_EQ(sparse.solve(), 0);
  ASSERT_EQ(sparse.x->size, 2);
  EXPECT_NEAR(sparse.x->array[0], dense.x->array[0], 1e-12);
  EXPECT_NEAR(sparse.x->array[1], dense.x->array[1], 1e-12);
  EXPECT_NEAR(sparse.x->array[0], 2, 1e-9);
  EXPECT_NEAR(sparse.x->array[1], 6, 1e-9);
  EXPECT_NEAR(sparse.value, -36, 1e-9);
  // An equality row x = 1 and a bound y <= 5 for the listed variable 1.
  const double eq[] = {1, 0};
  KovaMat *E = kova_mat_create_from_ptr(1, 2, eq);
  sparse.A_eq = kova_sp_mat_create_from_mat(E);
  kova_mat_free(&E);
  const double one[] = {1}, five[] = {5};
  sparse.b_eq = kova_vect_create_from_ptr(1, one);
  KovaVect hi = kova_vect_wrap_array(five, 1);
  KovaVectInt *idx = kova_vect_int_create_from_scalar(1, 1);
  ASSERT_EQ(sparse.solve(nullptr, nullptr, idx, &hi), 0);
  EXPECT_NEAR(sparse.x->array[0], 1, 1e-9);
  EXPECT_NEAR(sparse.x->array[1], 5, 1e-9);
  EXPECT_NEAR(sparse.value, -28, 1e-9);
  kova_vect_int_free(&idx);
}

TEST(LinearProgrammingSparse, InfeasibleIsReported) {
  SpLp lp({1, 1}, 1, {1, 0}, {4});
  const double lo[] = {5};
  KovaVect vlo = kova_vect_wrap_array(lo, 1);
  KovaVectInt *idx = kova_vect_int_create_from_scalar(1, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(lp.solve(idx, &vlo), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("The model is infeasible."),
            std::string::npos);
  EXPECT_EQ(lp.value, -12345);
  kova_vect_int_free(&idx);
}

// Bounds of +inf, -inf and 0 in both forms: maximise x0 under x0 + x1 <= 10.
TEST(LinearProgrammingSparse, BoundsAgreeWithTheDenseForm) {
  struct Case {
    double lo0, hi0;
    int status;
    double x0;
  };
  const Case cases[] = {
      {0, 0, 0, 0},      // an upper bound of 0 is a real bound
      {0, inf, 0, 10},   // +inf: no upper bound
      {0, 3, 0, 3},      //
      {-inf, 3, 0, 3},   // -inf lower bound: free below
      {inf, inf, 1, 0},  // +inf lower bound cannot be met
      {0, -inf, 1, 0},   // -inf upper bound cannot be met
  };
  for (const Case &cs : cases) {
    Lp dense({-1, 0}, 1, {1, 1}, {10});
    SpLp sparse({-1, 0}, 1, {1, 1}, {10});
    const double lo[] = {cs.lo0, 0}, hi[] = {cs.hi0, inf};
    KovaVect vlo = kova_vect_wrap_array(lo, 2), vhi = kova_vect_wrap_array(hi, 2);
    const int ind[] = {0, 1};
    KovaVectInt vind = kova_vect_int_wrap_array(ind, 2);
    testing::internal::CaptureStderr();
    const int sd = dense.solve(&vlo, &vhi);
    const int ss = sparse.solve(&vind, &vlo, &vind, &vhi);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sd, cs.status) << cs.lo0 << " " << cs.hi0;
    EXPECT_EQ(ss, cs.status) << cs.lo0 << " " << cs.hi0;
    EXPECT_EQ(err, cs.status == 0 ? "" : "The model is infeasible.\nThe model is infeasible.\n");
    if (cs.status == 0) {
      EXPECT_NEAR(dense.x->array[0], cs.x0, 1e-9);
      EXPECT_NEAR(sparse.x->array[0], cs.x0, 1e-9);
    }
  }
}

TEST(LinearProgrammingSparse, EmptyObjectiveAndRows) {
  // No stored objective entry and an empty constraint row: any feasible
  // point is optimal with value 0.
  SpLp lp({0, 0}, 2, {0, 0, 1, 1}, {5, 4});
  EXPECT_EQ(lp.c->nz, 0);
  ASSERT_EQ(lp.solve(), 0);
  EXPECT_EQ(lp.value, 0.0);
  ASSERT_EQ(lp.x->size, 2);
  // Without rows, a negative cost on an unbounded variable is unbounded.
  SpLp free_lp({-1}, 0, {}, {});
  testing::internal::CaptureStderr();
  EXPECT_EQ(free_lp.solve(), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("The model is unbounded."),
            std::string::npos);
}

TEST(LinearProgrammingSparse, DimensionMismatchIsRefused) {
  SpLp lp({1, 1}, 1, {1, 1}, {4});
  const double lo[] = {1};
  KovaVect vlo = kova_vect_wrap_array(lo, 1);
  const int bad[] = {2};
  KovaVectInt vbad = kova_vect_int_wrap_array(bad, 1);
  EXPECT_EQ(lp.solve(&vbad, &vlo), 1);
  EXPECT_EQ(lp.solve(nullptr, &vlo), 1);  // values without indices
  // A row without its right-hand side.
  kova_vect_resize(lp.b_le, 0);
  EXPECT_EQ(lp.solve(), 1);
  // Dense: a constraint block narrower than the objective.
  const double c3[] = {1, 1, 1}, row2[] = {1, 1}, rhs[] = {4};
  KovaVect vc = kova_vect_wrap_array(c3, 3), vb = kova_vect_wrap_array(rhs, 1);
  KovaMat narrow = kova_mat_wrap_array(row2, 1, 2);
  KovaVect *x = kova_vect_new();
  double value = -12345;
  EXPECT_EQ(kova_optim_linprog(&vc, &narrow, &vb, nullptr, nullptr, nullptr, nullptr, 0, x, &value),
            1);
  EXPECT_EQ(
      kova_optim_linprog(&vc, &narrow, nullptr, nullptr, nullptr, nullptr, nullptr, 0, x, &value),
      1);
  EXPECT_EQ(value, -12345);
  kova_vect_free(&x);
}

}  // namespace
