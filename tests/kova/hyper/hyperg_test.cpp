// Hypergeometric functions: closed forms, a sweep against high-precision
// references, the reported losses and the error paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "kova/kova_hyperg.h"
#include "kova/kova_object.h"
#include "kova/kova_specfun.h"
#include "tests/kova/hyper/hyper_reference.h"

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
  // c - a - b <= -1 at x = 1 and beyond x = 1.
  for (double x : {1.0, 1.5}) {
    out = printed([&] { v = kova_sf_hyperg_2F1(2.0, 3.0, 1.5, x); });
    EXPECT_EQ(v, MAXNUM);
    EXPECT_EQ(out, "hyp2f1: overflow error\n");
  }
  // A terminating series beyond x = 1 with c - a - b <= -1: 1 + 6x/1.5 ... = 1 - 4x.
  EXPECT_NEAR(kova_sf_hyperg_2F1(-1.0, 6.0, 1.5, 2.5), 1.0 - 4.0 * 2.5, 1e-13);
}

TEST(Hyp2F1, IntegerDifferencesBelowMinusOne) {
  // b - a an integer with x < -1, where the 1/x transformation has poles.
  // Pfaff's series while it converges (references: mpmath hyp2f1).
  double v = 0.0;
  std::string out = printed([&] { v = kova_sf_hyperg_2F1(0.5, 1.5, 3.0, -3.0); });
  EXPECT_EQ(out, "");
  EXPECT_LT(relerr(v, 0.657274110659792451395419514921), 1e-14);
  // Far out the series is cut off: the mean of two perturbed values, with
  // the loss reported.
  out = printed([&] { v = kova_sf_hyperg_2F1(0.5, 1.5, 3.0, -1.0e4); });
  EXPECT_EQ(out, "hyp2f1: partial loss of precision error\n");
  EXPECT_LT(relerr(v, 0.0169650892784104174675422018164), 1e-8);
  // b so small that a relative perturbation would stay inside the integer
  // tolerance: the perturbation has a floor, and the call ends.
  out = printed([&] { v = kova_sf_hyperg_2F1(1.0e-12, 1.0 + 1.0e-12, 2.0, -1.0e5); });
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR(v, 1.0, 1e-9);
}

// ---- Sweeps against the references -------------------------------------------

