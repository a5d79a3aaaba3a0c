// Not-a-knot cubic spline: slopes from a tridiagonal system, evaluation by a
// hunt from the previous interval followed by bisection.
#include "common/math/functions/cubic_spline.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Interval found by the previous evaluation.
int last_interval = 0;

}  // namespace

// Solves for the slope at each knot, then turns each pair of neighbouring slopes into the
// quadratic and cubic coefficients of the interval between them. Spacings are divided by without a
// check, so repeated knots must be excluded by the caller, and c needs n rows of three entries.
int spline(const double *x, const double *y, int n, double **c) {
  if (n < 2) return SPLINE_TOO_FEW_KNOTS;
  if (n == 2) {
    const double s = (y[1] - y[0]) / (x[1] - x[0]);
    c[0][0] = s;
    c[0][1] = c[0][2] = 0.0;
    c[1][0] = s;
    c[1][1] = c[1][2] = 0.0;
    return SPLINE_OK;
  }
  if (n == 3) {
    const double s0 = (y[1] - y[0]) / (x[1] - x[0]);
    const double s1 = (y[2] - y[1]) / (x[2] - x[1]);
    // q is the second divided difference, the parabola's constant quadratic coefficient. For x =
    // 0, 1, 3 and y = 0, 1, 9 the chord slopes are 1 and 4, q = 1, and the knot slopes come out as
    // 0, 2 and 6, those of x^2.
    const double q = (s1 - s0) / (x[2] - x[0]);
    c[0][0] = s0 + (x[0] - x[1]) * q;
    c[0][1] = q;
    c[0][2] = 0.0;
    c[1][0] = s1 + (x[1] - x[2]) * q;
    c[1][1] = q;
    c[1][2] = 0.0;
    c[2][0] = s1 + (x[2] - x[1]) * q;
    c[2][1] = c[2][2] = 0.0;
    return SPLINE_OK;
  }
  std::vector<double> h(n - 1), s(n - 1);
  for (int i = 0; i < n - 1; ++i) {
    h[i] = x[i + 1] - x[i];
    s[i] = (y[i + 1] - y[i]) / h[i];
  }
  // Tridiagonal system lo[i] b[i-1] + di[i] b[i] + up[i] b[i+1] = rhs[i].
  std::vector<double> lo(n, 0.0), di(n), up(n, 0.0), rhs(n);
  // Not-a-knot at x[1]: the third derivative is continuous there.
  di[0] = h[1];
  // b[2] has been eliminated with the help of row 1, which keeps the matrix tridiagonal. With unit
  // spacing the row reads b[0] + 2 b[1] = (5 s[0] + s[1])/2; for y = x^3 on 0, 1, 2 both sides are
  // 6.
  up[0] = h[0] + h[1];
  rhs[0] = ((h[0] + 2.0 * (h[0] + h[1])) * h[1] * s[0] + h[0] * h[0] * s[1]) / (h[0] + h[1]);
  // Interior rows express continuity of the second derivative at x[i]; each neighbour's slope is
  // weighted by the spacing on the opposite side.
  for (int i = 1; i < n - 1; ++i) {
    lo[i] = h[i];
    di[i] = 2.0 * (h[i - 1] + h[i]);
    up[i] = h[i - 1];
    rhs[i] = 3.0 * (h[i] * s[i - 1] + h[i - 1] * s[i]);
  }
  // Not-a-knot at x[n-2].
  const double ha = h[n - 2], hb = h[n - 3];
  // Mirror image of the first row, with ha the last spacing and hb the one before it.
  lo[n - 1] = ha + hb;
  di[n - 1] = hb;
  rhs[n - 1] = ((ha + 2.0 * (ha + hb)) * hb * s[n - 2] + ha * ha * s[n - 3]) / (ha + hb);
  // Forward elimination, then back substitution.
  for (int i = 1; i < n; ++i) {
    // di and rhs are overwritten in place and rows are never swapped. In row 1 the factor is
    // h[1]/h[1] = 1, which leaves the pivot h[0] + h[1], nonzero because the spacings of monotone
    // knots share one sign.
    const double f = lo[i] / di[i - 1];
    di[i] -= f * up[i - 1];
    rhs[i] -= f * rhs[i - 1];
  }
  std::vector<double> b(n);
  b[n - 1] = rhs[n - 1] / di[n - 1];
  for (int i = n - 2; i >= 0; --i) b[i] = (rhs[i] - up[i] * b[i + 1]) / di[i];
  for (int i = 0; i < n - 1; ++i) {
    c[i][0] = b[i];
    // These two coefficients make the cubic reach y[i+1] with slope b[i+1] at w = h[i].
    c[i][1] = (3.0 * s[i] - 2.0 * b[i] - b[i + 1]) / h[i];
    c[i][2] = (b[i] + b[i + 1] - 2.0 * s[i]) / (h[i] * h[i]);
  }
  c[n - 1][0] = b[n - 1];
  c[n - 1][1] = c[n - 1][2] = 0.0;
  return SPLINE_OK;
}

