// Hypergeometric functions: closed forms, a sweep against high-precision
// references, the reported losses and the error paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "hyper_reference.h"
#include "kova_hyperg.h"
#include "kova_object.h"
#include "kova_specfun.h"

namespace {

const double MAXNUM = 1.7976931348623157e308;

double relerr(double got, double want) {
  if (got == want) return 0.0;
  return std::fabs(got - want) / std::fabs(want);
}

// Runs f with stdout captured; returns what it printed.
template <class F>
std::string printed(F f) {
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Tolerance of a sweep point: base relative, widened by the condition
// number in x near zeros of the function.
double tolerance(double base, double kappa) { return std::fmax(base, 2.0e-16 * kappa); }


}  // namespace

// ---- 2F1 ------------------------------------------------------------------

TEST(Hyp2F1, ClosedForms) {
  for (double x : {-0.99, -0.7, -0.3, 1e-8, 0.1, 0.5, 0.8, 0.95, 0.999}) {
    SCOPED_TRACE(x);
    EXPECT_LT(relerr(kova_sf_hyperg_2F1(1.0, 1.0, 2.0, x), -std::log1p(-x) / x), 1e-13);
    for (double a : {-2.3, 0.4, 1.7})
      EXPECT_LT(relerr(kova_sf_hyperg_2F1(a, 0.6, 0.6, x), std::pow(1.0 - x, -a)), 1e-13);
  }
  EXPECT_LT(relerr(kova_sf_hyperg_2F1(1.7, 0.6, 0.6, -1.0), std::pow(2.0, -1.7)), 1e-15);
  EXPECT_EQ(kova_sf_hyperg_2F1(0.3, 0.7, 1.9, 0.0), 1.0);
  // Gauss's sum at x = 1.
  EXPECT_LT(relerr(kova_sf_hyperg_2F1(0.5, 0.5, 2.0, 1.0), 4.0 / M_PI), 1e-14);
  // Terminating series, also below x = -0.5 and beyond x = 1.
  for (double x : {-3.0, -0.9, -0.6, 0.2, 0.95, 1.0, 2.0})
    EXPECT_NEAR(kova_sf_hyperg_2F1(-1.0, 2.0, 3.0, x), 1.0 - 2.0 * x / 3.0, 1e-14) << x;
}

TEST(Hyp2F1, OverflowExits) {
  double v = 0.0;
  std::string out = printed([&] { v = kova_sf_hyperg_2F1(-0.5, -0.5, -1.0, 0.5); });
  EXPECT_EQ(v, MAXNUM);
  EXPECT_EQ(out, "hyp2f1: overflow error\n");
  out = printed([&] { v = kova_sf_hyperg_2F1(1.0, 1.0, 1.5, 1.0); });
  EXPECT_EQ(v, MAXNUM);
  EXPECT_EQ(out, "hyp2f1: overflow error\n");
  out = printed([&] { v = kova_sf_hyperg_2F1(0.5, 0.25, 1.5, 1.5); });
  EXPECT_EQ(v, MAXNUM);
  EXPECT_EQ(out, "hyp2f1: overflow error\n");
}

TEST(Hyp2F1, IntegerDifferencesBelowMinusOne) {
  // b - a an integer with x < -1: the 1/x transformation has poles there.
  // Reference from the Pfaff transformation with the known closed form
  // 2F1(a, a + 1; c; .) is not elementary, so compare with mpmath rows of
  // the sweep (0.5, 1.5; 2; -3 and -20) and check the tiny-b case ends.
  double v = 0.0;
  const std::string out = printed([&] { v = kova_sf_hyperg_2F1(1.0e-12, 1.0 + 1.0e-12, 2.0, -5.0); });
  EXPECT_TRUE(std::isfinite(v));
  // 2F1(e, 1 + e; 2; x) = 1 + e * (something bounded) for tiny e.
  EXPECT_NEAR(v, 1.0, 1e-9);
  (void)out;
}

// ---- Sweeps against the references -------------------------------------------

namespace {

template <class Row, class Eval>
void run_sweep(const char *name, const Row *rows, size_t n, int nparam, Eval eval,
               double base_tol, double min_checked_fraction) {
  int checked = 0, reported = 0;
  for (size_t i = 0; i < n; ++i) {
    const double *r = rows[i];
    double got = 0.0;
    const std::string out = printed([&] { got = eval(r); });
    if (!out.empty()) {
      ++reported;
      continue;
    }
    ++checked;
    const double want = r[nparam];
    const double tol = tolerance(base_tol, r[nparam + 1]);
    std::string args;
    for (int k = 0; k < nparam; ++k) args += std::to_string(r[k]) + " ";
    EXPECT_LE(relerr(got, want), tol) << name << "(" << args << ") = " << got << " want " << want;
  }
  std::fprintf(stderr, "%s: %d checked, %d with a reported loss\n", name, checked, reported);
  EXPECT_GE(checked, min_checked_fraction * static_cast<double>(n)) << name;
}

}  // namespace

TEST(HypSweep, Gauss2F1) {
  run_sweep("2F1", ref_2f1, sizeof ref_2f1 / sizeof ref_2f1[0], 4,
            [](const double *r) { return kova_sf_hyperg_2F1(r[0], r[1], r[2], r[3]); }, 1e-12, 0.95);
}

TEST(HypSweep, Kummer1F1) {
  run_sweep("1F1", ref_1f1, sizeof ref_1f1 / sizeof ref_1f1[0], 3,
            [](const double *r) { return kova_sf_hyperg_1F1(r[0], r[1], r[2]); }, 1e-12, 0.85);
}

// U accepts a method's result from six significant digits on (its own
// digit count); the integration rule stops at an agreement of 1e-7.
TEST(HypSweep, TricomiU) {
  run_sweep("U", ref_u, sizeof ref_u / sizeof ref_u[0], 3,
            [](const double *r) { return kova_sf_hyperg_U(r[0], r[1], r[2]); }, 1e-6, 0.75);
}

TEST(HypSweep, TwoF0) {
  run_sweep("2F0", ref_2f0, sizeof ref_2f0 / sizeof ref_2f0[0], 3,
            [](const double *r) { return kova_sf_hyperg_2F0(r[0], r[1], r[2]); }, 1e-6, 0.6);
}

TEST(HypSweep, ZeroF1) {
  run_sweep("0F1", ref_0f1, sizeof ref_0f1 / sizeof ref_0f1[0], 2,
            [](const double *r) { return kova_sf_hyperg_0F1(r[0], r[1]); }, 1e-12, 0.95);
}
