// Interior-point BFGS optimiser.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kova/kova_optim_ip.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

struct Vec {
  KovaVect *v;
  Vec(std::initializer_list<double> x)
      : v(kova_vect_create_from_ptr(static_cast<int>(x.size()), x.begin())) {}
  ~Vec() { kova_vect_free(&v); }
  double operator[](int i) const { return v->array[i]; }
};

// f = (x0 - 2)^2 + (x1 - 1)^2 + x0 x1 / 2 over [0, 1] x [0, 3]: the
// unconstrained minimiser (1.867, 0.533) lies outside, the constrained one
// is (1, 0.75) with the upper bound of x0 active (multiplier 1.625) and
// f = 1.4375.
int quad_evals = 0;
double quad(const KovaVect *xv, void *) {
  quad_evals++;
  const double *x = xv->array;
  return (x[0] - 2) * (x[0] - 2) + (x[1] - 1) * (x[1] - 1) + 0.5 * x[0] * x[1];
}
void quad_grad(const KovaVect *xv, KovaVect *g, void *) {
  const double *x = xv->array;
  kova_vect_resize(g, 2);
  g->array[0] = 2 * (x[0] - 2) + 0.5 * x[1];
  g->array[1] = 2 * (x[1] - 1) + 0.5 * x[0];
}

TEST(InteriorPointOptimiser, ConvexQuadraticWithBounds) {
  KovaFuncRnR f{quad, nullptr};
  KovaFuncRnRm grad{quad_grad, nullptr};
  Vec lo{0, 0}, hi{1, 3}, x0{0.5, 0.5};
  const KovaFuncRnRm *grads[] = {&grad, nullptr};
  for (const KovaFuncRnRm *g : grads) {
    Vec x{};
    testing::internal::CaptureStdout();
    const int status =
        kova_optim_intpoints_bfgs_solve(&f, g, nullptr, lo.v, hi.v, x0.v, 1e-8, 200, 1, x.v);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 3);
    ASSERT_EQ(x.v->size, 2);
    EXPECT_NEAR(x[0], 1.0, 1e-6);
    EXPECT_NEAR(x[1], 0.75, 1e-6);
    EXPECT_LT(x[0], 1.0);  // approached from inside
    EXPECT_NEAR(quad(x.v, nullptr), 1.4375, 1e-6);
    // The summary: separator, status line, points, norms, counters.
    EXPECT_EQ(out.rfind("\n" + std::string(82, '*') + "\n", 0), 0u);
    EXPECT_NE(out.find("************ Output Status: A solution has been found up to the required "
                       "accuracy. \n"),
              std::string::npos);
    EXPECT_NE(out.find("****** Initial point= "), std::string::npos);
    EXPECT_NE(out.find("******** Output dual-point  = "), std::string::npos);
    EXPECT_NE(out.find("******** Nbr of iterations  = "), std::string::npos);
    EXPECT_NE(out.find("******** Time elapsed       = "), std::string::npos);
    // The starting point is never changed.
    EXPECT_EQ(x0[0], 0.5);
  }
}

// Minimise x0 + x1 inside the unit disc: optimum -(1, 1)/sqrt(2).
void disc(const KovaVect *xv, KovaVect *c, void *) {
  kova_vect_resize(c, 1);
  c->array[0] = 1 - xv->array[0] * xv->array[0] - xv->array[1] * xv->array[1];
}
double linear(const KovaVect *xv, void *) { return xv->array[0] + xv->array[1]; }

TEST(InteriorPointOptimiser, NonLinearConstraint) {
  KovaFuncRnR f{linear, nullptr};
  KovaFuncRnRm c{disc, nullptr};
  Vec x0{0, 0}, x{};
  // Infinite bounds add no constraint.
  Vec lo{-inf, -inf}, hi{inf, inf};
  const int status =
      kova_optim_intpoints_bfgs_solve(&f, nullptr, &c, lo.v, hi.v, x0.v, 1e-7, 300, 0, x.v);
  EXPECT_EQ(status, 3);
  EXPECT_NEAR(x[0], -std::sqrt(0.5), 1e-5);
  EXPECT_NEAR(x[1], -std::sqrt(0.5), 1e-5);
  EXPECT_LT(x[0] * x[0] + x[1] * x[1], 1.0);
}

