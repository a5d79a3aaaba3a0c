/*
 * Searches for a zero of a supplied function by three iterations, and recovers a function of time
 * from its Laplace transform by a weighted sum. The Newton and secant loops share one shape:
 * compute a point, evaluate f there, reject values that are not usable, test for acceptance, then
 * shift the saved values. Bisection instead keeps a bracket and the value at its left end.
 * Outcomes go through set_status, which lets callers pass no status address.
 */
#include "common/math/kou_laplace/kou_roots.h"

#include <cfloat>
#include <cmath>

#include "common/error_msg.h"

namespace {

constexpr int NEWTON_MAX_STEPS = 500;
constexpr int SECANT_MAX_STEPS = 1000;
constexpr int BISECTION_MAX_STEPS = 1000;

void set_status(int *status, int value) {
  if (status) *status = value;
}

// True when x_new and x differ by no more than a few units of the last place:
// the iteration has nowhere left to go.
bool stalled(long double x_new, long double x) {
  // The tolerance is relative: near 1 it is 4 * LDBL_EPSILON, and it shrinks with the iterates for
  // a root near 0. Two zeros count as stalled.
  const long double scale = std::fmax(std::fabs(x), std::fabs(x_new));
  return std::fabs(x_new - x) <= 4.0L * LDBL_EPSILON * scale;
}

// Compares signs rather than multiplying, since a product of tiny values could underflow to 0.
// Zero or NaN gives false.
bool opposite_signs(long double u, long double v) { return (u < 0 && v > 0) || (u > 0 && v < 0); }

}  // namespace

// With this default newton divides by zero at its first step and reports a failure, even if f(x0)
// is 0.
long double function::Df(const long double &) const { return 0.0L; }

std::vector<long double> newton::racine(int *status) const {
  long double x = x0;
  long double fx = F->f(x);
  long double x_new = x;
  for (int step = 0; step < NEWTON_MAX_STEPS; ++step) {
    x_new = x - fx / F->Df(x);
    const long double f_new = F->f(x_new);
    if (!std::isfinite(x_new) || std::isnan(f_new)) {
      set_status(status, COMPUTATION_FAILED);
      return {x_new};
    }
    if (std::fabs(f_new) <= eps || stalled(x_new, x)) {
      set_status(status, QUORVEL_OK);
      return {x_new};
    }
    x = x_new;
    fx = f_new;
  }
  set_status(status, COMPUTATION_FAILED);
  return {x_new};
}

std::vector<long double> secante::racine(int *status) const {
  long double x_prev = a, x = b;
  long double f_prev = F->f(x_prev), fx = F->f(x);
  long double x_new = x;
  for (int step = 0; step < SECANT_MAX_STEPS; ++step) {
    // Equal function values make the divisor 0, so x_new is infinite or NaN and the check below
    // ends the search.
    x_new = x - fx * (x - x_prev) / (fx - f_prev);
    const long double f_new = F->f(x_new);
    if (!std::isfinite(x_new) || std::isnan(f_new)) {
      set_status(status, COMPUTATION_FAILED);
      return {x_new};
    }
    if (std::fabs(f_new) <= eps || stalled(x_new, x)) {
      set_status(status, QUORVEL_OK);
      return {x_new};
    }
    x_prev = x;
    f_prev = fx;
    x = x_new;
    fx = f_new;
  }
  set_status(status, COMPUTATION_FAILED);
  return {x_new};
}

std::vector<long double> dichotomie::racine(int *status) const {
  long double lo = a, hi = b;
  long double fa = F->f(lo);
  const long double fb = F->f(hi);
  long double m = (lo + hi) / 2;
  long double fm = F->f(m);
  // Success is assumed here for the early returns; the failing exits overwrite it.
  set_status(status, QUORVEL_OK);
  if (std::fabs(fa) <= eps) return {lo};
  if (std::fabs(fb) <= eps) return {hi};
  if (std::fabs(fm) <= eps) return {m};
  const bool bracketed = opposite_signs(fa, fb);
  for (int step = 0; step < BISECTION_MAX_STEPS; ++step) {
    if (std::isnan(fm) || std::isnan(fa)) break;
    if (opposite_signs(fa, fm)) {
      hi = m;
    } else {
      lo = m;
      // Only the left value is carried along. For x * x - 2 on [1, 2], the midpoint 1.5 moves hi,
      // then 1.25 moves lo and fa becomes -0.4375.
      fa = fm;
    }
    const long double m_new = (lo + hi) / 2;
    if (m_new == m || m_new == lo || m_new == hi) {
      // The bracket is down to neighbouring numbers.
      if (!bracketed) set_status(status, COMPUTATION_FAILED);
      return {m_new};
    }
    m = m_new;
    fm = F->f(m);
    if (std::fabs(fm) <= eps) return {m};
  }
  set_status(status, COMPUTATION_FAILED);
  return {m};
}

long double inverselaplace::InvLF(const long double &t, int *status) const {
  // Published ten-term Gaver-Stehfest weights, rounded as published.
  static const double V[10] = {0.0833333333, -32.08333333, 1279.000076, -15623.66689,
                               84244.16946,  -236957.5129, 375911.6923, -340071.6923,
                               164062.5128,  -32812.50256};
  const long double ln2 = std::log(2.0L);
  if (!(t > 0) || !std::isfinite(t)) {
    set_status(status, COMPUTATION_FAILED);
    return NAN;
  }
  long double sum = 0.0L;
  // For t = 2 the transform is sampled from about 0.347 to 3.466. The large weights of alternating
  // sign cancel, so errors in F are strongly magnified.
  for (int k = 1; k <= 10; ++k) sum += V[k - 1] * F->f(k * ln2 / t);
  const long double value = sum * ln2 / t;
  set_status(status, std::isfinite(value) ? QUORVEL_OK : COMPUTATION_FAILED);
  return value;
}
