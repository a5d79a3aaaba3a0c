// Gamma and log-gamma of a complex argument: Stirling's series after shifting
// the real part up to 7, reflection for a negative real part.
#include <cmath>

#include "kova/kova_specfun.h"

namespace {

const double STIRLING_A[10] = {0.08333333333333333,    -0.002777777777777778, 0.0007936507936507937,
                               -0.0005952380952380952, 0.0008417508417508418, -0.001917526917526918,
                               0.00641025641025641,    -0.02955065359477124,  0.1796443723688307,
                               -1.3924322169059};
constexpr double HALF_LOG_2PI = 0.9189385332046727;
constexpr double PI = 3.141592653589793;
constexpr double POLE = 1.0e300;

// kind 1: Gamma(x + iy); kind 0: ln Gamma(x + iy).
void sp_cgamma(int kind, double x, double y, double *gr, double *gi) {
  // Poles: a non-positive integer on the real axis. The integer test is made
  // on the value itself (any double beyond 2^52 is an integer).
  if (y == 0.0 && x <= 0.0 && x == std::trunc(x)) {
    *gr = POLE;
    *gi = 0.0;
    return;
  }
  const double x1 = x;
  if (x < 0.0) {
    x = -x;
    y = -y;
  }
  int n = 0;
  double x0 = x;
  if (x < 7.0) {
    n = static_cast<int>(7.0 - x);
    x0 = x + n;
  }
  const double z1 = std::sqrt(x0 * x0 + y * y);
  const double th = std::atan(y / x0);
  double re = (x0 - 0.5) * std::log(z1) - th * y - x0 + HALF_LOG_2PI;
  double im = th * (x0 - 0.5) + y * std::log(z1) - y;
  for (int k = 1; k <= 10; k++) {
    const double t = std::pow(z1, static_cast<double>(1 - 2 * k));
    re += STIRLING_A[k - 1] * t * std::cos((2.0 * k - 1.0) * th);
    im -= STIRLING_A[k - 1] * t * std::sin((2.0 * k - 1.0) * th);
  }
  if (x <= 7.0) {
    double gr1 = 0.0, gi1 = 0.0;
    for (int j = 0; j < n; j++) {
      gr1 += 0.5 * std::log((x + j) * (x + j) + y * y);
      gi1 += std::atan(y / (x + j));
    }
    re -= gr1;
    im -= gi1;
  }
  if (x1 < 0.0) {
    const double r1 = std::sqrt(x * x + y * y);
    const double th1 = std::atan(y / x);
    const double sr = -std::sin(PI * x) * std::cosh(PI * y);
    const double si = -std::cos(PI * x) * std::sinh(PI * y);
    const double r2 = std::sqrt(sr * sr + si * si);
    double th2 = std::atan(si / sr);
    if (sr < 0.0) th2 += PI;
    re = std::log(PI / (r1 * r2)) - re;
    im = -th1 - th2 - im;
  }
  if (kind == 1) {
    const double g = std::exp(re);
    *gr = g * std::cos(im);
    *gi = g * std::sin(im);
  } else {
    *gr = re;
    *gi = im;
  }
}

}  // namespace

dcomplex Ctgamma(dcomplex z) {
  double gr, gi;
  sp_cgamma(1, z.r, z.i, &gr, &gi);
  return Complex(gr, gi);
}

dcomplex Clgamma(dcomplex z) {
  double gr, gi;
  sp_cgamma(0, z.r, z.i, &gr, &gi);
  return Complex(gr, gi);
}
