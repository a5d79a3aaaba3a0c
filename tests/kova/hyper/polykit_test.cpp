// Truncated power series and polynomial roots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "kova/kova_polykit.h"
#include "kova/kova_specfun.h"

namespace {

template <class F>
std::string printed(F f) {
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Each test sets the maximum degree it needs.
class PolyKit : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(polini(16), 0); }
  std::vector<double> P(std::initializer_list<double> c) {
    std::vector<double> v(c);
    v.resize(std::max<size_t>(v.size(), 17), 0.0);
    return v;
  }
};

double fact(int n) { return n <= 1 ? 1.0 : n * fact(n - 1); }

}  // namespace

TEST_F(PolyKit, ProductsTruncateAtMaxDegree) {
  ASSERT_EQ(polini(4), 0);
  auto a = P({1, 1}), c = P({});
  polmul(a.data(), 1, a.data(), 1, c.data());
  EXPECT_EQ(c[0], 1.0);
  EXPECT_EQ(c[1], 2.0);
  EXPECT_EQ(c[2], 1.0);
  // (1 + x + x^2 + x^3)^2 keeps degrees 0..4; the output may be an input.
  auto b = P({1, 1, 1, 1});
  c.assign(17, -7.0);
  polmul(b.data(), 3, b.data(), 3, b.data());
  const double want[] = {1, 2, 3, 4, 3};
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(b[i], want[i]) << i;
  auto s = P({}), d = P({});
  auto u = P({1, 2}), v = P({3, 4, 5});
  poladd(u.data(), 1, v.data(), 2, s.data());
  polsub(u.data(), 1, v.data(), 2, d.data());
  EXPECT_EQ(s[0], 4.0);
  EXPECT_EQ(s[1], 6.0);
  EXPECT_EQ(s[2], 5.0);
  EXPECT_EQ(d[0], 2.0);
  EXPECT_EQ(d[1], 2.0);
  EXPECT_EQ(d[2], 5.0);
  polsub(v.data(), 2, u.data(), 1, d.data());  // u - v: -v beyond u's degree
  EXPECT_EQ(d[2], -5.0);
  EXPECT_DOUBLE_EQ(poleva(v.data(), 2, 2.0), 3.0 + 8.0 + 20.0);
}

