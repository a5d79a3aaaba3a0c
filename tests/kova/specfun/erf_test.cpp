// Faddeeva function and the error-function family.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "kova/kova_faddeeva.h"
#include "kova/kova_specfun.h"
#include "tests/kova/specfun/sf_reference.h"

namespace {

using Faddeeva::cmplx;
const double INF = std::numeric_limits<double>::infinity();
// Factor of the large-argument form erfcx(x) = ISPI / x, used below at x = 1e8.
const double ISPI = 0.56418958354775628695;

// Equality is tested first so that matching infinities or two zeros count as no error; the
// quotient would be NaN for them.
double relerr(double got, double want) {
  if (got == want) return 0.0;
  return std::fabs(got - want) / std::fabs(want);
}

// Relative error of a complex value; a reference that under- or overflows a
// double must be matched exactly (0 error then).
double crelerr(cmplx got, cmplx want) {
  if (got == want) return 0.0;
  // Infinity fails any finite bound, so a near miss against a zero or overflowing reference cannot
  // pass.
  if (!std::isfinite(std::abs(want)) || std::abs(want) == 0.0) return INF;
  return std::abs(got - want) / std::abs(want);
}

struct WRef {
  double x, y, re, im;
};

// Skips blank lines and # comments and drops rows without four readable numbers. A file that
// cannot be opened yields an empty vector and no error here.
std::vector<WRef> load_w_reference() {
  std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/tests/kova/specfun/data/faddeeva_w.txt");
  std::vector<WRef> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    WRef r;
    if (ss >> r.x >> r.y >> r.re >> r.im) rows.push_back(r);
  }
  return rows;
}

}  // namespace

TEST(Faddeeva, BothSidesOfEveryRegionBorder) {
  const std::vector<WRef> rows = load_w_reference();
  // Without this check a missing table would let the loop below pass without testing anything.
  ASSERT_GE(rows.size(), 60u);
  for (const WRef &r : rows) {
    const cmplx got = Faddeeva::w(cmplx(r.x, r.y));
    EXPECT_LT(crelerr(got, cmplx(r.re, r.im)), 1e-13) << "z = " << r.x << " + " << r.y << "i";
    const dcomplex k = kova_sf_w(Complex(r.x, r.y));
    // No tolerance here: the wrapper has to return exactly the value of Faddeeva::w.
    EXPECT_EQ(k.r, got.real());
    EXPECT_EQ(k.i, got.imag());
  }
}

TEST(Faddeeva, RealAndImaginaryAxes) {
  EXPECT_EQ(Faddeeva::w(cmplx(0, 0)), cmplx(1, 0));
  for (double x : {-30.0, -3.0, -0.2, 0.01, 1.7, 12.0, 60.0}) {
    const cmplx v = Faddeeva::w(cmplx(x, 0.0));
    // On the real axis w(x) = exp(-x^2) + i w_im(x), and both parts are compared exactly. At x =
    // 60 the real part underflows to 0.
    EXPECT_EQ(v.real(), std::exp(-x * x));
    EXPECT_EQ(v.imag(), Faddeeva::w_im(x));
  }
  for (double y : {-5.0, -0.3, 0.4, 9.0, 1e9}) {
    // On the imaginary axis w(iy) = erfcx(y) and the imaginary part is zero. The sign of that zero
    // must follow the sign of x, hence the pair 0.0 and -0.0.
    const cmplx p = Faddeeva::w(cmplx(0.0, y)), m = Faddeeva::w(cmplx(-0.0, y));
    EXPECT_EQ(p.real(), Faddeeva::erfcx(y));
    EXPECT_FALSE(std::signbit(p.imag()));
    EXPECT_TRUE(std::signbit(m.imag()));
  }
}

TEST(Faddeeva, RealFunctionsAgainstHighPrecision) {
  // Columns of a row: x, erfcx, erf, erfc, erfi, Dawson.
  for (const auto &r : ref_erf_real) {
    const double x = r[0];
    // For x < 0, erfcx = 2 exp(x^2) - ...: the rounding of x^2 costs x^2 ulps.
    EXPECT_LT(relerr(Faddeeva::erfcx(x), r[1]), 2e-15 * std::max(1.0, x < 0 ? x * x : 1.0)) << x;
    EXPECT_LT(relerr(Faddeeva::erf(x), r[2]), 3e-15) << x;
    EXPECT_LT(relerr(Faddeeva::erfc(x), r[3]), 1e-14) << x;
    // erfi grows like exp(x^2), so a reference can be infinite, and a relative error means nothing
    // there.
    if (std::isfinite(r[4])) {
      EXPECT_LT(relerr(Faddeeva::erfi(x), r[4]), 4e-15) << x;
    }
    EXPECT_LT(relerr(Faddeeva::Dawson(x), r[5]), 4e-15) << x;
    EXPECT_EQ(kova_sf_erfcx(x), Faddeeva::erfcx(x));
    EXPECT_EQ(kova_sf_erf(x), Faddeeva::erf(x));
    EXPECT_EQ(kova_sf_erfc(x), Faddeeva::erfc(x));
    EXPECT_EQ(kova_sf_erfi(x), Faddeeva::erfi(x));
    EXPECT_EQ(kova_sf_w_im(x), Faddeeva::w_im(x));
    EXPECT_EQ(kova_sf_dawson(x), 0.886226925452758 * Faddeeva::w_im(x));
    EXPECT_EQ(kova_sf_log_erfc(x), std::log(Faddeeva::erfc(x)));
  }
}