// The constant term is read from y, not from c, so x and y must be the arrays the coefficients
// were built from.
double splevl(int n, const double *x, const double *y, double **c, double *d1_out, double *d2_out,
              double t, int *code_out) {
  if (n <= 1) {
    if (code_out) *code_out = SPLINE_TOO_FEW_KNOTS;
    if (d1_out) *d1_out = 0.0;
    if (d2_out) *d2_out = 0.0;
    return 0.0;
  }
  const bool increasing = x[n - 1] > x[0];
  // t at or past knot k in the direction of the knots.
  auto at_or_past = [&](int k) { return increasing ? t >= x[k] : t <= x[k]; };
  auto at_or_before = [&](int k) { return increasing ? t <= x[k] : t >= x[k]; };
  int code = SPLINE_OK;
  int i;
  int lo, hi;
  bool bracketed = true;
  // The remembered index is shared by all tables, so one left by a longer table can lie outside
  // this one; the search then starts from the full range.
  if (last_interval < 0 || last_interval > n - 2) {
    lo = 0;
    hi = n - 1;
    if (!at_or_past(0)) {
      code = SPLINE_BEFORE_FIRST;
      bracketed = false;
      i = 0;
    } else if (!at_or_before(n - 1)) {
      code = SPLINE_BEYOND_LAST;
      bracketed = false;
      i = n - 2;
    }
  } else if (at_or_past(last_interval)) {
    // Hunt up, doubling the step.
    lo = last_interval;
    int step = 1;
    hi = lo + 1;
    // From interval 2 the brackets tried are [2, 3], [3, 5] and [5, 9], so a nearby t costs few
    // comparisons.
    while (!at_or_before(hi)) {
      if (hi == n - 1) {
        code = SPLINE_BEYOND_LAST;
        bracketed = false;
        i = n - 2;
        break;
      }
      lo = hi;
      step *= 2;
      // Comparing the step with the knots left caps hi at the last knot, so x is not read past its
      // end.
      hi = (step > n - 1 - lo) ? n - 1 : lo + step;
    }
  } else {
    // Hunt down.
    hi = last_interval;
    int step = 1;
    lo = hi - 1;
    // Tested before the loop because lo is -1 here and must not be used as an index.
    if (hi == 0) {
      code = SPLINE_BEFORE_FIRST;
      bracketed = false;
      i = 0;
    } else {
      while (!at_or_past(lo)) {
        if (lo == 0) {
          code = SPLINE_BEFORE_FIRST;
          bracketed = false;
          i = 0;
          break;
        }
        hi = lo;
        step *= 2;
        lo = (step > hi) ? 0 : hi - step;
      }
    }
  }
  if (bracketed) {
    // Bisect down to one interval; x[lo] <= t <= x[hi] along the knots.
    while (hi - lo > 1 && t != x[lo]) {
      const int mid = lo + (hi - lo) / 2;
      if (at_or_past(mid))
        lo = mid;
      else
        hi = mid;
    }
    // A t equal to x[hi] may be served by the interval on its left; the value and both derivatives
    // agree there up to rounding, since the spline is twice continuously differentiable.
    i = lo;
  }
  // Out-of-range calls store 0 or n - 2, which are valid starting points for the next search.
  last_interval = i;
  const double w = t - x[i];
  const double c0 = c[i][0], c1 = c[i][1], c2 = c[i][2];
  if (d1_out) *d1_out = c0 + w * (2.0 * c1 + 3.0 * c2 * w);
  if (d2_out) *d2_out = 2.0 * c1 + 6.0 * c2 * w;
  if (code_out) *code_out = code;
  return y[i] + w * (c0 + w * (c1 + w * c2));
}

namespace {

int spline_then_check(int n, const double *x, const double *y, double **c, int m) {
  const int code = spline(x, y, n, c);
  // Codes above 100 are failures, while 24 and 25 only flag extrapolation. The spline is built
  // before m is tested, so c is filled even when m < 2 is refused.
  if (code > 100) return code;
  if (m < 2) return SPLINE_TOO_FEW_POINTS;
  return SPLINE_OK;
}

}  // namespace

int smooth(int n, const double *x, const double *y, double **c, int m, double *xs_out,
           double *ys_out) {
  const int code = spline_then_check(n, x, y, c, m);
  if (code != SPLINE_OK) return code;
  for (int i = 0; i < m; ++i) {
    // The last point is taken directly from the table, so rounding cannot carry it past x[n-1].
    const double t = (i == m - 1) ? x[n - 1] : x[0] + (x[n - 1] - x[0]) * i / (m - 1);
    xs_out[i] = t;
    int ec;
    ys_out[i] = splevl(n, x, y, c, nullptr, nullptr, t, &ec);
  }
  return SPLINE_OK;
}

int smoothmod(int n, const double *x, const double *y, double **c, int m, const double *xs,
              double *ys_out) {
  const int code = spline_then_check(n, x, y, c, m);
  if (code != SPLINE_OK) return code;
  for (int i = 0; i < m; ++i) {
    int ec;
    // Points outside the knots are extrapolated and their codes dropped; the return value reports
    // only on the build and on m.
    ys_out[i] = splevl(n, x, y, c, nullptr, nullptr, xs[i], &ec);
  }
  return SPLINE_OK;
}

double smoothscalar(int n, const double *x, const double *y, double **c, double t, int *code_out) {
  // The coefficients are rebuilt on each call, so for many points on one table smoothmod does less
  // work.
  const int code = spline(x, y, n, c);
  if (code > 100) {
    if (code_out) *code_out = code;
    return std::numeric_limits<double>::quiet_NaN();
  }
  int ec;
  const double v = splevl(n, x, y, c, nullptr, nullptr, t, &ec);
  if (code_out) *code_out = ec;
  return v;
}
