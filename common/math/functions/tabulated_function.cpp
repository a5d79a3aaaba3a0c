/*
 * Smooths functions tabulated on a uniform grid with a Gaussian kernel of variance v, and
 * minimises functions of one variable; printing, saving and small vector products complete it.
 * Set_discrete_fct owns the allocation of a table, and since it frees the old values first, a new
 * discrete_fct must hold a null pointer before its first call. SetNf smooths one table into
 * another over the range where the result is not negligible, while NfLoBound and NfUpBound look
 * for the abscissa at which a partial table's smoothing at 0 crosses a level. GoldenSectionMin1D
 * gets its starting bracket from InitialMinBracketSB and then shrinks it.
 */
#include "common/math/functions/tabulated_function.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "common/error_msg.h"

namespace {

constexpr double kInvSqrt2Pi = 0.3989422804014327;  // 1 / sqrt(2 pi)

// Threshold on the smoothing that defines the support in SetNf.
constexpr double kSupportLevel = 1e-7;
// Cap on the steps of each support-search loop of SetNf.
constexpr int kSupportSteps = 100000;

// Trapezoidal smoothing at x of the values w[0..n-1] on the grid of fct.
double SmoothAt(double x, double v, double xleft, double xstep, const double *w, int n) {
  // A single point spans no interval, so tables with fewer than two values smooth to 0.
  if (n < 2) return 0.0;
  double s = 0.0;
  for (int i = 0; i + 1 < n; i++) {
    const double d = x - xleft - i * xstep;
    // Each interval adds the mean of its two end values times the Gaussian taken at its left node.
    // For values 1 and 3 with x on the left node, the term is 2.
    s += 0.5 * (w[i] + w[i + 1]) * std::exp(-d * d / (2.0 * v));
  }
  return s * xstep * kInvSqrt2Pi / std::sqrt(v);
}

}  // namespace

double *Set_discrete_fct(discrete_fct *fct, double xleft, double xstep, int n) {
  std::free(fct->val);
  fct->val = nullptr;
  fct->xleft = xleft;
  fct->xstep = xstep;
  fct->xnumber = 0;
  if (n < 1) return nullptr;
  fct->val = static_cast<double *>(std::calloc(static_cast<size_t>(n), sizeof(double)));
  // The count is set after the allocation succeeds, so a null val goes with xnumber = 0 and loops
  // over the table do nothing.
  if (fct->val) fct->xnumber = n;
  return fct->val;
}

void Delete_discrete_fct(discrete_fct *fct) {
  std::free(fct->val);
  // Clearing the pointer makes a second delete, or a later Set_discrete_fct, free null, which does
  // nothing.
  fct->val = nullptr;
  fct->xnumber = 0;
}

// Integrates over the window of width w centred at x in n steps, calling f once per node because
// fprev carries the right end of one interval to the next.
double Normal(double x, double v, double (*f)(double), double w, int n) {
  if (n < 1) return 0.0;
  const double r = w / n;
  double s = 0.0;
  double fprev = f(x - 0.5 * w);
  for (int i = 1; i <= n; i++) {
    const double fi = f(x - 0.5 * w + i * r);
    // Distance from x to the left node of interval i. With w = 4 and n = 4, it runs 2, 1, 0, -1.
    const double d = 0.5 * w - (i - 1) * r;
    s += 0.5 * (fprev + fi) * std::exp(-d * d / (2.0 * v));
    fprev = fi;
  }
  return s * r * kInvSqrt2Pi / std::sqrt(v);
}

double NormalTab(double x, double v, const discrete_fct *fct) {
  return SmoothAt(x, v, fct->xleft, fct->xstep, fct->val, fct->xnumber);
}