// Without any constraint the method is BFGS with backtracking.
double bowl(const KovaVect *xv, void *) {
  const double a = xv->array[0] - 1, b = xv->array[1] + 2;
  return a * a + 3 * b * b + a * b;
}

TEST(InteriorPointOptimiser, Unconstrained) {
  KovaFuncRnR f{bowl, nullptr};
  Vec x0{5, 5}, x{};
  EXPECT_EQ(kova_optim_intpoints_bfgs_solve(&f, nullptr, nullptr, nullptr, nullptr, x0.v, 1e-7, 200,
                                            0, x.v),
            3);
  EXPECT_NEAR(x[0], 1.0, 1e-6);
  EXPECT_NEAR(x[1], -2.0, 1e-6);
}

TEST(InteriorPointOptimiser, InfeasibleStart) {
  KovaFuncRnR f{quad, nullptr};
  Vec lo{0, 0}, hi{1, 3};
  // On a bound, and with a constraint value exactly 0; max_iter 0 as well:
  // status 0 and no summary, whatever the budget.
  Vec on_bound{0, 0.5}, on_circle{1, 0};
  KovaFuncRnRm c{disc, nullptr};
  for (int max_iter : {10, 0}) {
    Vec x{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(kova_optim_intpoints_bfgs_solve(&f, nullptr, nullptr, lo.v, hi.v, on_bound.v, 1e-8,
                                              max_iter, 1, x.v),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Initial point must be strictly admissible. ie constraint(x) > 0.\n");
    ASSERT_EQ(x.v->size, 2);
    EXPECT_EQ(x[0], 0.0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(kova_optim_intpoints_bfgs_solve(&f, nullptr, &c, nullptr, nullptr, on_circle.v, 1e-8,
                                              max_iter, 1, x.v),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Initial point must be strictly admissible. ie constraint(x) > 0.\n");
  }
}

TEST(InteriorPointOptimiser, IterationBudgetAndProgressLines) {
  KovaFuncRnR f{quad, nullptr};
  Vec lo{0, 0}, hi{1, 3}, x0{0.5, 0.5}, x{};
  testing::internal::CaptureStdout();
  EXPECT_EQ(
      kova_optim_intpoints_bfgs_solve(&f, nullptr, nullptr, lo.v, hi.v, x0.v, 1e-14, 2, 2, x.v), 2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("************ Output Status: Maximum iteration reached. \n"),
            std::string::npos);
  EXPECT_EQ(out.rfind("iter=  1  f_eval=", 0), 0u);
  // The best point met is feasible and no worse than the start.
  EXPECT_GT(x[0], 0.0);
  EXPECT_LT(x[0], 1.0);
  EXPECT_LE(quad(x.v, nullptr), quad(x0.v, nullptr));
}

// An objective that fails (NaN) away from the start, at x0 = 0 where the
// relative step test of the backtracking can never fire: the run must still
// end.
double fails_away(const KovaVect *xv, void *) {
  return (xv->array[0] == 0.0 && xv->array[1] == 0.0) ? 0.0 : std::nan("");
}
void unit_gradient(const KovaVect *, KovaVect *g, void *) {
  kova_vect_resize(g, 2);
  g->array[0] = g->array[1] = 1;
}

TEST(InteriorPointOptimiser, FailingObjectiveEndsTheRun) {
  KovaFuncRnR f{fails_away, nullptr};
  KovaFuncRnRm g{unit_gradient, nullptr};
  Vec x0{0, 0}, x{};
  const int status =
      kova_optim_intpoints_bfgs_solve(&f, &g, nullptr, nullptr, nullptr, x0.v, 1e-8, 20, 0, x.v);
  EXPECT_TRUE(status == 1 || status == 2) << status;
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(x[1], 0.0);
}

}  // namespace