TEST_F(PolyKit, DivisionIsTheSeriesInverse) {
  ASSERT_EQ(polini(4), 0);
  auto one = P({1}), den = P({1, -1}), q = P({});
  EXPECT_EQ(poldiv(den.data(), 1, one.data(), 0, q.data()), 0);
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(q[i], 1.0) << i;
  // x^2 / x = x; 1 / x has a pole at 0 (result 1, to be divided by x once).
  auto x = P({0, 1}), x2 = P({0, 0, 1});
  EXPECT_EQ(poldiv(x.data(), 1, x2.data(), 2, q.data()), 0);
  EXPECT_EQ(q[0], 0.0);
  EXPECT_EQ(q[1], 1.0);
  EXPECT_EQ(q[2], 0.0);
  EXPECT_EQ(poldiv(x.data(), 1, one.data(), 0, q.data()), 1);
  EXPECT_EQ(q[0], 1.0);
  // An all-zero divisor is reported and leaves the output alone.
  auto zero = P({0, 0}), keep = P({5, 5, 5, 5, 5});
  int r = -1;
  const std::string out = printed([&] { r = poldiv(zero.data(), 1, one.data(), 0, keep.data()); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(out, "poldiv: singularity error\n");
  EXPECT_EQ(keep[0], 5.0);
}

TEST_F(PolyKit, SeriesIdentities) {
  const int n = 16;
  // exp(x) * exp(-x) = 1 with exp built from its Taylor coefficients.
  auto e = P({}), em = P({}), prod = P({});
  for (int k = 0; k <= n; ++k) {
    e[k] = 1.0 / fact(k);
    em[k] = ((k & 1) ? -1.0 : 1.0) / fact(k);
  }
  polmul(e.data(), n, em.data(), n, prod.data());
  EXPECT_NEAR(prod[0], 1.0, 1e-15);
  for (int k = 1; k <= n; ++k) EXPECT_NEAR(prod[k], 0.0, 1e-15) << k;
  // Series inverse: a * (1/a) = 1.
  auto a = P({2.0, -0.5, 0.25, 3.0}), inv = P({}), one = P({1});
  ASSERT_EQ(poldiv(a.data(), 3, one.data(), 0, inv.data()), 0);
  polmul(a.data(), 3, inv.data(), n, prod.data());
  EXPECT_NEAR(prod[0], 1.0, 1e-14);
  for (int k = 1; k <= n; ++k) EXPECT_NEAR(prod[k], 0.0, 1e-10) << k;
  // Composition: b(x) = x^2 at a(x) = 1 + x; exp(x) at sin(x) matches the
  // Taylor series of exp(sin x) (1, 1, 1/2, 0, -1/8, -1/15, ...).
  auto b = P({0, 0, 1}), ap = P({1, 1}), c = P({});
  polsbt(ap.data(), 1, b.data(), 2, c.data());
  EXPECT_EQ(c[0], 1.0);
  EXPECT_EQ(c[1], 2.0);
  EXPECT_EQ(c[2], 1.0);
  auto sx = P({}), es = P({}), xs = P({0, 1});
  polsin(xs.data(), sx.data(), n);
  polsbt(sx.data(), n, e.data(), n, es.data());
  const double want[] = {1, 1, 0.5, 0, -1.0 / 8, -1.0 / 15, -1.0 / 240, 1.0 / 90};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(es[k], want[k], 1e-15) << k;
  // sin^2 + cos^2 = 1 for a series with a constant term.
  auto arg = P({0.7, 0.3, -0.2}), s = P({}), co = P({}), s2 = P({}), c2 = P({}), sum = P({});
  polsin(arg.data(), s.data(), 12);
  polcos(arg.data(), co.data(), 12);
  polmul(s.data(), 12, s.data(), 12, s2.data());
  polmul(co.data(), 12, co.data(), 12, c2.data());
  poladd(s2.data(), 12, c2.data(), 12, sum.data());
  EXPECT_NEAR(sum[0], 1.0, 1e-15);
  for (int k = 1; k <= 12; ++k) EXPECT_NEAR(sum[k], 0.0, 1e-13) << k;
}

TEST_F(PolyKit, SeriesFunctions) {
  auto x = P({0, 1}), y = P({});
  polsin(x.data(), y.data(), 16);
  for (int k = 0; k <= 16; ++k) EXPECT_NEAR(y[k], psin[k], 1e-17) << k;
  for (int k = 0; k <= 16; k += 2) EXPECT_EQ(psin[k], 0.0);
  EXPECT_DOUBLE_EQ(psin[7], -1.0 / 5040.0);
  EXPECT_DOUBLE_EQ(pcos[8], 1.0 / 40320.0);
  EXPECT_DOUBLE_EQ(patan[15], -1.0 / 15.0);
  EXPECT_DOUBLE_EQ(pasin[5], 3.0 / 40.0);
  EXPECT_DOUBLE_EQ(psqrt[3], 1.0 / 16.0);
  // nn = 17 is refused with the report and leaves the output untouched.
  auto keep = P({9, 9});
  const std::string out = printed([&] { polsin(x.data(), keep.data(), 17); });
  EXPECT_EQ(out, "polatn: overflow error\n");
  EXPECT_EQ(keep[0], 9.0);
  // sqrt((1 + x)^2) = 1 + x; sqrt(4 x^2 (1 + x)) = 2x (1 + x/2 - x^2/8 ...).
  auto sq = P({1, 2, 1}), r = P({});
  polsqt(sq.data(), r.data(), 10);
  EXPECT_NEAR(r[0], 1.0, 1e-15);
  EXPECT_NEAR(r[1], 1.0, 1e-15);
  for (int k = 2; k <= 10; ++k) EXPECT_NEAR(r[k], 0.0, 1e-14) << k;
  auto sq2 = P({0, 0, 4, 4}), r2 = P({});
  polsqt(sq2.data(), r2.data(), 8);
  EXPECT_NEAR(r2[0], 0.0, 1e-15);
  EXPECT_NEAR(r2[1], 2.0, 1e-15);
  EXPECT_NEAR(r2[2], 1.0, 1e-15);
  EXPECT_NEAR(r2[3], -0.25, 1e-15);
  auto odd = P({0, 3, 1}), r3 = P({7});
  EXPECT_EQ(printed([&] { polsqt(odd.data(), r3.data(), 4); }), "error, sqrt of odd polynomial\n");
  EXPECT_EQ(r3[0], 7.0);
  // arctan(x / 1) = patan; arctan((1 + x) / 1) = pi/4 + x/2 - x^2/4 + x^3/12 ...
  auto num = P({0, 1}), den = P({1}), at = P({});
  polatn(num.data(), den.data(), at.data(), 16);
  for (int k = 0; k <= 16; ++k) EXPECT_NEAR(at[k], patan[k], 1e-15) << k;
  auto num2 = P({1, 1});
  polatn(num2.data(), den.data(), at.data(), 6);
  const double want[] = {M_PI / 4, 0.5, -0.25, 1.0 / 12, 0.0, -1.0 / 40};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(at[k], want[k], 1e-15) << k;
}

TEST_F(PolyKit, PrintAndBadDegrees) {
  auto a = P({1.5, -2.0});
  EXPECT_EQ(printed([&] { polprt(a.data(), 1, 6); }), "  1.500000e+00  -2.000000e+00 \n");
  EXPECT_EQ(printed([&] { polprt(a.data(), -1, 6); }), "\n");
  // Eight coefficients of width 15 wrap after the fifth.
  auto b = P({1, 2, 3, 4, 5, 6, 7, 8});
  const std::string out = printed([&] { polprt(b.data(), 7, 6); });
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
  // Digits out of 0..91 are clamped, not written past a buffer.
  EXPECT_FALSE(printed([&] { polprt(a.data(), 0, 500); }).empty());
  EXPECT_FALSE(printed([&] { polprt(a.data(), 0, -3); }).empty());
  // A negative degree is refused; the kit then does nothing.
  std::string msg = printed([] { EXPECT_EQ(polini(-1), 1); });
  EXPECT_EQ(msg, "polini: unknown error\n");
  auto c = P({4});
  polmul(a.data(), 1, a.data(), 1, c.data());
  EXPECT_EQ(c[0], 4.0);
}

namespace {

// Roots compared as a multiset: each expected root is matched to the nearest
// unused computed one.
void expect_roots(const std::vector<std::complex<double>> &want, const dcomplex *got, double tol) {
  std::vector<bool> used(want.size(), false);
  for (const auto &w : want) {
    size_t best = 0;
    double bd = 1e300;
    for (size_t j = 0; j < want.size(); ++j) {
      if (used[j]) continue;
      const double d = std::abs(std::complex<double>(got[j].r, got[j].i) - w);
      if (d < bd) {
        bd = d;
        best = j;
      }
    }
    used[best] = true;
    EXPECT_LT(bd, tol) << "root " << w;
  }
}

}  // namespace

TEST(PolyRoots, KnownPolynomials) {
  double cof[40];
  dcomplex root[40];
  // x^2 + 1: +-i.
  double p1[] = {1, 0, 1};
  ASSERT_EQ(polrt(p1, cof, 2, root), 0);
  expect_roots({{0, 1}, {0, -1}}, root, 1e-12);
  EXPECT_EQ(root[0].r, root[1].r);
  EXPECT_EQ(root[0].i, -root[1].i);
  // (x - 1)(x - 2)(x - 3) = x^3 - 6x^2 + 11x - 6.
  double p2[] = {-6, 11, -6, 1};
  ASSERT_EQ(polrt(p2, cof, 3, root), 0);
  expect_roots({{1, 0}, {2, 0}, {3, 0}}, root, 1e-10);
  // x (x^2 - 2x + 5) (x + 0.5): roots 0, 1 +- 2i, -0.5.
  double p3[] = {0, 2.5, 4.0, -1.5, 1.0};
  ASSERT_EQ(polrt(p3, cof, 4, root), 0);
  expect_roots({{0, 0}, {1, 2}, {1, -2}, {-0.5, 0}}, root, 1e-10);
  // Double root: (x - 2)^2 (x + 1) = x^3 - 3x^2 + 4; Newton converges
  // linearly there, so the double root is good to about sqrt of the tolerance.
  double p4[] = {4, 0, -3, 1};
  ASSERT_EQ(polrt(p4, cof, 3, root), 0);
  expect_roots({{2, 0}, {2, 0}, {-1, 0}}, root, 1e-5);
  // Degree 6: the sixth roots of unity times 2 (x^6 - 64).
  double p5[] = {-64, 0, 0, 0, 0, 0, 1};
  ASSERT_EQ(polrt(p5, cof, 6, root), 0);
  std::vector<std::complex<double>> six;
  for (int k = 0; k < 6; ++k) six.push_back(std::polar(2.0, k * M_PI / 3.0));
  expect_roots(six, root, 1e-9);
}

TEST(PolyRoots, StatusCodes) {
  double cof[40];
  dcomplex root[40];
  double p[40] = {1, 0, 1};
  EXPECT_EQ(polrt(p, cof, 0, root), 1);
  EXPECT_EQ(polrt(p, cof, -3, root), 1);
  EXPECT_EQ(polrt(p, cof, 37, root), 2);
  double q[] = {1, 2, 0};
  EXPECT_EQ(polrt(q, cof, 2, root), 4);
}