int SetNf(discrete_fct *fct, double v, const discrete_fct *src, bool quiet) {
  const double step = src->xstep;
  const int n = src->xnumber;
  auto g = [&](double x) { return NormalTab(x, v, src); };
  auto fail = [quiet] {
    if (!quiet) std::printf("Problem in SetNf !\n");
    return static_cast<int>(COMPUTATION_FAILED);
  };
  // On a very fine grid, walking on the table's own step from a coarse point would take many
  // evaluations, so two intermediate step sizes come first.
  const bool fine = step < 0.001;
  int k;

  // Lower end: first point of the coarse scan with g above the level, refined
  // when the table is fine, then walked down on the table's own step.
  double h = -20.0;
  // Tries -20 to 20 by 0.25. A source with fewer than two values smooths to 0 everywhere and fails
  // here, which also protects the division by n - 1 further down.
  for (k = 0; !(g(h) > kSupportLevel); k++) {
    h += 0.25;
    if (h > 20.0) return fail();
  }
  if (fine) {
    // Steps down out of the support by 0.025, then back up by 0.0025, which leaves h just inside
    // the lower edge.
    for (k = 0; g(h) > kSupportLevel && k < kSupportSteps; k++) h -= 0.025;
    if (k == kSupportSteps) return fail();
    for (k = 0; !(g(h) > kSupportLevel) && k < kSupportSteps; k++) h += 0.0025;
    if (k == kSupportSteps) return fail();
  }
  // The loop stops on the first point not above the level, so one step is added back to get the
  // last point above it.
  for (k = 0; g(h) > kSupportLevel && k < kSupportSteps; k++) h -= step;
  if (k == kSupportSteps) return fail();
  const double lower = h + step;

  // Upper end, the same way upwards; it ends on the last point above the level.
  h = lower;
  // The scan stops at the first point it meets at or below the level, so a gap in the support that
  // it lands on ends the range there.
  for (k = 0; g(h) > kSupportLevel && k < kSupportSteps; k++) h += 0.25;
  if (k == kSupportSteps) return fail();
  if (fine) {
    for (k = 0; !(g(h) > kSupportLevel) && k < kSupportSteps; k++) h -= 0.025;
    if (k == kSupportSteps) return fail();
    for (k = 0; g(h) > kSupportLevel && k < kSupportSteps; k++) h += 0.0025;
    if (k == kSupportSteps) return fail();
  }
  for (k = 0; !(g(h) > kSupportLevel) && k < kSupportSteps; k++) h -= step;
  if (k == kSupportSteps) return fail();
  const double upper = h;

  // Values first: fct may be src itself.
  const double newStep = (upper - lower) / (n - 1);
  std::vector<double> values(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) values[i] = g(lower + i * newStep);
  // When fct is src, this call frees the table that g reads, so g must not be used after it. step
  // and n were copied at the start for the same reason.
  if (!Set_discrete_fct(fct, lower, newStep, n)) return MEMORY_ALLOCATION_FAILURE;
  std::copy(values.begin(), values.end(), fct->val);
  return 0;
}

double NfLoBound(const discrete_fct *fct, double v, double eps) {
  const int n = fct->xnumber;
  if (n < 1) {
    std::printf("Problem in NfLoBounds !\n");
    return fct->xleft;
  }
  // Partial table: the top value only, then values restored downwards.
  std::vector<double> w(static_cast<size_t>(n), 0.0);
  w[n - 1] = fct->val[n - 1];
  auto g0 = [&] { return SmoothAt(0.0, v, fct->xleft, fct->xstep, w.data(), n); };
  int i = n - 2;
  double bound = fct->xleft + (n - 2) * fct->xstep;
  // Throughout the loop, bound is the abscissa of node i, the next value to restore. That is where
  // the restored part begins, since the interval from i to i + 1 already counts through its right
  // end.
  while (g0() <= eps) {
    // The whole table is restored and the level is still not exceeded.
    if (i < 0) {
      std::printf("Problem in NfLoBounds !\n");
      break;
    }
    w[i] = fct->val[i];
    i--;
    bound -= fct->xstep;
  }
  return bound;
}