TEST(Faddeeva, ChebyshevIntervalsJoinContinuously) {
  // Interval borders of the erfcx fit (x = 400/k - 4) and of the Im w fit
  // (x = 100/k - 1): the two neighbouring polynomials agree to a few ulps.
  for (int k = 8; k <= 99; k++) {
    // k = 8 gives x = 46 and k = 99 gives about 0.04; k = 100 would be x = 0. Stepping one double
    // to either side puts the two calls in neighbouring intervals.
    const double x = 400.0 / k - 4.0;
    const double lo = Faddeeva::erfcx(std::nextafter(x, 0.0)),
                 hi = Faddeeva::erfcx(std::nextafter(x, 100.0));
    EXPECT_LT(relerr(lo, hi), 2e-15) << k;
  }
  for (int k = 3; k <= 97; k++) {
    const double x = 100.0 / k - 1.0;
    const double lo = Faddeeva::w_im(std::nextafter(x, 0.0)),
                 hi = Faddeeva::w_im(std::nextafter(x, 100.0));
    EXPECT_LT(relerr(lo, hi), 1e-14) << k;
  }
  EXPECT_EQ(Faddeeva::erfcx(0.0), 1.0);
  EXPECT_EQ(Faddeeva::w_im(0.0), 0.0);
}

TEST(Faddeeva, SaturationAndSpecialValues) {
  EXPECT_EQ(Faddeeva::erf(27.5), 1.0);
  EXPECT_EQ(Faddeeva::erf(-27.5), -1.0);
  EXPECT_EQ(Faddeeva::erfc(30.0), 0.0);
  EXPECT_EQ(Faddeeva::erfc(-30.0), 2.0);
  // erfcx(-27) is close to 2 exp(729), while the double range ends near exp(709.8).
  EXPECT_EQ(Faddeeva::erfcx(-27.0), INF);
  EXPECT_LT(relerr(Faddeeva::erfcx(1e8), ISPI / 1e8), 1e-16);
  EXPECT_EQ(Faddeeva::erfi(27.0), INF);
  EXPECT_EQ(Faddeeva::erfi(-27.0), -INF);
  EXPECT_TRUE(std::signbit(Faddeeva::erf(-0.0)));
  // erf(iy) = i erfi(y), so the overflow lands in the imaginary part. With erfc = 1 - erf its sign
  // turns and the real part stays 1.
  EXPECT_EQ(Faddeeva::erf(cmplx(0, 27)).imag(), INF);
  EXPECT_EQ(Faddeeva::erfc(cmplx(0, 27)).imag(), -INF);
  EXPECT_EQ(Faddeeva::erfc(cmplx(0, 27)).real(), 1.0);
  // Signs of zero imaginary parts on the real axis.
  const cmplx ep = Faddeeva::erf(cmplx(0.7, 0.0)), em = Faddeeva::erf(cmplx(0.7, -0.0));
  EXPECT_EQ(ep.real(), Faddeeva::erf(0.7));
  EXPECT_FALSE(std::signbit(ep.imag()));
  EXPECT_TRUE(std::signbit(em.imag()));
  // Because erfc = 1 - erf, the zero has the opposite sign to the one erf returns.
  EXPECT_TRUE(std::signbit(Faddeeva::erfc(cmplx(0.7, 0.0)).imag()));
  EXPECT_FALSE(std::signbit(Faddeeva::erfc(cmplx(0.7, -0.0)).imag()));
  // NaN propagation.
  const double nan = std::nan("");
  const cmplx a = Faddeeva::w(cmplx(nan, 0.0)), b = Faddeeva::w(cmplx(0.0, nan));
  EXPECT_TRUE(std::isnan(a.real()) && std::isnan(a.imag()));
  EXPECT_TRUE(std::isnan(b.real()));
  // With x = 0 the imaginary part is zero whatever y is, so the NaN must not reach it.
  EXPECT_EQ(b.imag(), 0.0);
  EXPECT_TRUE(std::isnan(Faddeeva::w(cmplx(nan, 1.0)).real()));
  EXPECT_TRUE(std::isnan(Faddeeva::w(cmplx(1.0, nan)).imag()));
  EXPECT_TRUE(std::isnan(Faddeeva::w(cmplx(20.0, nan)).real()));
  EXPECT_TRUE(std::isnan(Faddeeva::erf(cmplx(nan, 0.5)).real()));
  EXPECT_TRUE(std::isnan(Faddeeva::Dawson(cmplx(0.5, nan)).imag()));
  EXPECT_TRUE(std::isnan(Faddeeva::erf(nan)));
  EXPECT_TRUE(std::isnan(Faddeeva::erfcx(nan)));
  EXPECT_TRUE(std::isnan(Faddeeva::w_im(nan)));
  // Infinite imaginary part in the one-term continued fraction.
  EXPECT_EQ(Faddeeva::w(cmplx(1.0, INF)), cmplx(0.0, 0.0));
  EXPECT_TRUE(std::isnan(Faddeeva::w(cmplx(1.0, -INF)).real()));
  // erf(0) = 0 has the logarithm -inf, while erf(-1) is negative and gives NaN.
  EXPECT_EQ(kova_sf_log_erf(0.0), -INF);
  EXPECT_TRUE(std::isnan(kova_sf_log_erf(-1.0)));
}

