#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "kova_linprog.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

struct Lp {
  KovaVect *c, *b_le;
  KovaMat *A_le;
  KovaVect *x = kova_vect_new();
  double value = -12345;
  Lp(std::initializer_list<double> cc, int m, std::initializer_list<double> A, std::initializer_list<double> b) {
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
  int solve(const KovaVect *lo = nullptr, const KovaVect *hi = nullptr, const KovaMat *A_eq = nullptr,
            const KovaVect *b_eq = nullptr) {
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
  EXPECT_NE(testing::internal::GetCapturedStderr().find("The model is infeasible."), std::string::npos);
  EXPECT_EQ(lp.value, -12345);  // untouched

  Lp free_lp({-1}, 0, {}, {});
  testing::internal::CaptureStderr();
  EXPECT_EQ(free_lp.solve(), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("The model is unbounded."), std::string::npos);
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
