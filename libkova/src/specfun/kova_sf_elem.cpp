// Rounding, ln(1+x), e^x - 1, cos x - 1, logarithms of erf and erfc, inverse
// hyperbolic functions and short-name forwarders of the gamma family.
#include <cmath>
#include <limits>

#include "kova/kova_object.h"
#include "kova/kova_specfun.h"

namespace {

// Coefficients run from the highest power down, as polevl and p1evl read them. LQ goes to p1evl,
// which supplies a leading 1, so six entries describe a degree 6 denominator.
const double LP[7] = {4.52700008624452e-05, 0.49854102823193375, 6.578732594206104,
                      29.911919328553072,   60.94966798098779,   57.11296359058554,
                      20.039553499201283};
const double LQ[6] = {15.062909083469192, 83.04756596796722,  221.76239823732857,
                      309.09872225312057, 216.42788614495947, 60.11866049760384};
const double EP[3] = {0.00012617719307481058, 0.030299440770744195, 1.0};
const double EQ[4] = {3.0019850513866446e-06, 0.002524483403496841, 0.22726554820815503, 2.0};
const double coscof[7] = {4.737750796424621e-14,  -1.147028484342536e-11, 2.087675428708152e-09,
                          -2.755731921499979e-07, 2.480158730157055e-05,  -0.0013888888888888872,
                          0.041666666666666664};
constexpr double SQRTH = 0.7071067811865476;
constexpr double SQRT2 = 1.4142135623730951;
constexpr double PIO4 = 0.7853981633974483;
// Beyond 2^26 the terms dropped from ln(2x) in acosh and asinh are below double rounding.
constexpr double TWO26 = 67108864.0;
constexpr double TWOM26 = 1.4901161193847656e-08;
constexpr double TWOM52 = 2.220446049250313e-16;
constexpr double LN2 = 0.6931471805599453;

}  // namespace

// Rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
double kova_round(double x) {
  double y = std::floor(x);
  const double r = x - y;
  if (r > 0.5) return y + 1.0;
  if (r == 0.5) {
    if (y - 2.0 * std::floor(0.5 * y) == 1.0) y += 1.0;
  }
  return y;
}

// Near 0 the sum 1 + x loses low digits of x, so the rational form works from x itself; z only
// selects the branch.
double kova_log1p(double x) {
  const double z = 1.0 + x;
  if (z < SQRTH || z > SQRT2) return std::log(z);
  const double z2 = x * x;
  return x + (-0.5 * z2 + x * (z2 * polevl(x, LP, 6) / p1evl(x, LQ, 6)));
}

double kova_expm1(double x) {
  if (std::isnan(x)) return x;
  if (x == std::numeric_limits<double>::infinity()) return x;
  if (x < -0.5 || x > 0.5) return std::exp(x) - 1.0;
  const double xx = x * x;
  // With r = x P(x^2), the result is 2r / (Q(x^2) - r). For small x this is about 2x / (2 - x), or
  // x + x^2/2, with no cancelling subtraction of 1.
  double r = x * polevl(xx, EP, 2);
  r = r / (polevl(xx, EQ, 3) - r);
  return r + r;
}

double kova_cosm1(double x) {
  // Nearer 0 the subtraction would cancel: at x = 1e-9 cos x rounds to 1, while the series gives
  // -5e-19.
  if (x < -PIO4 || x > PIO4) return std::cos(x) - 1.0;
  const double xx = x * x;
  return -0.5 * xx + xx * xx * polevl(xx, coscof, 6);
}

double kova_sf_log_erf(double x) { return std::log(kova_sf_erf(x)); }
double kova_sf_log_erfc(double x) { return std::log(kova_sf_erfc(x)); }

int kova_iround(double x) { return static_cast<int>(kova_round(x)); }
long kova_lround(double x) { return static_cast<long>(kova_round(x)); }
double kova_fact(int n) { return kova_sf_fact(n); }
double kova_lgamma(double x) { return kova_sf_log_gamma(x); }
double kova_tgamma(double x) { return kova_sf_gamma(x); }

double kova_acosh(double x) {
  if (x == 1.0) return 0.0;
  if (x > TWO26) return std::log(x) + LN2;
  if (x > 1.0) {
    const double r = std::sqrt(x - 1.0);
    // The argument equals x - 1 + sqrt(x^2 - 1), factored to stay accurate near 1. For x = 1.25 it
    // is (1.5 + 0.5) * 0.5 = 1, giving ln 2.
    return kova_log1p((std::sqrt(x + 1.0) + r) * r);
  }
  return kova_nan();
}

double kova_asinh(double x) {
  const double s = x < 0.0 ? -1.0 : 1.0;
  const double a = std::fabs(x);
  if (a > TWO26) return s * (std::log(a) + LN2);
  // The argument is a + sqrt(a^2 + 1) - 1 rewritten without the subtraction; a = 0.75 gives 0.75 +
  // 0.25 = 1, so ln 2.
  if (a > TWOM26) return s * kova_log1p(a + a / (std::sqrt(1.0 / (a * a) + 1.0) + 1.0 / a));
  return x;
}

double kova_atanh(double x) {
  const double s = x < 0.0 ? -1.0 : 1.0;
  const double a = std::fabs(x);
  if (a > 1.0) return kova_nan();
  if (a == 1.0) return s * std::numeric_limits<double>::infinity();
  // Uses ln((1 + a) / (1 - a)) / 2; a = 0.5 gives ln(3) / 2.
  if (a >= TWOM52) return s * 0.5 * kova_log1p(2.0 * a / (1.0 - a));
  return x;
}
