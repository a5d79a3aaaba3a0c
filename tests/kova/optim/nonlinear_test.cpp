// Front ends of the hybrid and Levenberg-Marquardt solvers over function
// records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kova/kova_nonlinear.h"

namespace {

// Exercises two solver front ends, kova_root_fsolve for square systems and kova_root_fsolve_lsq
// for least squares, on small problems whose outcome is known beforehand. A test fills a
// KovaFuncRnRmDeriv with a residual callback, a Jacobian callback or null, and a params pointer
// that comes back to the callbacks. Some callbacks count their calls through that pointer, so the
// reported nfev can be compared with the evaluations that really took place. The vector x goes in
// as the starting point and comes out as the result, while fx goes in empty and comes out holding
// the residuals. Captured stdout ties the printed messages to the reason for stopping.
struct Calls {
  int F = 0, DF = 0, FDF = 0;
  double scale = 10;  // read through params
};

// Writes both entries without resizing, so fx must already have room for two values when the
// solver calls this.
void rosen_F(const KovaVect *x, KovaVect *fx, void *params) {
  auto *c = static_cast<Calls *>(params);
  c->F++;
  fx->array[0] = c->scale * (x->array[1] - x->array[0] * x->array[0]);
  fx->array[1] = 1 - x->array[0];
}
void rosen_DF(const KovaVect *x, KovaMat *J, void *params) {
  auto *c = static_cast<Calls *>(params);
  c->DF++;
  // Row-major, dF_i/dx_j in row i.
  J->array[0] = -2 * c->scale * x->array[0];
  J->array[1] = c->scale;
  J->array[2] = -1;
  J->array[3] = 0;
}
// Stands in the combined value-and-Jacobian slot only to be counted: the test expects the count to
// stay 0.
void never_FDF(const KovaVect *, KovaVect *, KovaMat *, void *params) {
  static_cast<Calls *>(params)->FDF++;
}

// Owns one KovaVect and frees it at scope exit, so the solvers are given the raw pointer v and the
// Vec itself is never copied. With no default constructor, empty braces pick the initializer_list
// constructor and give a vector of size 0.
struct Vec {
  KovaVect *v;
  Vec(std::initializer_list<double> x)
      : v(kova_vect_create_from_ptr(static_cast<int>(x.size()), x.begin())) {}
  ~Vec() { kova_vect_free(&v); }
  double operator[](int i) const { return v->array[i]; }
};

TEST(NonLinearSystem, RosenbrockWithAndWithoutJacobian) {
  for (bool with_jac : {true, false}) {
    Calls calls;
    // With a null Jacobian slot the solver has to build its Jacobian from extra calls to rosen_F.
    KovaFuncRnRmDeriv f{rosen_F, with_jac ? rosen_DF : nullptr, never_FDF, &calls};
    Vec x{-1.2, 1.0}, fx{};
    int nfev = -1;
    // A maxfev of 0 does not mean a budget of zero calls, since the run is still expected to
    // converge.
    EXPECT_EQ(kova_root_fsolve(&f, x.v, fx.v, 0, 0, &nfev, nullptr, 0), 0) << with_jac;
    EXPECT_NEAR(x[0], 1.0, 1e-8);
    EXPECT_NEAR(x[1], 1.0, 1e-8);
    // fx started with size 0, so its new size must be confirmed before the entries are read;
    // ASSERT stops the test here if it is wrong.
    ASSERT_EQ(fx.v->size, 2);
    EXPECT_LT(std::fabs(fx[0]) + std::fabs(fx[1]), 1e-8);
    // Holds in both passes, so evaluations spent on difference Jacobians must be included in nfev.
    EXPECT_EQ(nfev, calls.F);
    EXPECT_EQ(calls.FDF, 0);
    EXPECT_EQ(calls.DF > 0, with_jac);
  }
}

TEST(NonLinearSystem, StartAtARootAndMessages) {
  Calls calls;
  KovaFuncRnRmDeriv f{rosen_F, rosen_DF, nullptr, &calls};
  Vec x{1, 1}, fx{};
  int nfev = -1;
  testing::internal::CaptureStdout();
  // A negative tolerance is accepted too, and verbose 1 prints the reason for stopping even on
  // success.
  EXPECT_EQ(kova_root_fsolve(&f, x.v, fx.v, -1, 0, &nfev, nullptr, 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Relative error between two consecutive iterates is at most xtol.\n");
  // One evaluation at the start and one at the trial point. The residual at (1, 1) is exactly
  // zero, so the step is zero and x keeps its exact value, which allows the equality checks below.
  EXPECT_EQ(nfev, 2);
  EXPECT_EQ(calls.DF, 1);
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(fx[0], 0.0);
  EXPECT_EQ(fx[1], 0.0);
}

TEST(NonLinearSystem, ImproperInputAndEvaluationLimit) {
  Calls calls;
  KovaFuncRnRmDeriv f{rosen_F, nullptr, nullptr, &calls};
  int nfev = -1;
  {
    Vec x{}, fx{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(kova_root_fsolve(&f, x.v, fx.v, 0, 0, &nfev, nullptr, 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Improper input parameters.\n");
  }
  {
    // A zero scale factor (or a scale vector too short) is improper input.
    Vec x{-1.2, 1}, fx{}, scale{1, 0}, short_scale{1};
    EXPECT_EQ(kova_root_fsolve(&f, x.v, fx.v, 0, 0, &nfev, scale.v, 0), 1);
    EXPECT_EQ(kova_root_fsolve(&f, x.v, fx.v, 0, 0, &nfev, short_scale.v, 0), 1);
    // The counter is shared by the whole test, so this also covers the empty system above: all
    // three calls were refused before any evaluation.
    EXPECT_EQ(calls.F, 0);
    // Positive scale factors run in the caller's scaling.
    Vec good{1, 1};
    EXPECT_EQ(kova_root_fsolve(&f, x.v, fx.v, 0, 0, &nfev, good.v, 0), 0);
    EXPECT_NEAR(x[0], 1.0, 1e-8);
  }
  {
    Vec x{-1.2, 1}, fx{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(kova_root_fsolve(&f, x.v, fx.v, 0, 3, &nfev, nullptr, 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Number of calls to fcn has reached or exceeded maxfev=3.\n");
    // A lower bound, because the limit is not tested after every single call. The start costs one
    // evaluation and a full difference Jacobian in two unknowns costs two more, which makes 3
    // before any trial point.
    EXPECT_GE(nfev, 3);
  }
}

// x^2 + 1 = 0 has no real root: the Jacobian solver stops for lack of
// progress over ten iterations and says so (not the five-Jacobian text).
void no_root_F(const KovaVect *x, KovaVect *fx, void *) {
  // Never falls below 1, its value at x = 0, where the derivative 2x vanishes as well. From x = 3
  // the value is 10 and the slope 6, so a full Newton step lands on 3 - 10/6 = 1.33.
  fx->array[0] = x->array[0] * x->array[0] + 1;
}
void no_root_DF(const KovaVect *x, KovaMat *J, void *) { J->array[0] = 2 * x->array[0]; }

TEST(NonLinearSystem, LackOfProgressIsReportedAsItHappened) {
  KovaFuncRnRmDeriv f{no_root_F, no_root_DF, nullptr, nullptr};
  Vec x{3}, fx{};
  int nfev = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(kova_root_fsolve(&f, x.v, fx.v, 0, 0, &nfev, nullptr, 1), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Iteration is not making good progress, as measured by the\n"
            "improvement from the last ten iterations.\n");
  EXPECT_LT(std::fabs(x[0]), 0.01);  // near the minimum of |F|
}

// ---- Least squares --------------------------------------------------------

// y = a exp(b t) sampled without noise at t = 0, 0.2, ..., 2.
struct ExpData {
  // Because y comes from the model itself, the best fit has zero residual and the parameters can
  // be checked tightly.
  std::vector<double> t, y;
  int F = 0;
  // The inclusive bound gives 11 samples, the count the tests pass as m. For a = 2.5 and b = -1.3,
  // y runs from 2.5 at t = 0 to about 0.186 at t = 2.
  ExpData(double a, double b) {
    for (int i = 0; i <= 10; i++) {
      t.push_back(0.2 * i);
      y.push_back(a * std::exp(b * t.back()));
    }
  }
};
// Residual is model minus sample. At the start (1, 0) the model is 1 everywhere, so the first
// residual is 1 - 2.5 = -1.5. The loop follows the sample count, so fx needs at least that many
// entries.
void exp_F(const KovaVect *x, KovaVect *fx, void *params) {
  auto *d = static_cast<ExpData *>(params);
  d->F++;
  for (std::size_t i = 0; i < d->t.size(); i++)
    fx->array[i] = x->array[0] * std::exp(x->array[1] * d->t[i]) - d->y[i];
}
void exp_DF(const KovaVect *x, KovaMat *J, void *params) {
  auto *d = static_cast<ExpData *>(params);
  // A failed ASSERT returns from this callback only, before anything is written through J; gtest
  // permits it here because the function returns void.
  ASSERT_EQ(J->m, static_cast<int>(d->t.size()));
  ASSERT_EQ(J->n, 2);
  for (std::size_t i = 0; i < d->t.size(); i++) {
    const double e = std::exp(x->array[1] * d->t[i]);
    // Row i holds the derivatives by a and by b, that is e and a t e, at 2i and 2i + 1 in
    // row-major order.
    J->array[2 * i] = e;
    J->array[2 * i + 1] = x->array[0] * d->t[i] * e;
  }
}

TEST(NonLinearLeastSquares, ExponentialFitRecoversTheParameters) {
  for (bool with_jac : {true, false}) {
    ExpData data(2.5, -1.3);
    KovaFuncRnRmDeriv f{exp_F, with_jac ? exp_DF : nullptr, nullptr, &data};
    Vec x{1, 0}, fx{};
    int nfev = -1;
    const int res = kova_root_fsolve_lsq(&f, x.v, 11, fx.v, 0, 0, 0, 0, &nfev, nullptr, 0);
    EXPECT_EQ(res, 0) << with_jac;
    EXPECT_NEAR(x[0], 2.5, 1e-8) << with_jac;
    EXPECT_NEAR(x[1], -1.3, 1e-8) << with_jac;
    ASSERT_EQ(fx.v->size, 11);
    EXPECT_EQ(nfev, data.F);
  }
}

TEST(NonLinearLeastSquares, MessagesAndImproperInput) {
  ExpData data(2.5, -1.3);
  KovaFuncRnRmDeriv f{exp_F, exp_DF, nullptr, &data};
  int nfev = -1;
  {
    // m < n: no evaluation.
    Vec x{1, 0}, fx{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(kova_root_fsolve_lsq(&f, x.v, 1, fx.v, 0, 0, 0, 0, &nfev, nullptr, 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Improper input parameters.\n");
    EXPECT_EQ(data.F, 0);
    // verbose 2 prints nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(kova_root_fsolve_lsq(&f, x.v, 1, fx.v, 0, 0, 0, 0, &nfev, nullptr, 2), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A negative count is improper input too.
    EXPECT_EQ(kova_root_fsolve_lsq(&f, x.v, -3, fx.v, 0, 0, 0, 0, &nfev, nullptr, 0), 1);
    EXPECT_EQ(data.F, 0);
  }
  {
    // Starting at the solution: the cosine test ends the run.
    Vec x{2.5, -1.3}, fx{};
    testing::internal::CaptureStdout();
    // These parameters generated the samples, so the residuals vanish and no step is needed; this
    // stop counts as success.
    EXPECT_EQ(kova_root_fsolve_lsq(&f, x.v, 11, fx.v, 0, 0, 0, 0, &nfev, nullptr, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "The cosine of the angle between fvec and any\ncolumn of the jacobian is at most "
              "gtol in\nabsolute value.\n");
  }
  {
    Vec x{1, 0}, fx{};
    testing::internal::CaptureStdout();
    // Two evaluations cannot bring (1, 0) to the solution, so the limit ends the run and the
    // result is 1.
    EXPECT_EQ(kova_root_fsolve_lsq(&f, x.v, 11, fx.v, 0, 0, 0, 2, &nfev, nullptr, 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Number of calls to fcn has reached or exceeded maxfev=2.\n");
  }
}

// Powell's singular function: root 0, where its Jacobian is singular.
void powell_F(const KovaVect *xv, KovaVect *fx, void *) {
  const double *x = xv->array;
  fx->array[0] = x[0] + 10 * x[1];
  fx->array[1] = std::sqrt(5.0) * (x[2] - x[3]);
  // This term and the next are squares, so their gradients vanish at the root and the Jacobian's
  // rank drops from 4 to 2. At the start (3, -1, 0, 1) this one is (-1 - 0)^2 = 1.
  fx->array[2] = (x[1] - 2 * x[2]) * (x[1] - 2 * x[2]);
  fx->array[3] = std::sqrt(10.0) * (x[0] - x[3]) * (x[0] - x[3]);
}

void powell_DF(const KovaVect *xv, KovaMat *J, void *) {
  const double *x = xv->array;
  const double s5 = std::sqrt(5.0), s10 = std::sqrt(10.0);
  // Four entries per equation, in row-major order. At the start (3, -1, 0, 1) the third row is 0,
  // -2, 4, 0.
  const double row[16] = {1,
                          10,
                          0,
                          0,
                          0,
                          0,
                          s5,
                          -s5,
                          0,
                          2 * (x[1] - 2 * x[2]),
                          -4 * (x[1] - 2 * x[2]),
                          0,
                          2 * s10 * (x[0] - x[3]),
                          0,
                          0,
                          -2 * s10 * (x[0] - x[3])};
  for (int k = 0; k < 16; k++) J->array[k] = row[k];
}

TEST(NonLinearLeastSquares, PowellSingularFunction) {
  // Convergence is only linear (the error halves per iteration).
  {
    KovaFuncRnRmDeriv f{powell_F, powell_DF, nullptr, nullptr};
    Vec x{3, -1, 0, 1}, fx{};
    int nfev = -1;
    EXPECT_EQ(kova_root_fsolve_lsq(&f, x.v, 4, fx.v, 0, 0, 0, 0, &nfev, nullptr, 0), 0);
    for (int i = 0; i < 4; i++) EXPECT_LT(std::fabs(x[i]), 1e-12);
  }
  // With forward differences the Jacobian loses the singular direction once
  // x is about sqrt(eps) times smaller than its rows' rounding: the run
  // stalls near 1e-11 and ends on the evaluation limit.
  KovaFuncRnRmDeriv f{powell_F, nullptr, nullptr, nullptr};
  Vec x{3, -1, 0, 1}, fx{};
  int nfev = -1;
  // The status is left unchecked because this run may end on the evaluation limit; the residual
  // and x are judged instead.
  kova_root_fsolve_lsq(&f, x.v, 4, fx.v, 0, 0, 0, 0, &nfev, nullptr, 0);
  double ss = 0;
  for (int i = 0; i < 4; i++) ss += fx[i] * fx[i];
  EXPECT_LT(ss, 1e-16);
  // Looser than the 1e-12 used with the exact Jacobian, leaving room above the level where this
  // run stalls.
  for (int i = 0; i < 4; i++) EXPECT_LT(std::fabs(x[i]), 1e-8);
  // The front end's Powell system as well.
  Vec y{3, -1, 0, 1}, fy{};
  // Accepts 0 or 1, since slow progress near the singular root may stop the run early.
  EXPECT_LE(kova_root_fsolve(&f, y.v, fy.v, 0, 0, &nfev, nullptr, 0), 1);
  double fn = 0;
  for (int i = 0; i < 4; i++) fn += fy[i] * fy[i];
  // Bounds the residual norm by 1e-8. Only the residual is tested, because a squared term of 1e-8
  // still allows differences in x near 1e-4.
  EXPECT_LT(fn, 1e-16);
}

}  // namespace
