// Incomplete gamma, exponential integral, normal quantile, elementary kernels,
// rounding and inverse hyperbolic functions, machine constants.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "kova/kova_amos.h"
#include "kova/kova_normal.h"
#include "kova/kova_specfun.h"
#include "tests/kova/specfun/sf_reference.h"

namespace {

// Checks scalar special functions and helper routines against reference tables, the standard
// library and identities with known answers, and pins what they do at poles, range limits and bad
// arguments. relerr measures accuracy, while printed captures what a call writes to stdout, so a
// returned value and its diagnostic text are tested together. The tests share no mutable
// variables, but the last one reuses its own from call to call, so its statements rely on their
// order.
const double INF = std::numeric_limits<double>::infinity();
const double MAXNUM = 1.7976931348623157e308;

// The equality shortcut is needed where want is 0 or infinite, as the quotient would then be NaN.
// A nonzero got against want = 0 gives infinity and a NaN stays NaN, so either one fails an
// EXPECT_LT.
double relerr(double got, double want) {
  if (got == want) return 0.0;
  return std::fabs(got - want) / std::fabs(want);
}

// Expectations placed inside f still count towards the running test. GoogleTest allows one stdout
// capture at a time, so f must not call printed itself.
template <class F>
std::string printed(F f) {
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(IncompleteGamma, AgainstHighPrecision) {
  // A row holds a, x, P, Q and the unnormalised upper function Gamma(a, x), in that order.
  for (const auto &r : ref_igam) {
    const double a = r[0], x = r[1];
    const double P = kova_sf_gamma_inc_P(a, x), Q = kova_sf_gamma_inc_Q(a, x);
    // The complement is formed by subtraction on one side of the switch
    // (absolute accuracy there), and the prefactor exp(a ln x - x - lnGamma(a))
    // carries the rounding of terms of size a.
    const double tol = 2e-14 * std::max(1.0, a / 10);
    // The floor of 0.05 makes the check relative for larger values and absolute below it: with a
    // up to 10, a P of 1e-8 is checked to 2e-14 * 0.05 = 1e-15.
    EXPECT_NEAR(P, r[2], tol * std::max(r[2], 0.05)) << a << " " << x;
    EXPECT_NEAR(Q, r[3], tol * std::max(r[3], 0.05)) << a << " " << x;
    // At x = a both sides are computed directly (series for P, fraction for Q).
    EXPECT_NEAR(P + Q, 1.0, x == a ? 5e-15 : 3e-16) << a << " " << x;
    EXPECT_LT(relerr(kova_sf_gamma_inc(a, x), r[4]), 1e-12) << a << " " << x;
  }
  // For a < 0 the recurrence subtracts nearly equal terms (Gamma(0.999, 3)
  // against 3^-0.001 e^-3, say): a few 1e-11 is what it can give.
  for (const auto &r : ref_gamma_inc_neg)
    EXPECT_LT(relerr(kova_sf_gamma_inc(r[0], r[1]), r[2]), 1e-10) << r[0] << " " << r[1];
  for (double x : {0.01, 0.9, 1.0, 1.5, 7.0, 40.0})
    EXPECT_LT(relerr(kova_sf_gamma_inc_P(1.0, x), -std::expm1(-x)), 2e-15) << x;
}

TEST(IncompleteGamma, EdgesAndInverse) {
  EXPECT_EQ(printed([] {
              EXPECT_EQ(kova_sf_gamma_inc_Q(2.0, 0.0), 1.0);
              EXPECT_EQ(kova_sf_gamma_inc_P(2.0, 0.0), 0.0);
              EXPECT_EQ(kova_sf_gamma_inc_Q(0.0, 2.0), 1.0);
              EXPECT_EQ(kova_sf_gamma_inc_P(0.0, 2.0), 0.0);
            }),
            "");
  EXPECT_EQ(kova_sf_gamma_inc(2.5, 0.0), kova_sf_gamma(2.5));
  EXPECT_EQ(kova_sf_gamma_inc(0.0, 1.3), kova_sf_expint_En(1, 1.3));
  // Non-finite arguments end without looping.
  EXPECT_EQ(kova_sf_gamma_inc_P(3.0, INF), 1.0);
  EXPECT_EQ(kova_sf_gamma_inc_Q(3.0, INF), 0.0);
  EXPECT_TRUE(std::isnan(kova_sf_gamma_inc_Q(std::nan(""), 1.0)));
  EXPECT_TRUE(std::isnan(kova_sf_expint_En(2, std::nan(""))));
  // A very negative a is refused instead of a million-level recursion.
  EXPECT_EQ(printed([] { EXPECT_TRUE(std::isnan(kova_sf_gamma_inc(-1e9, 2.0))); }),
            "igam: total loss of precision error\n");
  EXPECT_TRUE(std::isfinite(kova_sf_gamma_inc(-150.5, 1.0)));
  // Inverse of Q.
  for (double a : {0.3, 1.0, 3.0, 25.0, 400.0})
    for (double y : {1e-10, 0.01, 0.5, 0.93}) {
      // igami solves Q(a, x) = y for x. The bound is relative, so y = 1e-10 must come back to
      // within 1e-22.
      const double x = igami(a, y);
      EXPECT_LT(relerr(kova_sf_gamma_inc_Q(a, x), y), 1e-12) << a << " " << y;
    }
  EXPECT_LT(std::fabs(kova_sf_gamma_inc_Q(3.0, igami(3.0, 0.5)) - 0.5), 1e-14);
  EXPECT_EQ(igami(2.0, 0.0), MAXNUM);
  EXPECT_EQ(igami(2.0, 1.0), 0.0);
  EXPECT_EQ(printed([] { EXPECT_TRUE(std::isnan(igami(0.0, 0.5))); }), "igami: domain error\n");
}

TEST(ExponentialIntegral, ValuesAndEdges) {
  for (const auto &r : ref_expn)
    EXPECT_LT(relerr(kova_sf_expint_En(static_cast<int>(r[0]), r[1]), r[2]), 2e-14)
        << r[0] << " " << r[1];
  // E1 diverges at 0. This call and the next, with a negative order, both return MAXNUM, so only
  // the printed text tells the two errors apart.
  EXPECT_EQ(printed([] { EXPECT_EQ(kova_sf_expint_En(1, 0.0), MAXNUM); }),
            "expn: singularity error\n");
  EXPECT_EQ(printed([] { EXPECT_EQ(kova_sf_expint_En(-1, 1.0), MAXNUM); }), "expn: domain error\n");
  EXPECT_EQ(kova_sf_expint_En(2, 0.0), 1.0);
  EXPECT_EQ(kova_sf_expint_En(0, 2.0), std::exp(-2.0) / 2.0);
  EXPECT_EQ(kova_sf_expint_En(3, 800.0), 0.0);
}

TEST(Ndtri, QuantileAndDomain) {
  EXPECT_EQ(ndtri(0.5), 0.0);
  EXPECT_NEAR(ndtri(0.975), 1.959963984540054, 1e-15);
  for (const auto &r : ref_quantile) {
    if (r[0] >= 1.0) continue;
    EXPECT_LT(relerr(ndtri(r[0]), r[1]), 2e-15) << r[0];
  }
  EXPECT_EQ(printed([] { EXPECT_EQ(ndtri(0.0), -MAXNUM); }), "ndtri: domain error\n");
  EXPECT_EQ(printed([] { EXPECT_EQ(ndtri(1.0), MAXNUM); }), "ndtri: domain error\n");
}

TEST(ElementaryKernels, RoundingAndSmallArguments) {
  // Ties go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Since -0.0 == 0.0, the -0.5 row
  // accepts either zero.
  const double cases[][2] = {{2.5, 2},     {3.5, 4}, {-2.5, -2}, {-2.6, -3}, {2.4999, 2},
                             {-0.5, -0.0}, {0.5, 0}, {1.5, 2},   {7.0, 7},   {-3.5, -4}};
  for (const auto &c : cases) EXPECT_EQ(kova_round(c[0]), c[1]) << c[0];
  EXPECT_EQ(kova_iround(2.5), 2);
  EXPECT_EQ(kova_iround(3.5), 4);
  EXPECT_EQ(kova_iround(-2.5), -2);
  EXPECT_EQ(kova_iround(2.4999), 2);
  // Doubles near 1e12 are about 1e-4 apart, so the half is held exactly and this is a true tie,
  // which goes to the even 10^12.
  EXPECT_EQ(kova_lround(1e12 + 0.5), 1000000000000L);
  EXPECT_EQ(kova_log1p(1e-20), 1e-20);
  EXPECT_EQ(kova_expm1(1e-20), 1e-20);
  EXPECT_EQ(kova_expm1(-INF), -1.0);
  EXPECT_EQ(kova_expm1(INF), INF);
  EXPECT_LT(relerr(kova_cosm1(1e-10), -5e-21), 2e-16);
  for (double x = -0.9; x < 3.0; x += 0.0137) {
    EXPECT_LT(relerr(kova_log1p(x), std::log1p(x)), 4e-16) << x;
    EXPECT_LT(relerr(kova_expm1(x), std::expm1(x)), 4e-16) << x;
    // The reference cos(x) - 1 itself cancels near 0, so an absolute error of 2e-16 is allowed;
    // the loop below covers small x in relative terms.
    EXPECT_NEAR(kova_cosm1(x), std::cos(x) - 1.0, 2e-16 + 4e-16 * std::fabs(std::cos(x) - 1.0))
        << x;
  }
  // cos x - 1 without cancellation near 0: -2 sin^2(x/2).
  for (double x : {1e-6, 3e-4, 0.01, 0.5, -0.7})
    EXPECT_LT(relerr(kova_cosm1(x), -2 * std::sin(x / 2) * std::sin(x / 2)), 4e-16) << x;
}

TEST(ElementaryKernels, ForwardersAndInverseHyperbolics) {
  EXPECT_EQ(kova_fact(0), 1.0);
  EXPECT_EQ(kova_fact(5), 120.0);
  EXPECT_EQ(kova_fact(170), kova_sf_fact(170));
  EXPECT_EQ(kova_tgamma(5.0), 24.0);
  EXPECT_EQ(kova_lgamma(1.0), 0.0);
  EXPECT_EQ(kova_acosh(1.0), 0.0);
  EXPECT_TRUE(std::isnan(kova_acosh(0.5)));
  // For large x, acosh(x) equals ln(2x) up to about 1 / (4x^2) = 2.5e-21, so ln x + ln 2 is
  // expected to the last bit.
  EXPECT_EQ(kova_acosh(1e10), std::log(1e10) + 0.6931471805599453);
  EXPECT_LT(relerr(kova_acosh(1 + 1e-10), std::acosh(1 + 1e-10)), 1e-15);
  EXPECT_EQ(kova_asinh(-3.0), -kova_asinh(3.0));
  EXPECT_EQ(kova_asinh(1e-9), 1e-9);
  EXPECT_TRUE(std::signbit(kova_asinh(-0.0)));
  EXPECT_EQ(kova_asinh(1e10), std::log(1e10) + 0.6931471805599453);
  EXPECT_EQ(kova_atanh(1.0), INF);
  EXPECT_EQ(kova_atanh(-1.0), -INF);
  EXPECT_TRUE(std::isnan(kova_atanh(1.5)));
  EXPECT_EQ(kova_atanh(1e-17), 1e-17);
  EXPECT_LT(relerr(kova_atanh(0.5), 0.5 * std::log(3.0)), 2e-16);
  for (double x = 1e-6; x < 1e6; x *= 1.7) {
    EXPECT_LT(relerr(kova_asinh(x), std::asinh(x)), 5e-16) << x;
    EXPECT_LT(relerr(kova_acosh(1 + x), std::acosh(1 + x)), 5e-16) << x;
    if (x < 1) {
      EXPECT_LT(relerr(kova_atanh(x), std::atanh(x)), 5e-16) << x;
    }
  }
}

TEST(MachineConstants, ValuesAndWrongIndices) {
  // Indices 1 to 5 give the smallest normal, the largest double, 2^-53, 2^-52 and log10(2); 0 and
  // 6 lie just outside and return 0 with a message.
  EXPECT_EQ(kova_d1mach(1), std::ldexp(1.0, -1022));
  EXPECT_EQ(kova_d1mach(2), 1.7976931348623157e308);
  EXPECT_EQ(kova_d1mach(3), std::ldexp(1.0, -53));
  EXPECT_EQ(kova_d1mach(4), std::ldexp(1.0, -52));
  EXPECT_NEAR(kova_d1mach(5), 0.30102999566398114, 1e-16);
  EXPECT_EQ(printed([] { EXPECT_EQ(kova_d1mach(0), 0.0); }), "d1mach called with wrong argument\n");
  EXPECT_EQ(printed([] { EXPECT_EQ(kova_d1mach(6), 0.0); }), "d1mach called with wrong argument\n");
  // The second pass requires a repeated call to return the same value, whatever state the first
  // one left behind.
  for (int k = 0; k < 2; k++) {
    EXPECT_EQ(amos_i1mach(9), 2147483647);
    EXPECT_EQ(kova_ipmpar(3), 2147483647);
  }
  EXPECT_EQ(amos_i1mach(14), 53);
  EXPECT_EQ(amos_i1mach(15), -1021);
  EXPECT_EQ(amos_i1mach(16), 1024);
  EXPECT_EQ(kova_ipmpar(4), 2);
  EXPECT_EQ(kova_ipmpar(9), -1021);
  EXPECT_EQ(kova_ipmpar(10), 1024);
  EXPECT_EQ(printed([] { EXPECT_EQ(amos_i1mach(1), 0); }), "1imach called with wrong argument\n");
  EXPECT_EQ(printed([] { EXPECT_EQ(kova_ipmpar(1), 0); }), "ipmpar called with wrong argument\n");
  EXPECT_EQ(printed([] { EXPECT_EQ(amos_xerror("zbesi"), 0); }), "Error in amos zbesi\n");
  EXPECT_EQ(amos_fdump(), 0);
}

TEST(AmosHelpers, ComplexHelpersUnderflowTestsAndLogGamma) {
  double ar = -4, ai = 0, br, bi;
  amos_azsqrt(&ar, &ai, &br, &bi);
  EXPECT_EQ(br, 0.0);
  EXPECT_EQ(bi, 2.0);
  ar = 0, ai = -2;
  amos_azsqrt(&ar, &ai, &br, &bi);
  EXPECT_NEAR(br, 1.0, 1e-15);
  EXPECT_NEAR(bi, -1.0, 1e-15);
  ar = -3, ai = 4;
  amos_azsqrt(&ar, &ai, &br, &bi);
  EXPECT_NEAR(br, 1.0, 1e-15);
  EXPECT_NEAR(bi, 2.0, 1e-15);
  int flag;
  ar = -1, ai = 0;
  amos_azlog(&ar, &ai, &br, &bi, &flag);
  EXPECT_EQ(br, 0.0);
  EXPECT_EQ(bi, M_PI);
  ar = 0, ai = -1;
  amos_azlog(&ar, &ai, &br, &bi, &flag);
  EXPECT_EQ(br, 0.0);
  EXPECT_EQ(bi, -M_PI / 2);
  // The logarithm of 0 has no value: the flag is raised and the 7 still in br shows that it was
  // not overwritten.
  ar = 0, ai = 0, br = 7, bi = 7;
  amos_azlog(&ar, &ai, &br, &bi, &flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(br, 7.0);
  ar = 3e300, ai = 4e300;
  EXPECT_NEAR(amos_azabs(&ar, &ai), 5e300, 1e286);
  double cr, ci, dr = 1, di = 2;
  ar = 3, ai = -1;
  amos_zmlt(&ar, &ai, &dr, &di, &cr, &ci);
  EXPECT_EQ(cr, 5.0);
  EXPECT_EQ(ci, 5.0);
  // The output overlaps the numerator, so both of its parts must be read before either is written:
  // (5 + 5i) / (1 + 2i) = 3 - i.
  amos_zdiv(&cr, &ci, &dr, &di, &cr, &ci);  // in place: back to a
  EXPECT_NEAR(cr, 3.0, 1e-15);
  EXPECT_NEAR(ci, -1.0, 1e-15);
  ar = 1, ai = M_PI;
  amos_azexp(&ar, &ai, &br, &bi);
  EXPECT_NEAR(br, -M_E, 1e-15);

  double ascle = 1e-289, tol = std::ldexp(1.0, -52), yr = 1e-300, yi = 1e-290;
  int nz = -1;
  // Both parts lie below ascle, and the larger, 1e-290, is under the smaller divided by tol,
  // 1e-300 * 2^52 = 4.5e-285, so the pair counts as underflowed. Starting nz at -1 proves that the
  // call sets it.
  amos_zuchk(&yr, &yi, &nz, &ascle, &tol);
  EXPECT_EQ(nz, 1);
  // The larger part now exceeds 4.5e-285, so the tiny one is negligible beside it and the pair is
  // kept.
  yi = 1e-270;
  amos_zuchk(&yr, &yi, &nz, &ascle, &tol);
  EXPECT_EQ(nz, 0);
  yr = yi = 1e-280;
  amos_zuchk(&yr, &yi, &nz, &ascle, &tol);
  EXPECT_EQ(nz, 0);

  // Continuation sum: a K part that underflows is dropped, the I part kept.
  double zr = 400, zi = 0, s1r = 1e-10, s1i = 0, s2r = 1e-5, s2i = 0, alim = 664.87164553371;
  int iuf = 3;
  // s1 is due a factor exp(-2 zr). Its logarithm would be -800 + ln(1e-10) = -823, below -alim, so
  // s1 becomes 0 and iuf does not advance.
  amos_zs1s2(&zr, &zi, &s1r, &s1i, &s2r, &s2i, &nz, &ascle, &alim, &iuf);
  EXPECT_EQ(nz, 0);
  EXPECT_EQ(s1r, 0.0);
  EXPECT_EQ(s2r, 1e-5);
  EXPECT_EQ(iuf, 3);
  zr = 1.0, s1r = 2.0, s2r = 0.0;
  // Here the factor is only exp(-2), so s1 is scaled and kept, and iuf counts it by going from 3
  // to 4.
  amos_zs1s2(&zr, &zi, &s1r, &s1i, &s2r, &s2i, &nz, &ascle, &alim, &iuf);
  EXPECT_NEAR(s1r, 2.0 * std::exp(-2.0), 1e-15);
  EXPECT_EQ(iuf, 4);
  zr = 400, s1r = 1e-10, s2r = 1e-300;
  // With s1 dropped again and s2 = 1e-300 below ascle, nothing usable remains: s2 is cleared, nz
  // is set and iuf falls back from 4 to 0.
  amos_zs1s2(&zr, &zi, &s1r, &s1i, &s2r, &s2i, &nz, &ascle, &alim, &iuf);
  EXPECT_EQ(nz, 1);
  EXPECT_EQ(iuf, 0);
  EXPECT_EQ(s2r, 0.0);

  double z = 1.0;
  EXPECT_EQ(amos_dgamln(&z, &flag), 0.0);
  z = 2.0;
  EXPECT_EQ(amos_dgamln(&z, &flag), 0.0);
  z = 100.0;
  EXPECT_NEAR(amos_dgamln(&z, &flag), 359.1342053695754, 1e-12);
  for (double v : {0.5, 3.25, 6.99, 7.0, 101.0, 250.5, 1e5}) {
    z = v;
    EXPECT_LT(std::fabs(amos_dgamln(&z, &flag) - std::lgamma(v)),
              1e-14 * std::max(1.0, std::lgamma(v)))
        << v;
    EXPECT_EQ(flag, 0);
  }
  // The loop above left flag at 0, so the 1 must come from this call. The returned 0 alone would
  // look like the valid result for z = 1.
  z = -1.0;
  EXPECT_EQ(amos_dgamln(&z, &flag), 0.0);
  EXPECT_EQ(flag, 1);
}
