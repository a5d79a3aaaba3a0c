// Runge-Kutta-Fehlberg integrator on problems with closed-form solutions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kova/kova_ode.h"

namespace {

// Reaches the right-hand sides through their params pointer, so a case can measure what an
// integration cost.
struct Counter {
  int calls = 0;
};

// Needs a Counter in p, as oscillator does; stiff and blowup ignore p and run with null.
void decay(int, double, const double *y, double *yp, void *p) {
  ++static_cast<Counter *>(p)->calls;
  yp[0] = -y[0];
}

void oscillator(int, double, const double *y, double *yp, void *p) {
  ++static_cast<Counter *>(p)->calls;
  yp[0] = y[1];
  yp[1] = -y[0];
}

// Stiff: y' = -1e6 (y - cos t).
void stiff(int, double t, const double *y, double *yp, void *) {
  // Deviations from cos t die out within about 1e-6, so an explicit method must keep its steps at
  // that scale even where the solution itself is smooth.
  yp[0] = -1e6 * (y[0] - std::cos(t));
}

// y' = y^2, y(0) = 1: y = 1/(1 - t) blows up at t = 1.
void blowup(int, double, const double *y, double *yp, void *) { yp[0] = y[0] * y[0]; }

TEST(Rkf45, DecayReachesTheRequestedTolerance) {
  Counter c;
  KovaODEFunc f = {decay, 1, &c};
  double prev_err = 1.0;
  for (double tol : {1e-4, 1e-6, 1e-8, 1e-10}) {
    // The solution is overwritten in place, so each tolerance has to start again from 1.
    double y = 1.0;
    int flag = 0;
    EXPECT_EQ(kova_ode_rkf45(&f, &y, 0.0, 1.0, tol, tol, &flag), 0);
    // Flag 2 is the code for having reached the output point; it goes with return value 0.
    EXPECT_EQ(flag, 2);
    const double err = std::fabs(y - std::exp(-1.0));
    EXPECT_LT(err, 10 * tol) << tol;
    EXPECT_LT(err, prev_err) << tol;
    prev_err = err;
  }
  // Backwards, with negative steps.
  double y = std::exp(-1.0);
  // The end value of the forward problem is now the start, so integrating back to 0 must recover
  // 1.
  int flag = 0;
  EXPECT_EQ(kova_ode_rkf45(&f, &y, 1.0, 0.0, 1e-8, 1e-8, &flag), 0);
  EXPECT_EQ(flag, 2);
  EXPECT_NEAR(y, 1.0, 1e-7);
}

TEST(Rkf45, HarmonicOscillatorConvergesAsToleranceShrinks) {
  Counter c;
  KovaODEFunc f = {oscillator, 2, &c};
  // One radian past a full period, so both components are clearly nonzero at the end.
  const double T = 2 * M_PI + 1.0;
  double prev_err = 1.0;
  int prev_calls = 0;
  for (double tol : {1e-4, 1e-6, 1e-8, 1e-10}) {
    double y[2] = {1.0, 0.0};
    int flag = 0;
    c.calls = 0;
    EXPECT_EQ(kova_ode_rkf45(&f, y, 0.0, T, tol, tol, &flag), 0);
    // The exact solution is (cos t, -sin t), hence the plus sign in the second difference.
    const double err = std::hypot(y[0] - std::cos(T), y[1] + std::sin(T));
    EXPECT_LT(err, 100 * tol) << tol;
    EXPECT_LT(err, prev_err) << tol;
    // A tighter tolerance has to be paid for with more evaluations; the counter is reset in each
    // pass to make the costs comparable.
    EXPECT_GT(c.calls, prev_calls);
    prev_err = err;
    prev_calls = c.calls;
  }
}

TEST(Rkf45, StartAtTheOutputPointAndDefaultTolerances) {
  Counter c;
  KovaODEFunc f = {decay, 1, &c};
  double y = 3.0;
  int flag = 0;
  EXPECT_EQ(kova_ode_rkf45(&f, &y, 2.0, 2.0, 1e-6, 1e-6, &flag), 0);
  EXPECT_EQ(flag, 2);
  EXPECT_EQ(y, 3.0);
  // With no distance to cover, the derivative is still evaluated once and y is left alone.
  EXPECT_EQ(c.calls, 1);
  double y0 = 1.0, y1 = 1.0;
  kova_ode_rkf45(&f, &y0, 0.0, 2.0, 0.0, 0.0, &flag);
  // Zero tolerances stand for a default of 2^-26, about 1.5e-8. Passing that value explicitly must
  // give the same steps, so the results are compared exactly.
  kova_ode_rkf45(&f, &y1, 0.0, 2.0, std::ldexp(1.0, -26), std::ldexp(1.0, -26), &flag);
  EXPECT_EQ(y0, y1);
  EXPECT_NEAR(y0, std::exp(-2.0), 1e-7);
}

TEST(Rkf45, InvalidAndTooSmallTolerances) {
  Counter c;
  KovaODEFunc f = {decay, 1, &c};
  double y = 1.0;
  int flag = 0;
  EXPECT_EQ(kova_ode_rkf45(&f, &y, 0.0, 1.0, 1e-13, 1e-8, &flag), 1);
  // A first tolerance that is positive but too small gets its own code, 3, while negative
  // tolerances and an empty system give 8.
  EXPECT_EQ(flag, 3);
  EXPECT_EQ(y, 1.0);
  EXPECT_EQ(kova_ode_rkf45(&f, &y, 0.0, 1.0, -1e-6, 1e-8, &flag), 1);
  EXPECT_EQ(flag, 8);
  EXPECT_EQ(kova_ode_rkf45(&f, &y, 0.0, 1.0, 1e-6, -1e-8, &flag), 1);
  EXPECT_EQ(flag, 8);
  KovaODEFunc empty = {decay, 0, &c};
  EXPECT_EQ(kova_ode_rkf45(&empty, &y, 0.0, 1.0, 1e-6, 1e-6, &flag), 1);
  EXPECT_EQ(flag, 8);
  EXPECT_EQ(y, 1.0);
  // All four refusals happen before the first evaluation.
  EXPECT_EQ(c.calls, 0);
}

TEST(Rkf45, EvaluationBudgetOnAStiffProblem) {
  KovaODEFunc f = {stiff, 1, nullptr};
  double y = 1.0;
  int flag = 0;
  // Steps of a few 1e-6 would need millions of evaluations to cover [0, 10], so the budget runs
  // out first and the flag is 4.
  EXPECT_EQ(kova_ode_rkf45(&f, &y, 0.0, 10.0, 1e-10, 1e-10, &flag), 1);
  EXPECT_EQ(flag, 4);
}

TEST(Rkf45, SingularSolutionStopsWithoutHanging) {
  KovaODEFunc f = {blowup, 1, nullptr};
  double y = 1.0;
  int flag = 0;
  EXPECT_EQ(kova_ode_rkf45(&f, &y, 0.0, 2.0, 1e-8, 1e-8, &flag), 1);
  // Near t = 1 the steps shrink without end. Either the evaluation budget (4) or the smallest step
  // (6) may stop the run first.
  EXPECT_TRUE(flag == 4 || flag == 6) << flag;
}

TEST(Rkf45Step, SingleStepsReachTheOutputPoint) {
  Counter c;
  KovaODEFunc f = {oscillator, 2, &c};
  // The workspace takes 6n + 3 doubles, 15 for two equations, and has to be kept unchanged between
  // calls because it carries the state.
  std::vector<double> work(6 * 2 + 3, 0.0);
  int iwork[5] = {0, 0, 0, 0, 0};
  double y[2] = {1.0, 0.0}, t = 0.0, relerr = 1e-9;
  oscillator(2, t, y, work.data(), &c);  // F(t, y) in the first entries
  int flag = 0, steps = 0;
  const double tout = 2.0;
  // The cap keeps a stepper that never finishes from looping for ever.
  while (steps < 1000) {
    EXPECT_EQ(kova_ode_rkf45_step(&f, y, &t, tout, &relerr, 1e-9, work.data(), iwork, &flag), 0);
    ++steps;
    // Flag -2 means that one step was taken and the output point is still ahead; it is passed back
    // in to ask for the next step.
    if (flag != -2) break;
    EXPECT_LT(t, tout);
  }
  EXPECT_EQ(flag, 2);
  EXPECT_GT(steps, 3);
  // Exact equality: the last step sets t to tout and does not merely come close.
  EXPECT_EQ(t, tout);
  EXPECT_NEAR(y[0], std::cos(tout), 1e-8);
  EXPECT_NEAR(y[1], -std::sin(tout), 1e-8);
  // Continuing at the output point is invalid.
  kova_ode_rkf45_step(&f, y, &t, tout, &relerr, 1e-9, work.data(), iwork, &flag);
  EXPECT_EQ(flag, 8);
}

TEST(Rkf45Step, RefusesToContinueAfterMinimumStepUntilToleranceIsLoosened) {
  KovaODEFunc f = {blowup, 1, nullptr};
  std::vector<double> work(6 + 3, 0.0);
  int iwork[5] = {0, 0, 0, 0, 0};
  double y = 1.0, t = 0.0, relerr = 1e-8;
  blowup(1, t, &y, work.data(), nullptr);
  int flag = 0, calls = 0;
  while (calls < 20000) {
    kova_ode_rkf45_step(&f, &y, &t, 2.0, &relerr, 1e-8, work.data(), iwork, &flag);
    ++calls;
    // Flag 4 is not final here: calling again carries on with the integration, so the loop goes on
    // until another code appears.
    if (flag != -2 && flag != 4) break;
  }
  ASSERT_EQ(flag, 6);
  const double t_stop = t;
  // Called again with nothing changed, the stepper must not move.
  kova_ode_rkf45_step(&f, &y, &t, 2.0, &relerr, 1e-8, work.data(), iwork, &flag);
  EXPECT_EQ(flag, 6);  // refused, not reported as a step
  EXPECT_EQ(t, t_stop);
  // relerr is passed by address and read afresh, so raising it from 1e-8 to 1e-4 is enough to let
  // the integration move on.
  relerr = 1e-4;
  kova_ode_rkf45_step(&f, &y, &t, 2.0, &relerr, 1e-8, work.data(), iwork, &flag);
  EXPECT_NE(t, t_stop);
}

}  // namespace
