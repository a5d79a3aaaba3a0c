// Fixed-step integrator of a member function of an object: the right-end
// rectangle rule with step `step`, used by the CDS pricers for their legs.
#ifndef QUORVEL_COMMON_MATH_CREDIT_NUM_INT_H
#define QUORVEL_COMMON_MATH_CREDIT_NUM_INT_H

#include <cmath>
#include <limits>

template <class T>
class NumInt {
 public:
  const T *object;
  double step;

  NumInt(const T *obj, double h) : object(obj), step(h) {}

  // Integral of (object->*f) from a to b: the sum of f(a + i step) step over
  // the whole steps i = 1..m inside [a, b], plus f(b) times the part of the
  // interval the whole steps leave over. A step count within 1e-9 of a whole
  // number counts as that number, so 3 / 0.001 gives 3000 steps. Minus the
  // integral from b to a when a > b; 0 when a = b; NaN when a limit is not
  // finite.
  double compute(double (T::*f)(double) const, double a, double b) const {
    if (a == b) return 0.0;
    if (!std::isfinite(a) || !std::isfinite(b) || !(step > 0.0))
      return std::numeric_limits<double>::quiet_NaN();
    if (a > b) return -compute(f, b, a);
    const double steps = (b - a) / step;
    const long m = static_cast<long>(std::floor(steps + 1e-9));
    double sum = 0.0;
    for (long i = 1; i <= m; ++i) {
      double x = a + static_cast<double>(i) * step;
      if (x > b) x = b;
      sum += (object->*f)(x);
    }
    sum *= step;
    const double rest = (b - a) - static_cast<double>(m) * step;
    if (rest > 0.0) sum += (object->*f)(b)*rest;
    return sum;
  }

  // compute(f, a, b) and compute(g, a, b), for a < b, where g(x) = w(x) f(x):
  // f is evaluated once per point. Sums in the same order as compute.
  template <class W>
  void compute_pair(double (T::*f)(double) const, W w, double a, double b, double *If,
                    double *Ig) const {
    *If = *Ig = 0.0;
    if (!(a < b)) {
      if (a > b || !std::isfinite(a)) *If = *Ig = std::numeric_limits<double>::quiet_NaN();
      return;
    }
    if (!std::isfinite(b) || !(step > 0.0)) {
      *If = *Ig = std::numeric_limits<double>::quiet_NaN();
      return;
    }
    const double steps = (b - a) / step;
    const long m = static_cast<long>(std::floor(steps + 1e-9));
    double sf = 0.0, sg = 0.0;
    for (long i = 1; i <= m; ++i) {
      double x = a + static_cast<double>(i) * step;
      if (x > b) x = b;
      const double v = (object->*f)(x);
      sf += v;
      sg += w(x) * v;
    }
    sf *= step;
    sg *= step;
    const double rest = (b - a) - static_cast<double>(m) * step;
    if (rest > 0.0) {
      const double v = (object->*f)(b);
      sf += v * rest;
      sg += w(b) * v * rest;
    }
    *If = sf;
    *Ig = sg;
  }
};

#endif
