// Error reporting, polynomial evaluators, gamma family and complex gamma.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kova/kova_specfun.h"
#include "tests/kova/specfun/sf_reference.h"

namespace {

double relerr(double got, double want) {
  if (got == want) return 0.0;
  return std::fabs(got - want) / std::fabs(want);
}

const double INF = std::numeric_limits<double>::infinity();
const double MAXNUM = 1.7976931348623157e308;
const double EULER = 0.57721566490153286;

// Runs f with stdout captured and returns what it printed.
template <class F>
std::string printed(F f) {
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(Mtherr, MessagesCodesAndSwitch) {
  EXPECT_EQ(printed([] { EXPECT_EQ(mtherr("Gamma", 3), 0); }), "Gamma: overflow error\n");
  const char *texts[] = {"unknown",
                         "domain",
                         "singularity",
                         "overflow",
                         "underflow",
                         "total loss of precision",
                         "partial loss of precision",
                         "too many iterations"};
  for (int c = 1; c <= 7; c++)
    EXPECT_EQ(printed([c] { mtherr("f", c); }), std::string("f: ") + texts[c] + " error\n");
  for (int c : {0, 8, 34, -1})
    EXPECT_EQ(printed([c] { mtherr("polini", c); }), "polini: unknown error\n");
  kova_deactivate_mtherr();
  kova_deactivate_mtherr();
  EXPECT_EQ(printed([] {
              mtherr("x", 1);
              kova_sf_gamma(0.0);
            }),
            "");
  kova_activate_mtherr();
  kova_activate_mtherr();
  EXPECT_EQ(printed([] { mtherr("x", 1); }), "x: domain error\n");
}

// Reports that mean the returned value is not the function's are counted
// while the messages are on; an underflow or a partial loss is not, and a
// caller that silences the messages handles the failures itself.
TEST(Mtherr, CountsFailedEvaluations) {
  struct Case {
    int code;
    bool counted;
  } cases[] = {{KOVA_SF_DOMAIN, true},     {KOVA_SF_SING, true},  {KOVA_SF_OVERFLOW, true},
               {KOVA_SF_UNDERFLOW, false}, {KOVA_SF_TLOSS, true}, {KOVA_SF_PLOSS, false},
               {KOVA_SF_TOOMANY, true},    {34, true}};
  for (const Case &c : cases) {
    const unsigned long before = kova_sf_failures_reported();
    printed([&] { mtherr("f", c.code); });
    EXPECT_EQ(kova_sf_failures_reported() - before, c.counted ? 1u : 0u) << c.code;
  }
  unsigned long before = kova_sf_failures_reported();
  EXPECT_EQ(printed([] { kova_sf_report_inaccurate("chgu"); }),
            "No accurate results obtained in chgu\n");
  EXPECT_EQ(kova_sf_failures_reported() - before, 1u);
  kova_deactivate_mtherr();
  before = kova_sf_failures_reported();
  EXPECT_EQ(printed([] {
              mtherr("x", KOVA_SF_OVERFLOW);
              kova_sf_report_inaccurate("chgu");
            }),
            "");
  EXPECT_EQ(kova_sf_failures_reported(), before);
  kova_activate_mtherr();
}

TEST(Polevl, HornerAndChebyshev) {
  const double c[] = {1.0, 0.0, -1.0};
  EXPECT_EQ(polevl(2.0, c, 2), 3.0);
  const double d[] = {0.0, -1.0};
  EXPECT_EQ(p1evl(2.0, d, 2), 3.0);
  // Chebyshev series c0/2 + c1 T1(t) + c2 T2(t) with t = x/2 (the recurrence
  // multiplies by x = 2t), coefficients highest order first: {c2, c1, c0}.
  const double ch[] = {0.25, -0.5, 3.0};
  const double x = 0.3, t = x / 2;
  EXPECT_NEAR(chbevl(x, ch, 3), 1.5 - 0.5 * t + 0.25 * (2 * t * t - 1), 1e-15);
}

TEST(Gamma, AgainstHighPrecision) {
  for (const auto &r : ref_gamma) EXPECT_LT(relerr(kova_sf_gamma(r[0]), r[1]), 3e-15) << r[0];
  for (const auto &r : ref_lgamma) {
    const double v = kova_sf_log_gamma(r[0]);
    // Absolute near the zeros of ln|Gamma|, relative elsewhere.
    EXPECT_LT(std::fabs(v - r[1]), 3e-15 * std::max(1.0, std::fabs(r[1]))) << r[0];
  }
  for (const auto &r : ref_psi)
    EXPECT_LT(std::fabs(kova_sf_psi(r[0]) - r[1]), 4e-15 * std::max(1.0, std::fabs(r[1]))) << r[0];
  // On the logarithmic route ln Gamma(a+b) and ln Gamma(b) cancel: the error
  // is about 1e-16 * ln Gamma(a+b) (6e-13 for a + b = 1000).
  for (const auto &r : ref_beta)
    EXPECT_LT(relerr(beta(r[0], r[1]), r[2]),
              1e-15 * std::max(20.0, std::fabs(std::lgamma(r[0] + r[1])) * 2))
        << r[0] << " " << r[1];
}

TEST(Gamma, IdentitiesAndPublishedValues) {
  EXPECT_EQ(kova_sf_gamma(5.0), 24.0);
  EXPECT_LT(relerr(kova_sf_gamma(-0.5), -2.0 * std::sqrt(M_PI)), 1e-15);
  EXPECT_EQ(kova_sf_psi(1.0), -EULER);
  EXPECT_EQ(kova_sf_log_gamma(1.0), 0.0);
  EXPECT_EQ(kova_sf_log_gamma(2.0), 0.0);
  // Gamma(x+1) = x Gamma(x) and the reflection Gamma(x)Gamma(1-x) = pi/sin(pi x).
  for (double x = -20.3; x < 40.0; x += 0.77) {
    EXPECT_LT(relerr(kova_sf_gamma(x + 1), x * kova_sf_gamma(x)), 6e-15) << x;
    // sin(pi x) from the exact fractional part, so that the reference itself is accurate.
    const double fr = x - std::round(x);
    const double sinpx = (std::fmod(std::round(x), 2.0) == 0.0 ? 1 : -1) * std::sin(M_PI * fr);
    EXPECT_LT(relerr(kova_sf_gamma(x) * kova_sf_gamma(1 - x), M_PI / sinpx), 4e-14) << x;
    EXPECT_NEAR(kova_sf_log_gamma(x), std::log(std::fabs(kova_sf_gamma(x))),
                1e-13 * std::max(1.0, std::fabs(kova_sf_log_gamma(x))))
        << x;
    // psi(x+1) = psi(x) + 1/x.
    EXPECT_NEAR(kova_sf_psi(x + 1), kova_sf_psi(x) + 1 / x,
                2e-14 * (1 + std::fabs(kova_sf_psi(x + 1))))
        << x;
  }
  double v;
  int s;
  EXPECT_EQ(kova_sf_log_gamma_sgn(-2.5, &v, &s), 0);
  EXPECT_EQ(s, -1);
  EXPECT_EQ(kova_sf_gamma_sgn(-40.5, &v, &s), 0);
  EXPECT_EQ(s, -1);
  EXPECT_LT(v, 0.0);
  EXPECT_GT(v, -1e-40);
  EXPECT_EQ(kova_sf_gamma_sgn(-41.5, &v, &s), 0);
  EXPECT_EQ(s, 1);
  // psi at a half-integer below zero skips the tangent (it is 0 there).
  EXPECT_LT(relerr(kova_sf_psi(-0.5), 0.03648997397857652), 1e-14);
}

TEST(Gamma, PolesAndOverflowAreReported) {
  double v;
  int s;
  EXPECT_EQ(printed([&] { EXPECT_EQ(kova_sf_gamma_sgn(0.0, &v, &s), 1); }),
            "Gamma: overflow error\n");
  EXPECT_EQ(v, MAXNUM);
  EXPECT_EQ(printed([&] { EXPECT_EQ(kova_sf_gamma(-3.0), MAXNUM); }), "Gamma: overflow error\n");
  EXPECT_EQ(printed([&] { EXPECT_EQ(kova_sf_gamma(-50.0), MAXNUM); }), "Gamma: overflow error\n");
  // Beyond the double range Gamma overflows: +inf, status 1, reported.
  EXPECT_EQ(printed([&] { EXPECT_EQ(kova_sf_gamma_sgn(171.7, &v, &s), 1); }),
            "Gamma: overflow error\n");
  EXPECT_EQ(v, INF);
  EXPECT_EQ(kova_sf_gamma_sgn(171.6, &v, &s), 0);
  EXPECT_LT(v, INF);
  EXPECT_EQ(printed([&] { EXPECT_TRUE(std::isnan(kova_sf_gamma(std::nan("")))); }), "");
  EXPECT_EQ(kova_sf_gamma_sgn(INF, &v, &s), 1);
  EXPECT_EQ(v, INF);
  EXPECT_EQ(printed([&] { EXPECT_EQ(kova_sf_log_gamma_sgn(-2.0, &v, &s), 1); }),
            "lgam: singularity error\n");
  EXPECT_EQ(v, INF);
  EXPECT_EQ(printed([&] { EXPECT_EQ(kova_sf_log_gamma(-100.0), INF); }),
            "lgam: singularity error\n");
  EXPECT_EQ(kova_sf_log_gamma(3e305), INF);
  EXPECT_EQ(printed([&] { EXPECT_EQ(kova_sf_psi(0.0), MAXNUM); }), "psi: singularity error\n");
  EXPECT_EQ(printed([&] { EXPECT_EQ(beta(-1.0, 2.0), MAXNUM); }), "beta: overflow error\n");
  EXPECT_EQ(printed([&] { EXPECT_LT(relerr(beta(400.0, 1e-300), 1e300), 2e-13); }), "");
  EXPECT_EQ(printed([&] { EXPECT_EQ(beta(1e-310, 40.0), MAXNUM); }), "beta: overflow error\n");
}

TEST(Gamma, LogBeta) {
  double v = 0;
  int s = 0;
  EXPECT_EQ(kova_sf_lbeta(0.5, 0.5, &v, &s), 0);
  EXPECT_LT(relerr(v, std::log(M_PI)), 1e-15);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(kova_sf_lbeta(-0.5, 2.25, &v, &s), 0);
  EXPECT_EQ(s, -1);
  for (const auto &r : ref_beta)
    EXPECT_NEAR(lbeta(r[0], r[1]), std::log(std::fabs(r[2])),
                2e-13 * std::max(1.0, std::fabs(std::log(std::fabs(r[2])))))
        << r[0] << " " << r[1];
  // A pole is ln B = +inf with a failure status, not a silent 0.
  EXPECT_EQ(printed([&] { EXPECT_EQ(kova_sf_lbeta(0.0, 1.0, &v, &s), 1); }),
            "lbeta: overflow error\n");
  EXPECT_EQ(v, INF);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(printed([&] { EXPECT_EQ(lbeta(0.0, 1.0), INF); }), "lbeta: overflow error\n");
}

TEST(Gamma, FactorialAndBinomial) {
  EXPECT_EQ(kova_sf_fact(-5), 1.0);
  EXPECT_EQ(kova_sf_fact(0), 1.0);
  EXPECT_EQ(kova_sf_fact(5), 120.0);
  EXPECT_EQ(kova_sf_fact(20), 2432902008176640000.0);
  EXPECT_LT(relerr(kova_sf_fact(169), 4.2690680090047052e304), 1e-14);
  // 170! = 7.257e306 is a finite double; overflow starts at 171.
  EXPECT_LT(relerr(kova_sf_fact(170), 7.257415615307994e306), 1e-14);
  EXPECT_EQ(kova_sf_fact(171), INF);
  EXPECT_EQ(kova_sf_choose(5, 2), 10.0);
  EXPECT_EQ(kova_sf_choose(5, 6), 0.0);
  EXPECT_EQ(kova_sf_choose(5, -1), 0.0);
  EXPECT_EQ(kova_sf_choose(64, 0), 1.0);
  // Exact values (correctly rounded once where they exceed 2^53).
  EXPECT_EQ(kova_sf_choose(63, 31), 916312070471295267.0);
  EXPECT_EQ(kova_sf_choose(62, 31), 465428353255261088.0);
  EXPECT_EQ(kova_sf_choose(126, 63), 6.034934435761406e+36);
  // Pascal's rule and symmetry, exactly, while the values are below 2^53.
  for (int n = 2; n <= 55; n++)
    for (int k = 1; k < n; k++) {
      EXPECT_EQ(kova_sf_choose(n, k), kova_sf_choose(n, n - k));
      EXPECT_EQ(kova_sf_choose(n, k), kova_sf_choose(n - 1, k - 1) + kova_sf_choose(n - 1, k))
          << n << " " << k;
    }
  EXPECT_LT(relerr(kova_sf_choose(100, 50), 1.0089134454556419e29), 1e-12);
}

TEST(ComplexGamma, AgainstHighPrecision) {
  for (const auto &r : ref_cgamma) {
    const dcomplex z = Complex(r[0], r[1]);
    const dcomplex g = Ctgamma(z), lg = Clgamma(z);
    const double ag = std::hypot(r[2], r[3]);
    EXPECT_LT(std::hypot(g.r - r[2], g.i - r[3]), 1e-13 * ag) << r[0] << " " << r[1];
    // ln Gamma: the imaginary part is a phase, compared modulo 2 pi.
    EXPECT_NEAR(lg.r, r[4], 1e-13 * std::max(1.0, std::fabs(r[4]))) << r[0] << " " << r[1];
    const double dphi = std::remainder(lg.i - r[5], 2 * M_PI);
    EXPECT_NEAR(dphi, 0.0, 1e-13 * std::max(1.0, std::fabs(r[5]))) << r[0] << " " << r[1];
  }
}

TEST(ComplexGamma, PolesConjugationAndRealAxis) {
  for (double x : {0.0, -3.0}) {
    const dcomplex g = Ctgamma(Complex(x, 0.0));
    EXPECT_EQ(g.r, 1e300);
    EXPECT_EQ(g.i, 0.0);
  }
  EXPECT_EQ(Clgamma(Complex(-3.0, 0.0)).r, 1e300);
  EXPECT_LT(relerr(Ctgamma(Complex(5, 0)).r, 24.0), 1e-14);
  EXPECT_LT(relerr(Ctgamma(Complex(-0.5, 0)).r, -2 * std::sqrt(M_PI)), 1e-14);
  EXPECT_NEAR(Clgamma(Complex(1, 0)).r, 0.0, 1e-15);
  EXPECT_NEAR(Clgamma(Complex(2, 0)).r, 0.0, 1e-15);
  EXPECT_NEAR(Clgamma(Complex(1, 1)).r, -0.6509231993018563, 1e-14);
  EXPECT_NEAR(Clgamma(Complex(1, 1)).i, -0.3016403204675331, 1e-14);
  for (double x : {-3.3, 0.2, 6.5, 7.0, 9.1})
    for (double y : {0.4, 2.0}) {
      const dcomplex a = Ctgamma(Complex(x, y)), b = Ctgamma(Complex(x, -y));
      EXPECT_NEAR(a.r, b.r, 1e-14 * std::hypot(a.r, a.i));
      EXPECT_NEAR(a.i, -b.i, 1e-14 * std::hypot(a.r, a.i));
      // Real axis: agrees with the real gamma function.
      EXPECT_LT(relerr(Ctgamma(Complex(x, 0)).r, kova_sf_gamma(x)), 1e-13) << x;
    }
}
