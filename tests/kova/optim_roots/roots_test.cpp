// Root finders on functions with known roots.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "kova/kova_roots.h"

namespace {

// Adapts a std::function to the function-pointer-plus-params form that the root finders take, and
// counts evaluations so that a case can check the cost as well as the value.
struct Counted {
  std::function<double(double)> g;
  int calls = 0;
  // The record holds the address of this object, not a copy of it. The Counted must therefore
  // outlive the record and stay where it is while a solver uses it.
  KovaFunc rec() { return KovaFunc{&Counted::call, this}; }
  static double call(double x, void *p) {
    Counted *c = static_cast<Counted *>(p);
    ++c->calls;
    return c->g(x);
  }
};

// Value and slope come from one call, so a pair costs one count here, not two.
struct CountedDeriv {
  std::function<double(double)> g, dg;
  int calls = 0;
  KovaFuncDeriv rec() { return KovaFuncDeriv{&CountedDeriv::call, this}; }
  static void call(double x, double *f, double *df, void *p) {
    CountedDeriv *c = static_cast<CountedDeriv *>(p);
    ++c->calls;
    *f = c->g(x);
    *df = c->dg(x);
  }
};

// lo may be larger than hi; what the cases need is a sign change between the two ends.
struct RootCase {
  const char *name;
  std::function<double(double)> g, dg;
  double lo, hi, root;
};

// Each pair of ends brackets its root: the cubic is -1 at 2 and 16 at 3, and x^2 - 2 is 2 at 2 and
// -2 at 0. steep_exp is almost flat near -1, with a slope of about 4e-8, so a bare Newton step
// from there would leave the bracket.
const RootCase kCases[] = {
    {"cos_x_minus_x", [](double x) { return std::cos(x) - x; },
     [](double x) { return -std::sin(x) - 1; }, 0, 1, 0.7390851332151607},
    {"wallis_cubic", [](double x) { return x * x * x - 2 * x - 5; },
     [](double x) { return 3 * x * x - 2; }, 2, 3, 2.0945514815423265},
    {"sqrt2_reversed", [](double x) { return x * x - 2; }, [](double x) { return 2 * x; }, 2, 0,
     1.4142135623730951},
    {"steep_exp", [](double x) { return std::exp(20 * x) - 10; },
     [](double x) { return 20 * std::exp(20 * x); }, -1, 1, std::log(10.0) / 20},
};

TEST(Brent, KnownRootsWithinTheReturnedBracket) {
  for (const auto &tc : kCases) {
    Counted c{tc.g};
    KovaFunc f = c.rec();
    // tol goes in as the request and comes back as the final bracket width, so it has to be set
    // afresh for each case.
    double tol = 1e-12;
    const double r = kova_root_brent(&f, tc.lo, tc.hi, &tol);
    EXPECT_NEAR(r, tc.root, 1e-12) << tc.name;
    // The final bracket [b, c] holds the root, so its full width bounds the error.
    EXPECT_LE(std::fabs(r - tc.root), tol + 1e-16) << tc.name;
    // The returned width may pass the request only by rounding that scales with the root: about
    // 2e-15 for a root near 2.09.
    EXPECT_LE(tol, 1e-12 + 4 * 2.3e-16 * std::fabs(r)) << tc.name;
    EXPECT_LE(c.calls, 102) << tc.name;
  }
}

TEST(Brent, ZeroAtAnEndAndUnbracketed) {
  Counted c{[](double x) { return x - 1; }};
  KovaFunc f = c.rec();
  double tol = 1e-8;
  // A root at an end is returned exactly with a zero width. Both ends are evaluated even when the
  // first is already the root, hence two calls.
  EXPECT_EQ(kova_root_brent(&f, 1.0, 3.0, &tol), 1.0);
  EXPECT_EQ(tol, 0.0);
  EXPECT_EQ(c.calls, 2);
  c.calls = 0;
  // The call before overwrote tol with 0, so the request must be restored along with the counter.
  tol = 1e-8;
  EXPECT_EQ(kova_root_brent(&f, -2.0, 1.0, &tol), 1.0);
  EXPECT_EQ(tol, 0.0);
  EXPECT_EQ(c.calls, 2);
  // Both ends of the same sign: NaN, not the end of the process.
  tol = 1e-8;
  // The values at 2 and 3 are 1 and 2. With no sign change tol is left as it was passed, so the
  // caller must look for NaN and not rely on tol.
  EXPECT_TRUE(std::isnan(kova_root_brent(&f, 2.0, 3.0, &tol)));
  EXPECT_EQ(tol, 1e-8);
}

TEST(Brent, ReturnsTheFullBracketWidth) {
  // With a loose tolerance the returned width is |c - b|, which may exceed
  // half the requested tolerance but stays below it plus rounding.
  Counted c{[](double x) { return std::cos(x) - x; }};
  KovaFunc f = c.rec();
  double tol = 1e-3;
  const double r = kova_root_brent(&f, 0.0, 1.0, &tol);
  EXPECT_GT(tol, 0.0);
  // The error is held against the width that came back, not against the 1e-3 requested.
  EXPECT_LE(std::fabs(r - 0.7390851332151607), tol);
}

TEST(NewtonBisection, KnownRoots) {
  for (const auto &tc : kCases) {
    CountedDeriv c{tc.g, tc.dg};
    KovaFuncDeriv f = c.rec();
    // A value far from all the roots, so a call that reported success without storing a result
    // would show.
    double res = -99;
    EXPECT_EQ(kova_root_newton_bisection(&f, tc.lo, tc.hi, 1e-12, 100, &res), 0) << tc.name;
    EXPECT_NEAR(res, tc.root, 1e-11) << tc.name;
  }
}

TEST(NewtonBisection, FailuresLeaveTheResultUntouched) {
  // x^2 + 1 is 2 at -1 and 5 at 2. The signs agree, so the search gives up after the two end
  // values.
  CountedDeriv c{[](double x) { return x * x + 1; }, [](double x) { return 2 * x; }};
  KovaFuncDeriv f = c.rec();
  double res = 42;
  EXPECT_EQ(kova_root_newton_bisection(&f, -1, 2, 1e-8, 50, &res), 1);
  EXPECT_EQ(res, 42);
  EXPECT_EQ(c.calls, 2);
  CountedDeriv d{[](double x) { return x - 0.3; }, [](double) { return 1.0; }};
  f = d.rec();
  // With no iterations allowed the midpoint is still evaluated: two ends plus one midpoint make
  // three calls before status 1.
  EXPECT_EQ(kova_root_newton_bisection(&f, 0, 1, 1e-8, 0, &res), 1);
  EXPECT_EQ(res, 42);
  EXPECT_EQ(d.calls, 3);
}

TEST(NewtonBisection, ZeroDerivativeBisects) {
  // The derivative reported is 0 everywhere: every step is a bisection, so
  // on [0, 1] the step 2^-j first falls below 1e-3 at j = 10, after the two
  // end values, the midpoint and nine further evaluations.
  CountedDeriv c{[](double x) { return x - 0.3; }, [](double) { return 0.0; }};
  KovaFuncDeriv f = c.rec();
  double res = 0;
  EXPECT_EQ(kova_root_newton_bisection(&f, 0, 1, 1e-3, 20, &res), 0);
  EXPECT_NEAR(res, 0.3, 1e-3);
  EXPECT_EQ(c.calls, 12);
  // An end that is a root is returned at once.
  c.calls = 0;
  // The first end is tested before the second is evaluated, so a root there costs one call;
  // kova_root_brent spends two in the same position.
  EXPECT_EQ(kova_root_newton_bisection(&f, 0.3, 1, 1e-3, 20, &res), 0);
  EXPECT_EQ(res, 0.3);
  EXPECT_EQ(c.calls, 1);
}

TEST(DampedNewton, ConvergesWhereFullStepsDiverge) {
  // Plain Newton on atan from x0 = 3 overshoots ever further; damping converges.
  CountedDeriv c{[](double x) { return std::atan(x); }, [](double x) { return 1 / (1 + x * x); }};
  KovaFuncDeriv f = c.rec();
  double res;
  // The full first step would go from 3 to 3 - 10 atan(3), about -9.5, further from the root than
  // the start.
  EXPECT_EQ(kova_root_newton(&f, 3.0, 1e-14, 1e-14, 100, &res), 0);
  EXPECT_NEAR(res, 0.0, 1e-12);
  CountedDeriv s{[](double x) { return x * x - 2; }, [](double x) { return 2 * x; }};
  f = s.rec();
  // From 1 the full steps run 1.5, 1.41667, 1.4142157; damping must not spoil this fast
  // convergence.
  EXPECT_EQ(kova_root_newton(&f, 1.0, 1e-15, 1e-15, 50, &res), 0);
  EXPECT_NEAR(res, std::sqrt(2.0), 1e-15);
}

TEST(DampedNewton, LimitsAndZeroDerivative) {
  CountedDeriv c{[](double x) { return x * x - 2; }, [](double x) { return 2 * x; }};
  KovaFuncDeriv f = c.rec();
  double res = 0;
  // With no steps allowed the start is stored and status 1 returned, unlike
  // kova_root_newton_bisection, which leaves its result alone on failure.
  EXPECT_EQ(kova_root_newton(&f, 1.0, 0, 0, 0, &res), 1);
  EXPECT_EQ(res, 1.0);
  EXPECT_EQ(kova_root_newton(&f, 1.0, 0, 0, 3, &res), 1);  // three steps, no tolerance met
  // Three steps from 1 reach 1.4142157, about 2e-6 from the root. The latest point is delivered
  // even though the status is a failure.
  EXPECT_NEAR(res, std::sqrt(2.0), 1e-5);
  // f'(x0) = 0: a failure status with the current point, not an abort.
  EXPECT_EQ(kova_root_newton(&f, 0.0, 1e-12, 1e-12, 10, &res), 1);
  // res held about 1.414 from the call before, so 0.0 proves that the current point was written.
  EXPECT_EQ(res, 0.0);
}

TEST(Bisection, RootsLimitsAndBracketing) {
  Counted c{[](double x) { return x * x - 2; }};
  KovaFunc f = c.rec();
  double res;
  EXPECT_EQ(kova_root_bisection(&f, 0, 2, 0, 1e-10, 100, &res), 0);
  EXPECT_NEAR(res, std::sqrt(2.0), 1e-10);
  // The ends are given in descending order here; only the sign change matters.
  EXPECT_EQ(kova_root_bisection(&f, 2, 0, 1e-12, 0, 100, &res), 0);
  EXPECT_NEAR(res, std::sqrt(2.0), 2e-12);
  EXPECT_EQ(kova_root_bisection(&f, 0, 2, 0, 1e-10, 0, &res), 1);
  // Without iterations the answer is the midpoint of [0, 2].
  EXPECT_EQ(res, 1.0);
  EXPECT_EQ(kova_root_bisection(&f, 0, 2, 0, 1e-10, 5, &res), 1);
  // Five halvings cut the width from 2 to 2/32 = 0.0625, which bounds the distance to the root.
  EXPECT_NEAR(res, std::sqrt(2.0), 2.0 / 32);
  EXPECT_EQ(kova_root_bisection(&f, 2, 3, 0, 1e-10, 50, &res), 1);
  // x^2 - 2 is 2 at 2 and 7 at 3, so nothing is bracketed. The result is overwritten with NaN
  // here, not left at its old value.
  EXPECT_TRUE(std::isnan(res));
}

// x^2 + y^2 = 4, x y = 1.
void circle_f(const KovaVect *x, KovaVect *fx, void *) {
  // The output is sized before it is written, so the two stores below do not depend on the size
  // the caller supplied.
  kova_vect_resize(fx, 2);
  const double a = x->array[0], b = x->array[1];
  fx->array[0] = a * a + b * b - 4;
  fx->array[1] = a * b - 1;
}
// The Jacobian is stored by rows: the slopes of the first equation, 2a and 2b, come before those
// of the second, b and a.
void circle_df(const KovaVect *x, KovaMat *J, void *) {
  kova_mat_resize(J, 2, 2);
  const double a = x->array[0], b = x->array[1];
  J->array[0] = 2 * a;
  J->array[1] = 2 * b;
  J->array[2] = b;
  J->array[3] = a;
}
// Gives the same values as the two separate callbacks, so both ways of supplying the derivative
// must lead to the same solution.
void circle_fdf(const KovaVect *x, KovaVect *fx, KovaMat *J, void *p) {
  circle_f(x, fx, p);
  circle_df(x, J, p);
}
// Does not resize J as circle_df does; it clears J at the size it already has.
void zero_df(const KovaVect *, KovaMat *J, void *) { kova_mat_set_zero(J); }

TEST(MultirootNewton, SolvesASmallSystem) {
  // Putting y = 1/x into the first equation gives x^4 - 4 x^2 + 1 = 0, so x^2 = 2 + sqrt(3) and x
  // is about 1.932. The start (2, 0.5) lies close to this one of the four solutions.
  const double xs = std::sqrt(2 + std::sqrt(3.0));
  double start[2] = {2.0, 0.5};
  KovaVect x0 = kova_vect_wrap_array(start, 2);
  // Deliberately the wrong length: the solver has to resize it to 2.
  KovaVect *x = kova_vect_create(5);
  // A record supplies either the separate callbacks or the combined one, with null in the slots it
  // does not use.
  KovaFuncRnRmDeriv both = {circle_f, circle_df, nullptr, nullptr};
  KovaFuncRnRmDeriv fdf = {nullptr, nullptr, circle_fdf, nullptr};
  for (const auto *fn : {&both, &fdf}) {
    EXPECT_EQ(kova_multiroot_newton(fn, &x0, 1e-14, 1e-14, 50, 0, x), 0);
    ASSERT_EQ(x->size, 2);
    EXPECT_NEAR(x->array[0], xs, 1e-13);
    EXPECT_NEAR(x->array[1], 1 / xs, 1e-13);
  }
  kova_vect_free(&x);
}

TEST(MultirootNewton, SingularJacobianAndVerboseOutput) {
  double start[2] = {2.0, 0.5};
  KovaVect x0 = kova_vect_wrap_array(start, 2);
  KovaVect *x = kova_vect_create(0);
  KovaFuncRnRmDeriv singular = {circle_f, zero_df, nullptr, nullptr};
  // A zero Jacobian leaves no Newton step to solve for, so status 1 comes back; x still gets the
  // size of the system.
  EXPECT_EQ(kova_multiroot_newton(&singular, &x0, 1e-12, 1e-12, 10, 0, x), 1);
  EXPECT_EQ(x->size, 2);

  KovaFuncRnRmDeriv both = {circle_f, circle_df, nullptr, nullptr};
  testing::internal::CaptureStdout();
  // With no iterations allowed only the starting state is printed: f(2, 0.5) = (4 + 0.25 - 4, 1 -
  // 1) = (0.25, 0), whose norm is 0.25.
  EXPECT_EQ(kova_multiroot_newton(&both, &x0, 1e-12, 1e-12, 0, 1, x), 1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "iter = 0\n\tx = 2.000000 0.500000\n\tf(x) = 0.250000 0.000000\n"
            "\t|f(x)| = 0.250000\n");
  testing::internal::CaptureStdout();
  // Passing 2 where the call above passed 1 prints nothing over three iterations, so a larger
  // value does not mean more output.
  kova_multiroot_newton(&both, &x0, 1e-12, 1e-12, 3, 2, x);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  kova_vect_free(&x);
}

}  // namespace