double NfUpBound(const discrete_fct *fct, double v, double eps) {
  // A negative level would never be undercut by zeroing the values of a nonnegative table.
  if (eps < 0) {
    std::printf("Stupid call of NfUpBounds !\n");
    return 20.0;
  }
  const int n = fct->xnumber;
  std::vector<double> w(fct->val, fct->val + std::max(n, 0));
  auto g0 = [&] { return SmoothAt(0.0, v, fct->xleft, fct->xstep, w.data(), n); };
  auto zero = [&](int from, int to) {
    for (int j = from; j < to; j++) w[j] = 0.0;
  };
  auto restore = [&](int from, int to) {
    for (int j = from; j < to; j++) w[j] = fct->val[j];
  };
  // Values below i are zeroed: blocks of 100 forwards, blocks of 10 back,
  // then single values forwards.
  int i = 0;
  // Each g0 call sums the whole table, so blocks save evaluations. For a nonnegative table of 300
  // values where zeroing 137 is just enough, i goes to 200, back to 130, then up singly to 137.
  while (i < n && g0() >= eps) {
    const int end = std::min(i + 100, n);
    zero(i, end);
    // With all values zeroed the smoothing is 0, which still satisfies the test when eps = 0.
    if (end == n && g0() >= eps) std::printf("%d  Problem in NfUpBounds !\n", i);
    i = end;
  }
  while (i > 0 && g0() < eps) {
    const int begin = std::max(i - 10, 0);
    restore(begin, i);
    i = begin;
  }
  while (i < n && g0() >= eps) {
    w[i] = 0.0;
    i++;
  }
  return fct->xleft + i * fct->xstep;
}

double InterpolDiscreteFct(const discrete_fct *fct, double x) {
  const int n = fct->xnumber;
  if (n < 1) return 0.0;
  const double right = fct->xleft + (n - 1) * fct->xstep;
  if (!(x >= fct->xleft && x <= right)) return 0.0;  // also for a NaN abscissa
  // The last node has no interval to its right; treating it below would need val[n].
  if (x == right) return fct->val[n - 1];
  // Here xleft <= x < right, so n >= 2 and xstep > 0.
  const double t = (x - fct->xleft) / fct->xstep;
  // Rounding in the division can bring t up to n - 1 although x < right, hence the clamp. With
  // xleft = 0, xstep = 0.5 and x = 0.75, t = 1.5, k = 1 and u = 0.5.
  const int k = std::clamp(static_cast<int>(std::floor(t)), 0, n - 2);
  const double u = t - k;
  return fct->val[k] + u * (fct->val[k + 1] - fct->val[k]);
}

void ShowDiscreteFct(const discrete_fct *fct) {
  std::printf("xleft   = %f\n", fct->xleft);
  std::printf("xstep   = %f\n", fct->xstep);
  std::printf("xnumber = %d\n", fct->xnumber);
  std::printf("(xright = %f)\n\n", fct->xleft + (fct->xnumber - 1) * fct->xstep);
}

void ShowDiscreteFctVal(const discrete_fct *fct) {
  std::printf("xleft   = %f\n", fct->xleft);
  std::printf("xstep   = %f\n", fct->xstep);
  std::printf("xnumber = %d\n\n", fct->xnumber);
  for (int i = 0; i < fct->xnumber; i++) {
    std::printf("val[%d] = %e\n", i, fct->val[i]);
    // Pauses after every hundredth index, flushing first so that the lines are visible while it
    // waits for a key.
    if (i > 0 && i % 100 == 0) {
      std::fflush(stdout);
      std::getchar();  // returns at once at end of input
    }
  }
}

int SaveDiscreteFctToFile(const discrete_fct *fct, const char *path) {
  FILE *f = std::fopen(path, "w");
  if (!f) return UNABLE_TO_OPEN_FILE;
  for (int i = 0; i < fct->xnumber; i++)
    std::fprintf(f, "%f  %f\n", fct->xleft + i * fct->xstep, fct->val[i]);
  // Buffered text may reach the disk only at closing, so a failed fclose is reported as a failed
  // save.
  return std::fclose(f) == 0 ? 0 : UNABLE_TO_OPEN_FILE;
}

int SaveArrayToFile(const double *array, int n, const char *path) {
  FILE *f = std::fopen(path, "w");
  if (!f) return UNABLE_TO_OPEN_FILE;
  for (int i = 0; i < n; i++) std::fprintf(f, "%d  %f\n", i, array[i]);
  return std::fclose(f) == 0 ? 0 : UNABLE_TO_OPEN_FILE;
}

// ---- Minimisation -------------------------------------------------------------------

void SHFT(double &a, double &b) { std::swap(a, b); }

