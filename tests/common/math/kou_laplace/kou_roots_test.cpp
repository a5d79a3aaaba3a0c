// Root finders and the ten-term Gaver-Stehfest inversion.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "common/math/kou_laplace/kou_roots.h"

namespace {

// x^2 - 2, counting its evaluations.
struct Square : function {
  mutable int calls = 0;
  long double f(const long double &x) const override {
    ++calls;
    return x * x - 2;
  }
  long double Df(const long double &x) const override { return 2 * x; }
};

// x^2 + 1: no real root.
struct NoRoot : function {
  mutable int calls = 0;
  long double f(const long double &x) const override {
    ++calls;
    return x * x + 1;
  }
  long double Df(const long double &x) const override { return 2 * x; }
};

// 1/(s + a): the transform of e^(-a t).
struct Exponential : function {
  long double a;
  explicit Exponential(long double a) : a(a) {}
  long double f(const long double &s) const override { return 1 / (s + a); }
};

// 1/s^2: the transform of t.
struct Ramp : function {
  long double f(const long double &s) const override { return 1 / (s * s); }
};

struct NotANumber : function {
  long double f(const long double &) const override { return NAN; }
};

const long double SQRT2 = std::sqrt(2.0L);

}  // namespace

TEST(KouRoots, NewtonConvergesAndReportsItsCap) {
  Square sq;
  int st = -1;
  const long double r = newton(&sq, 2.0L, 1e-16L).racine(&st)[0];
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(static_cast<double>(r), std::sqrt(2.0), 1e-15);

  // Started where one step already meets the tolerance: one step only
  // (start, and the new iterate).
  Square one;
  const long double r1 = newton(&one, 1.5L, 0.01L).racine(&st)[0];
  EXPECT_EQ(st, 0);
  EXPECT_EQ(one.calls, 2);
  EXPECT_NEAR(static_cast<double>(r1), 17.0 / 12.0, 1e-15);

  // Approached from below the root: the test is on |f|, so the result is a
  // root (a signed test would stop at the first iterate with f < 0).
  Square below;
  const long double r2 = newton(&below, -0.5L, 1e-12L).racine(&st)[0];
  EXPECT_EQ(st, 0);
  EXPECT_LE(std::fabs(static_cast<double>(r2 * r2 - 2)), 1e-12);

  // No root: the 500-step cap ends the search and is reported.
  NoRoot nr;
  newton(&nr, 0.3L, 1e-10L).racine(&st);
  EXPECT_EQ(st, COMPUTATION_FAILED);
  EXPECT_LE(nr.calls, 501);
}

TEST(KouRoots, SecantFindsTheRootNotTheFirstIterateBelowIt) {
  // The first secant iterate from (1, 2) is 4/3, where f < 0; the search
  // goes on until |f| <= eps.
  Square sq;
  int st = -1;
  const long double r = secante(&sq, 1.0L, 2.0L, 1e-10L).racine(&st)[0];
  EXPECT_EQ(st, 0);
  EXPECT_LE(std::fabs(static_cast<double>(r * r - 2)), 1e-10);
  EXPECT_NEAR(static_cast<double>(r), std::sqrt(2.0), 1e-10);

  NoRoot nr;
  secante(&nr, 0.0L, 1.0L, 1e-10L).racine(&st);
  EXPECT_EQ(st, COMPUTATION_FAILED);
  EXPECT_LE(nr.calls, 1002);
}

TEST(KouRoots, BisectionOrderOfChecksAndEnds) {
  Square sq;
  int st = -1;
  // |f(a)| <= eps: a itself, before b or the midpoint; likewise b, then m.
  EXPECT_EQ(dichotomie(&sq, SQRT2, 5.0L, 1e-10L).racine(&st)[0], SQRT2);
  EXPECT_EQ(dichotomie(&sq, -7.0L, -SQRT2, 1e-10L).racine(&st)[0], -SQRT2);
  EXPECT_EQ(dichotomie(&sq, 0.0L, 2 * SQRT2, 1e-10L).racine(&st)[0], SQRT2);
  // A bracket whose left half keeps one sign moves the left end only.
  const long double r = dichotomie(&sq, 0.0L, 3.0L, 1e-12L).racine(&st)[0];
  EXPECT_EQ(st, 0);
  EXPECT_LE(std::fabs(static_cast<double>(r * r - 2)), 1e-12);
  // A tolerance below what f can reach: the bracket shrinks to neighbouring
  // numbers and the midpoint is the root to working precision.
  const long double r0 = dichotomie(&sq, 0.0L, 3.0L, 0.0L).racine(&st)[0];
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(static_cast<double>(r0), std::sqrt(2.0), 1e-15);
  // No sign change, or a value that is not a number: reported, no hang.
  NoRoot nr;
  dichotomie(&nr, -1.0L, 3.0L, 1e-10L).racine(&st);
  EXPECT_EQ(st, COMPUTATION_FAILED);
  NotANumber nan;
  dichotomie(&nan, 0.0L, 1.0L, 1e-10L).racine(&st);
  EXPECT_EQ(st, COMPUTATION_FAILED);
}

TEST(KouRoots, GaverStehfestWithThePublishedWeights) {
  // 1/s: the sum of V_k/k, 1.0000021286 for every t (the rounded weights
  // show through).
  const Exponential one(0.0L);
  const inverselaplace L1(&one);
  int st = -1;
  for (long double t : {0.01L, 0.5L, 1.0L, 3.7L, 250.0L}) {
    EXPECT_NEAR(static_cast<double>(L1.InvLF(t, &st)), 1.00000213, 5e-9) << "t " << (double)t;
    EXPECT_EQ(st, 0);
  }
  // 1/(s + 2) at t = 1: 0.1356153 where e^(-2) = 0.1353353.
  const Exponential e2(2.0L);
  EXPECT_NEAR(static_cast<double>(inverselaplace(&e2).InvLF(1.0L)), 0.1356153, 5e-8);
  // Smooth originals are recovered to a few digits, worse for larger ct.
  const Exponential e05(0.5L);
  EXPECT_NEAR(static_cast<double>(inverselaplace(&e05).InvLF(1.0L)), std::exp(-0.5), 2e-5);
  const Ramp ramp;
  EXPECT_NEAR(static_cast<double>(inverselaplace(&ramp).InvLF(2.0L)), 2.0, 1e-4);
  // t must be positive; a transform that is not finite is reported.
  EXPECT_TRUE(std::isnan(L1.InvLF(0.0L, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
  L1.InvLF(-1.0L, &st);
  EXPECT_EQ(st, COMPUTATION_FAILED);
  const NotANumber nan;
  inverselaplace(&nan).InvLF(1.0L, &st);
  EXPECT_EQ(st, COMPUTATION_FAILED);
}