TEST(Faddeeva, ComplexMembersAgainstHighPrecision) {
  // Columns of a row: z, erf, erfc, erfi and Dawson, as pairs of real and imaginary part.
  for (const auto &r : ref_erf_complex) {
    const cmplx z(r[0], r[1]);
    EXPECT_LT(crelerr(Faddeeva::erf(z), cmplx(r[2], r[3])), 1e-13) << z;
    EXPECT_LT(crelerr(Faddeeva::erfc(z), cmplx(r[4], r[5])), 1e-13) << z;
    if (std::isfinite(r[6]) && std::isfinite(r[7])) {  // erfi overflows far out
      EXPECT_LT(crelerr(Faddeeva::erfi(z), cmplx(r[6], r[7])), 1e-13) << z;
    }
    EXPECT_LT(crelerr(Faddeeva::Dawson(z), cmplx(r[8], r[9])), 1e-13) << z;
    const dcomplex kz = Complex(r[0], r[1]);
    const dcomplex e = kova_sf_complex_erf(kz), ec = kova_sf_complex_erfc(kz),
                   ei = kova_sf_complex_erfi(kz), d = kova_sf_complex_dawson(kz),
                   ex = kova_sf_complex_erfcx(kz);
    EXPECT_EQ(cmplx(e.r, e.i), Faddeeva::erf(z));
    EXPECT_EQ(cmplx(ec.r, ec.i), Faddeeva::erfc(z));
    EXPECT_EQ(cmplx(ei.r, ei.i), Faddeeva::erfi(z));
    EXPECT_EQ(cmplx(d.r, d.i), Faddeeva::Dawson(z));
    EXPECT_EQ(cmplx(ex.r, ex.i), Faddeeva::erfcx(z));
    // erf + erfc = 1 and erfcx = exp(z^2) erfc on moderate arguments.
    if (std::abs(z) < 5) {
      // Off the real axis erf and erfc can both be large and cancel in the sum, so the bound grows
      // with |erf|.
      EXPECT_LT(std::abs(Faddeeva::erf(z) + Faddeeva::erfc(z) - 1.0),
                1e-14 * (1 + std::abs(Faddeeva::erf(z))))
          << z;
      EXPECT_LT(crelerr(Faddeeva::erfcx(z), std::exp(z * z) * Faddeeva::erfc(z)), 1e-13) << z;
    }
  }
  // The series branches near the axes against the general formula nearby.
  const cmplx zt(0.004, 0.006);
  // The first omitted term is 4/15 |z|^4 relative to z. Here |z|^2 = 5.2e-5, which makes it about
  // 7e-10, just inside the bound.
  EXPECT_LT(crelerr(Faddeeva::Dawson(zt), zt * (1.0 - 2.0 / 3.0 * zt * zt)), 1e-9);
  // Dawson far out on the real axis: no overflow.
  const cmplx dfar = Faddeeva::Dawson(cmplx(1e9, 1e-3));
  // Far out Dawson(x) is close to 1 / (2x), here 0.5e-9, so the bound amounts to 2e-11 in relative
  // terms.
  EXPECT_LT(std::fabs(dfar.real() - 0.5e-9), 1e-20);
}

TEST(Faddeeva, RelativeToleranceSelectsTheSeries) {
  const cmplx zs[] = {cmplx(0.3, 0.8), cmplx(2e-4, 1.2), cmplx(4.0, -0.5), cmplx(15.0, 1e-11)};
  for (const cmplx &z : zs) {
    // Zero asks for full precision. The machine epsilon, a smaller value and a negative one must
    // all give the same bits.
    const cmplx w0 = Faddeeva::w(z, 0.0);
    EXPECT_EQ(Faddeeva::w(z, 2.220446049250313e-16), w0);
    EXPECT_EQ(Faddeeva::w(z, 1e-20), w0);
    EXPECT_EQ(Faddeeva::w(z, -1.0), w0);
    // A tolerance of 1.0 is treated like 0.1, so a loose request cannot degrade the result
    // further.
    EXPECT_EQ(Faddeeva::w(z, 1.0), Faddeeva::w(z, 0.1));
    // A requested tolerance is met.
    EXPECT_LT(crelerr(Faddeeva::w(z, 1e-6), w0), 1e-6) << z;
    EXPECT_LT(crelerr(Faddeeva::w(z, 1e-12), w0), 1e-12) << z;
  }
}