// d is passed by value and so is computed from the old a, b and c, even when its expression uses
// them. The assignments must run in this order, or a value would be overwritten before it is
// copied.
void SHFT(double &a, double &b, double &c, double d) {
  a = b;
  b = c;
  c = d;
}

// b = 0 counts as negative, so the result is zero just when a is.
double SiGn(double a, double b) { return b > 0 ? std::fabs(a) : -std::fabs(a); }

namespace {

// The strict-minimum check that ends both bracketing routines.
int CheckStrictMin(NumFct1D &f, double a, double b, double c) {
  const double fa = f(a), fb = f(b), fc = f(c);
  // Written so that a NaN at any of the three points fails the check.
  if (fb < fa && fb < fc) return 0;
  std::printf("Pbm in InitialMinBracket: f(b) is not the strict min. !!\n");
  std::printf("a = %g   f(a) = %g\n", a, fa);
  std::printf("b = %g   f(b) = %g\n", b, fb);
  std::printf("c = %g   f(c) = %g\n", c, fc);
  return 1;
}

}  // namespace

int InitialMinBracket(NumFct1D &f, double &a, double &b, double &c) {
  constexpr double kGold = 1.618034;
  constexpr double kTiny = 1e-15;
  constexpr double kLimit = 1.2;  // largest parabolic step, in last intervals
  constexpr int kMaxSteps = 1000;
  double fa = f(a), fb = f(b);
  // Orients the pair so that going from a to b is downhill; c is then placed beyond b.
  if (fb > fa) {
    SHFT(a, b);
    SHFT(fa, fb);
  }
  c = b + kGold * (b - a);
  double fc = f(c);
  // While fb > fc the function is still falling at c, so the triple moves on. Reaching the cap
  // leaves the verdict to the final check.
  for (int step = 0; fb > fc && step < kMaxSteps; step++) {
    // Parabola through (a, b, c); u is its minimum, ulim the farthest step.
    const double r = (b - a) * (fb - fc);
    const double q = (b - c) * (fb - fa);
    // The denominator is kept at least 2e-15 in size, so collinear points give a far-off u instead
    // of a division by zero.
    double u =
        b - ((b - c) * q - (b - a) * r) / (2.0 * SiGn(std::max(std::fabs(q - r), kTiny), q - r));
    // With b = 1 and c = 2, ulim is 2.2.
    const double ulim = b + kLimit * (c - b);
    double fu;
    if ((b - u) * (u - c) > 0.0) {
      fu = f(u);
      if (fu < fc) {  // minimum between b and c
        a = b;
        b = u;
        fa = fb;
        fb = fu;
        break;
      }
      if (fu > fb) {  // minimum between a and u
        c = u;
        fc = fu;
        break;
      }
      // The parabola's point brackets nothing, so it is dropped for a golden-ratio step beyond c.
      u = c + kGold * (c - b);
      fu = f(u);
    } else if ((c - u) * (u - ulim) > 0.0) {
      fu = f(u);
      if (fu < fc) {
        // Still falling at u, so the points advance once here and again after the branches. The
        // next line relies on u being already the new point when it calls f(u).
        SHFT(b, c, u, c + kGold * (c - b));
        SHFT(fb, fc, fu, f(u));
      }
    } else if ((u - ulim) * (ulim - c) >= 0.0) {
      u = ulim;
      fu = f(u);
    } else {
      u = c + kGold * (c - b);
      fu = f(u);
    }
    SHFT(a, b, c, u);
    SHFT(fa, fb, fc, fu);
  }
  // The initial swap may have made the search run leftwards; callers get the bracket in ascending
  // order.
  if (a > c) {
    SHFT(a, c);
    SHFT(fa, fc);
  }
  int status = 0;
  if (!(a < b && b < c)) {
    std::printf("Pbm in InitialMinBracket: (a<b<c) is false !!\n");
    std::printf("  a = %g\n", a);
    std::printf("  b = %g\n", b);
    std::printf("  c = %g\n", c);
    status = 1;
  }
  if (CheckStrictMin(f, a, b, c)) status = 1;
  return status;
}