namespace {

template <class Row, class Eval>
void run_sweep(const char *name, const Row *rows, size_t n, int nparam, Eval eval, double base_tol,
               double min_checked_fraction) {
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
  run_sweep(
      "2F1", ref_2f1, sizeof ref_2f1 / sizeof ref_2f1[0], 4,
      [](const double *r) { return kova_sf_hyperg_2F1(r[0], r[1], r[2], r[3]); }, 1e-12, 0.95);
}

TEST(HypSweep, Kummer1F1) {
  run_sweep(
      "1F1", ref_1f1, sizeof ref_1f1 / sizeof ref_1f1[0], 3,
      [](const double *r) { return kova_sf_hyperg_1F1(r[0], r[1], r[2]); }, 1e-12, 0.85);
}

// U accepts a method's result from six significant digits on (its own
// digit count); the integration rule stops at an agreement of 1e-7.
TEST(HypSweep, TricomiU) {
  run_sweep(
      "U", ref_u, sizeof ref_u / sizeof ref_u[0], 3,
      [](const double *r) { return kova_sf_hyperg_U(r[0], r[1], r[2]); }, 1e-6, 0.75);
}

TEST(HypSweep, TwoF0) {
  run_sweep(
      "2F0", ref_2f0, sizeof ref_2f0 / sizeof ref_2f0[0], 3,
      [](const double *r) { return kova_sf_hyperg_2F0(r[0], r[1], r[2]); }, 1e-6, 0.6);
}

TEST(HypSweep, ZeroF1) {
  run_sweep(
      "0F1", ref_0f1, sizeof ref_0f1 / sizeof ref_0f1[0], 2,
      [](const double *r) { return kova_sf_hyperg_0F1(r[0], r[1]); }, 1e-12, 0.95);
}

// ---- 1F1, 0F1, U, 2F0: closed forms and error paths ----------------------------

TEST(Hyp1F1, ClosedForms) {
  for (double x : {-30.0, -12.0, -1.5, -1e-6, 1e-6, 0.7, 5.0, 12.5, 40.0}) {
    SCOPED_TRACE(x);
    // Both methods and the transformations meet these.
    EXPECT_LT(relerr(kova_sf_hyperg_1F1(1.0, 2.0, x), std::expm1(x) / x), 1e-13);
    EXPECT_LT(relerr(kova_sf_hyperg_1F1(1.0, 1.0, x), std::exp(x)), 1e-13);
    EXPECT_LT(relerr(kova_sf_hyperg_1F1(2.5, 2.5, x), std::exp(x)), 1e-13);
    // 1F1(1/2; 3/2; -x^2) = sqrt(pi) erf(x) / (2x).
    if (x > 0.0) {
      const double s = std::sqrt(x);
      EXPECT_LT(relerr(kova_sf_hyperg_1F1(0.5, 1.5, -x), std::sqrt(M_PI) * std::erf(s) / (2.0 * s)),
                1e-12);
    }
  }
  EXPECT_EQ(kova_sf_hyperg_1F1(0.3, 1.7, 0.0), 1.0);
  // Kummer's transformation for b close to a: 1F1(a; 1; x) = e^x 1F1(1 - a; 1; -x).
  EXPECT_LT(relerr(kova_sf_hyperg_1F1(1.0005, 1.0, 3.0),
                   std::exp(3.0) * kova_sf_hyperg_1F1(-0.0005, 1.0, -3.0)),
            1e-14);
  // Terminating series: 1F1(-2; 1; x) = 1 - 2x + x^2/2 (Laguerre L2).
  for (double x : {-50.0, 0.5, 3.0, 80.0})
    EXPECT_LT(relerr(kova_sf_hyperg_1F1(-2.0, 1.0, x), 1.0 - 2.0 * x + 0.5 * x * x), 1e-13) << x;
}

TEST(Hyp1F1, LossIsReported) {
  // b a non-positive integer: the power series meets b + k = 0.
  const std::string out = printed([] { kova_sf_hyperg_1F1(0.5, -2.0, 1.0); });
  EXPECT_NE(out.find("hyperg: singularity error"), std::string::npos) << out;
}

TEST(Hyp0F1, ClosedForms) {
  for (double x : {1e-3, 0.5, 2.0, 9.0, 30.0, 150.0}) {
    SCOPED_TRACE(x);
    EXPECT_LT(relerr(kova_sf_hyperg_0F1(1.5, x * x / 4.0), std::sinh(x) / x), 1e-13);
    EXPECT_LT(relerr(kova_sf_hyperg_0F1(0.5, x * x / 4.0), std::cosh(x)), 1e-13);
  }
  // Negative argument: sin and cos, away from their zeros.
  for (double x : {0.5, 2.0, 7.5, 33.3, 120.7, 1000.6}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(kova_sf_hyperg_0F1(1.5, -x * x / 4.0), std::sin(x) / x, 1e-13 / x);
    EXPECT_NEAR(kova_sf_hyperg_0F1(0.5, -x * x / 4.0), std::cos(x), 1e-12);
  }
  EXPECT_EQ(kova_sf_hyperg_0F1(2.7, 0.0), 1.0);
  double v = 0.0;
  const std::string out = printed([&] { v = kova_sf_hyperg_0F1(-2.0, 1.0); });
  EXPECT_EQ(v, MAXNUM);
  EXPECT_EQ(out, "hyp0f1: singularity error\n");
}

TEST(HypU, ClosedForms) {
  for (double x : {0.1, 0.5, 1.0, 3.0, 5.0}) {
    SCOPED_TRACE(x);
    // U(1, 1, x) = e^x E1(x), through the integer-b series.
    EXPECT_LT(relerr(kova_sf_hyperg_U(1.0, 1.0, x), std::exp(x) * kova_sf_expint_En(1, x)), 1e-12);
    // U(0, b, x) = 1 and U(a, a + 1, x) = x^-a, U(-2, b, x) a polynomial.
    EXPECT_EQ(kova_sf_hyperg_U(0.0, 2.0, x), 1.0);
    EXPECT_LT(relerr(kova_sf_hyperg_U(-2.0, 0.5, x), x * x - 3.0 * x + 0.75), 1e-12);
  }
  for (double x : {0.3, 2.0, 20.0})
    EXPECT_LT(relerr(kova_sf_hyperg_U(0.7, 1.7, x), std::pow(x, -0.7)), 1e-6) << x;
}

TEST(HypU, UncoveredCaseIsComputed) {
  // b = 0, a < 0 not an integer, |a (a + 1)| > 2x: through U(a, 0, x) = x U(a + 1, 2, x).
  double v = 0.0;
  const std::string out = printed([&] { v = kova_sf_hyperg_U(-3.5, 0.0, 1.0); });
  // mpmath: hyperu(-3.5, 0, 1)
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_LT(relerr(v, 4.3245189315664637), 1e-6) << out;
}

TEST(Hyp2F0, ThroughU) {
  EXPECT_EQ(kova_sf_hyperg_2F0(0.3, 1.7, 0.0), 1.0);
  // 2F0(1, 1; -1/x) x... : 2F0(a, b; x) = (-1/x)^a U(a, 1 + a - b, -1/x).
  // 2F0(1, 1; -1/y) = y e^y E1(y).
  for (double y : {0.5, 2.0, 4.0}) {
    const double want = y * std::exp(y) * kova_sf_expint_En(1, y);
    EXPECT_LT(relerr(kova_sf_hyperg_2F0(1.0, 1.0, -1.0 / y), want), 1e-12) << y;
  }
}

TEST(Hyp2F0, PositiveArgumentGivesNaN) {
  kova_message_on();
  for (double x : {0.5, std::nan("")}) {
    testing::internal::CaptureStderr();
    const double v = kova_sf_hyperg_2F0(1.0, 2.0, x);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(err, "x must be <= 0 in function hyperg_2F0 \n");
  }
  kova_message_off();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(std::isnan(kova_sf_hyperg_2F0(1.0, 2.0, 3.0)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(HypAll, NaNAndExtremeArgumentsEnd) {
  kova_deactivate_mtherr();
  EXPECT_TRUE(std::isnan(kova_sf_hyperg_2F1(std::nan(""), 1.0, 2.0, 0.5)));
  EXPECT_TRUE(std::isnan(kova_sf_hyperg_1F1(1.0, std::nan(""), 0.5)));
  EXPECT_TRUE(std::isnan(kova_sf_hyperg_U(1.0, 2.0, std::nan(""))));
  EXPECT_TRUE(std::isnan(kova_sf_hyperg_0F1(std::nan(""), 0.5)));
  // Large arguments finish (term caps) and give a number or the fallback.
  kova_sf_hyperg_2F1(50.5, 60.25, 0.5, -1.0e6);
  kova_sf_hyperg_2F1(0.5, 0.25, 1.75, 0.999999999);
  kova_sf_hyperg_1F1(300.5, -200.25, -700.0);
  kova_sf_hyperg_U(40.5, 0.25, 1.0e-3);
  kova_sf_hyperg_0F1(1.5e7, -1.0e13);
  EXPECT_EQ(kova_sf_hyperg_0F1(2.5, 1.0e6), MAXNUM);
  kova_activate_mtherr();
}

TEST(Hyp2F0, AsymptoticSeries) {
  // Small |x|: the series reaches the rounding level; references mpmath.
  double err = -1.0;
  EXPECT_LT(relerr(hyp2f0(0.5, 0.25, -0.01, 1, &err), 0.998761505043784148128722006797), 1e-15);
  EXPECT_GT(err, 0.0);
  EXPECT_LT(err, 1e-14);
  // A terminating series is exact.
  EXPECT_EQ(hyp2f0(-2.0, 1.0, 0.5, 1, &err), 1.0 - 1.0 + 0.5);
  // Divergent: the sum up to the smallest term with a converging factor,
  // and an error estimate of the size of that term.
  const double v = hyp2f0(1.0, 1.0, -0.05, 1, &err);
  EXPECT_LT(std::fabs(v - 0.954370909919216831655434318574), 10.0 * err);
  EXPECT_GT(err, 1e-12);
}

TEST(HypAll, OverflowingSeriesEnd) {
  kova_deactivate_mtherr();
  // exp(a x) far beyond the double range: the series stops at the overflow
  // instead of running to its 2|a|-term limit.
  double v = 0.0;
  kova_activate_mtherr();
  const std::string out = printed([&] { v = kova_sf_hyperg_1F1(1.0e15, 2.0, 1.0e-5); });
  EXPECT_TRUE(!std::isfinite(v) || std::fabs(v) >= MAXNUM) << v;
  EXPECT_NE(out.find("hyperg: partial loss of precision error"), std::string::npos);
  kova_deactivate_mtherr();
  kova_sf_hyperg_0F1(-3.0e7 + 0.5, -1.0e9);
  kova_activate_mtherr();
}