// a is the sole input; b and c are overwritten. b walks right from a while f does not rise, and c
// is one step further.
int InitialMinBracketSB(NumFct1D &f, double &a, double &b, double &c) {
  constexpr int kMaxHalvings = 50;
  constexpr int kMaxSteps = 100000;
  constexpr double kH = 1e-4;
  double s = 0.002;
  int rounds = 0;
  do {
    s /= 2.0;
    b = a;
    for (int k = 0; b < 0.1 && f(b) >= f(b + s) && k < kMaxSteps; k++) b += s;
    c = b + s;
  } while (b >= 0.2 && ++rounds < kMaxHalvings);
  // Equal values include the case where b never left a, so a is no strict upper end. a then moves
  // right until f is about to fall, and b until f is about to rise.
  if (f(a) == f(b)) {
    a = b;
    for (int k = 0; f(a + kH) >= f(a) && k < kMaxSteps; k++) a += kH;
    b = a + kH;
    for (int k = 0; !(f(b) < f(b + kH)) && k < kMaxSteps; k++) b += kH;
    c = b + kH;
  }
  return CheckStrictMin(f, a, b, c);
}

int GoldenSectionMin1D(NumFct1D &f, double a, double b, double &xmin) {
  constexpr double R = 0.61803399, C = 0.38196601;
  constexpr double kTol = 1e-4;
  constexpr int kMaxSteps = 200;
  double c = 0.0;
  int status = InitialMinBracketSB(f, a, b, c);
  double x0 = a, x1, x2, x3 = c;
  // The second inner point goes into the longer part of the bracket, keeping x0 < x1 < x2 < x3.
  if (std::fabs(c - b) > std::fabs(b - a)) {
    x1 = b;
    x2 = b + C * (c - b);
  } else {
    x2 = b;
    x1 = b - C * (b - a);
  }
  double f1 = f(x1), f2 = f(x2);
  int step = 0;
  // The tolerance is relative: with x1 and x2 near 0.05, the search stops once the bracket is
  // about 1e-5 wide.
  for (; std::fabs(x3 - x0) > kTol * (std::fabs(x1) + std::fabs(x2)) && step < kMaxSteps; step++) {
    // The minimum lies in (x1, x3), so x0 moves up and one new evaluation suffices. From 0, 0.382,
    // 0.618, 1 the points become 0.382, 0.618, 0.764, 1.
    if (f2 < f1) {
      SHFT(x0, x1, x2, R * x2 + C * x3);
      SHFT(f1, f2);
      f2 = f(x2);
    } else {
      SHFT(x3, x2, x1, R * x1 + C * x0);
      SHFT(f2, f1);
      f1 = f(x1);
    }
  }
  // A bracketing failure is also kept in status; xmin is set in either case.
  if (step == kMaxSteps) status = 1;
  xmin = f1 < f2 ? x1 : x2;
  return status;
}

// ---- Products ------------------------------------------------------------------------

double ScalarProd(const std::vector<double> &a, const std::vector<double> &b) {
  // Extra entries of the longer vector are ignored, and an empty one gives 0.
  const size_t n = std::min(a.size(), b.size());
  double s = 0.0;
  for (size_t i = 0; i < n; i++) s += a[i] * b[i];
  return s;
}

void VectorProd(const std::vector<double> &a, std::vector<double> &b) {
  const size_t n = a.size();
  // b receives the n by n outer product row by row. It grows when too small but never shrinks, so
  // entries past n * n keep their old values. b must not be a itself.
  if (b.size() < n * n) b.resize(n * n);
  for (size_t i = 0; i < n; i++)
    for (size_t j = 0; j < n; j++) b[i * n + j] = a[i] * a[j];
}

std::vector<double> MatrixVectorProd(const std::vector<double> &A, const std::vector<double> &x) {
  const size_t n = x.size();
  if (n == 0) return {};
  // The row count follows from the sizes: 6 entries of A with 2 in x make 3 rows. Entries left
  // over from an incomplete row are ignored.
  const size_t m = A.size() / n;
  std::vector<double> y(m, 0.0);
  for (size_t i = 0; i < m; i++) {
    double s = 0.0;
    for (size_t j = 0; j < n; j++) s += A[i * n + j] * x[j];
    y[i] = s;
  }
  return y;
}
