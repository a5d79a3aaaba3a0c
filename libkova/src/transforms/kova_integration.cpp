// Integration entry points: composite rules, non-adaptive and adaptive
// Gauss-Kronrod in one dimension, nested rules in two dimensions.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "kova/kova_object.h"
#include "kova/kova_quadrature.h"

namespace {

enum class Rule { Rect, Trap, Simpson, Unknown };

// Matching is exact and case-sensitive. Null is tested first because strcmp needs a valid string;
// null and an unmatched name both come back as Unknown.
Rule parse_rule(const char *meth) {
  if (meth == nullptr) return Rule::Unknown;
  if (std::strcmp(meth, "rect") == 0) return Rule::Rect;
  if (std::strcmp(meth, "trap") == 0) return Rule::Trap;
  if (std::strcmp(meth, "simpson") == 0) return Rule::Simpson;
  return Rule::Unknown;
}

// Applies one rule to n equal subintervals and needs n >= 1, since h divides by n. With x0 > x1, h
// is negative and the result carries the opposite sign. Example: g = x^2 on [0, 1] with n = 2
// gives h = 0.5, f0 = 0 and s = 0.25, so rect returns 0.125 and trap 0.5 * (0.25 + 0.5) = 0.375.
double composite(double (*g)(double, void *), void *params, double x0, double x1, int n,
                 Rule rule) {
  const double h = (x1 - x0) / n;
  const double f0 = g(x0, params);
  double s = 0.0;
  // Interior nodes only. Each is computed from x0 rather than by repeated addition of h, so
  // rounding does not accumulate along the range.
  for (int i = 1; i < n; ++i) s += g(x0 + i * h, params);
  switch (rule) {
    case Rule::Rect:
      return h * (f0 + s);
    case Rule::Trap:
      return h * (s + (f0 + g(x1, params)) * 0.5);
    case Rule::Simpson: {
      // Simpson is applied inside each subinterval using its midpoint, so n may be odd and g is
      // called 2n + 1 times. In the x^2 example m = 0.0625 + 0.5625 = 0.625, and 0.5 * (0 + 1 +
      // 0.5 + 2.5) / 6 = 1/3.
      double m = 0.0;
      for (int i = 1; i <= n; ++i) m += g(x0 + (i - 0.5) * h, params);
      return h * (f0 + g(x1, params) + 2.0 * s + 4.0 * m) / 6.0;
    }
    default:
      return std::nan("");
  }
}

// Checks the method name and the subinterval count; reports an unknown name.
bool composite_args_ok(const char *meth, int n, Rule *rule) {
  *rule = parse_rule(meth);
  if (*rule == Rule::Unknown) {
    kova_error_soft("unknow method", "kova_integration");
    return false;
  }
  // A count below 1 is refused without a message; only the name is reported.
  return n >= 1;
}

// Adapts a KovaFunc to the plain callback that composite expects, with the KovaFunc itself
// travelling as params.
double call_func(double x, void *p) {
  const KovaFunc *F = static_cast<const KovaFunc *>(p);
  return F->function(x, F->params);
}

// The problem of the two-dimensional composite rule, handed to the outer
// integrand through its params.
struct Composite2D {
  const KovaFunc2D *F;
  double y0, y1;
  int ny;
  Rule rule;
  // Abscissa of the current inner integral: composite_outer writes it and composite_inner reads
  // it, so one instance can serve only one integration at a time.
  double xsav;
};

double composite_inner(double y, void *p) {
  Composite2D *c = static_cast<Composite2D *>(p);
  return c->F->function(c->xsav, y, c->F->params);
}

// One outer sample is a whole inner composite sum over y at fixed x. xsav must be set before that
// sum starts, because composite_inner has no other way to learn x.
double composite_outer(double x, void *p) {
  Composite2D *c = static_cast<Composite2D *>(p);
  c->xsav = x;
  return composite(composite_inner, c, c->y0, c->y1, c->ny, c->rule);
}

// The problem of the nested Gauss-Kronrod rule.
struct Nested2D {
  const KovaFunc2D *F;
  double epsabs, epsrel;
  double y0, y1;
  // Becomes 1 once an inner integral reports an error and is not reset during the run.
  int status;
  // Sum of the evaluation counts reported by the inner integrals.
  int xneval;
  double xsav;
};

double nested_inner(double y, void *p) {
  Nested2D *c = static_cast<Nested2D *>(p);
  return c->F->function(c->xsav, y, c->F->params);
}

// Integrates over y at fixed x by wrapping the same Nested2D in a second KovaFunc. Each inner call
// works to the caller's full tolerances, not to a share of them.
double nested_outer(double x, void *p) {
  Nested2D *c = static_cast<Nested2D *>(p);
  c->xsav = x;
  KovaFunc inner = {nested_inner, c};
  double result, abserr;
  int neval, ier;
  kova_dqng(&inner, &c->y0, &c->y1, &c->epsabs, &c->epsrel, &result, &abserr, &neval, &ier);
  // A missed inner tolerance is reported through status; its best estimate
  // (the 87-point value) is still used.
  if (ier != 0) c->status = 1;
  c->xneval += neval;
  return result;
}

// Returns uninitialised storage, or a null pointer when memory runs out, so callers must test it
// before use. A count of zero or less still yields one element.
template <class T>
std::unique_ptr<T[]> alloc(int n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n > 0 ? n : 1]);
}

}  // namespace

double kova_integration(const KovaFunc *F, double x0, double x1, int n, const char *meth) {
  Rule rule;
  if (!composite_args_ok(meth, n, &rule)) return std::nan("");
  return composite(call_func, const_cast<KovaFunc *>(F), x0, x1, n, rule);
}

// The name and nx are checked first, then ny; a failure in either direction returns NaN before F
// is called. The cost is the product of the evaluation counts in x and y.
double kova_integration_2d(const KovaFunc2D *F, double x0, double x1, double y0, double y1, int nx,
                           int ny, const char *meth) {
  Rule rule;
  if (!composite_args_ok(meth, nx, &rule) || ny < 1) return std::nan("");
  Composite2D c = {F, y0, y1, ny, rule, 0.0};
  return composite(composite_outer, &c, x0, x1, nx, rule);
}

// The bounds and tolerances are by-value copies whose addresses go to the pointer-based routine.
// Any nonzero ier is reduced to 1.
int kova_integration_GK(const KovaFunc *F, double x0, double x1, double epsabs, double epsrel,
                        double *result, double *abserr, int *neval) {
  int ier;
  kova_dqng(F, &x0, &x1, &epsabs, &epsrel, result, abserr, neval, &ier);
  return ier != 0 ? 1 : 0;
}

int kova_integration_qng(const KovaFunc *F, double x0, double x1, double epsabs, double epsrel,
                         double *result, double *abserr, int *neval) {
  return kova_integration_GK(F, x0, x1, epsabs, epsrel, result, abserr, neval);
}

// Adaptive integration over finite or infinite ranges. Returns 0 on success and 1 on refused
// input, lack of memory or a nonzero ier. Outputs are zeroed first, so the early returns leave
// defined values.
int kova_integration_qag(const KovaFunc *F, double x0, double x1, double epsabs, double epsrel,
                         int limit, double *result, double *abserr, int *neval) {
  *result = 0.0;
  *abserr = 0.0;
  *neval = 0;
  if (x0 == x1) return 0;
  const double sign = (x0 > x1) ? -1.0 : 1.0;
  const double lower = std::fmin(x0, x1), upper = std::fmax(x0, x1);
  // fmin and fmax drop a NaN when the other argument is a number, so lower and upper could look
  // valid; the original bounds are tested instead.
  if (std::isnan(x0) || std::isnan(x1)) return 1;
  if (limit == 0) limit = 750;
  if (limit < 0) return 1;
  auto alist = alloc<double>(limit), blist = alloc<double>(limit);
  auto rlist = alloc<double>(limit), elist = alloc<double>(limit);
  auto iord = alloc<int>(limit);
  if (!alist || !blist || !rlist || !elist || !iord) return 1;
  int ier = 0, last = 0;
  if (kova_isfinite(lower) && kova_isfinite(upper)) {
    kova_dqagse(F, &lower, &upper, &epsabs, &epsrel, &limit, result, abserr, neval, &ier,
                alist.get(), blist.get(), rlist.get(), elist.get(), iord.get(), &last);
  } else {
    // The infinite-range routine takes one finite bound and a code: 1 for [bound, +inf), -1 for
    // (-inf, bound], 2 for the whole line, where bound is not used.
    double bound;
    int inf;
    if (kova_isfinite(lower)) {
      bound = lower;
      inf = 1;
    } else if (kova_isfinite(upper)) {
      bound = upper;
      inf = -1;
    } else {
      bound = 0.0;
      inf = 2;
    }
    kova_dqagie(F, &bound, &inf, &epsabs, &epsrel, &limit, result, abserr, neval, &ier, alist.get(),
                blist.get(), rlist.get(), elist.get(), iord.get(), &last);
  }
  // The integral was computed from lower to upper, so reversed bounds flip its sign; the error
  // estimate has no sign and stays.
  if (sign < 0) *result = -*result;
  return ier == 0 ? 0 : 1;
}

int kova_integration_qagp(const KovaFunc *F, double x0, double x1, const KovaVect *breakpoints,
                          double epsabs, double epsrel, int limit, double *result, double *abserr,
                          int *neval) {
  *result = 0.0;
  *abserr = 0.0;
  *neval = 0;
  if (x0 == x1) return 0;
  const double sign = (x0 > x1) ? -1.0 : 1.0;
  const double lower = std::fmin(x0, x1), upper = std::fmax(x0, x1);
  // A null or empty list means no interior break points. npts2 then counts them plus the two ends
  // of the range, and is 2 at least.
  const int n = (breakpoints != nullptr && breakpoints->size > 0) ? breakpoints->size : 0;
  int npts2 = n + 2;
  if (limit == 0) limit = 750;
  if (limit < 0) return 1;
  auto alist = alloc<double>(limit), blist = alloc<double>(limit);
  auto rlist = alloc<double>(limit), elist = alloc<double>(limit);
  auto iord = alloc<int>(limit), level = alloc<int>(limit);
  auto points = alloc<double>(npts2), pts = alloc<double>(npts2);
  auto ndin = alloc<int>(npts2);
  if (!alist || !blist || !rlist || !elist || !iord || !level || !points || !pts || !ndin) return 1;
  // Only the first npts2 - 2 entries are break points. The last two stay unset here because the
  // range ends are passed separately.
  for (int i = 0; i < n; ++i) points[i] = breakpoints->array[i];
  int ier = 0, last = 0;
  kova_dqagpe(F, &lower, &upper, &npts2, points.get(), &epsabs, &epsrel, &limit, result, abserr,
              neval, &ier, alist.get(), blist.get(), rlist.get(), elist.get(), pts.get(),
              iord.get(), level.get(), ndin.get(), &last);
  if (sign < 0) *result = -*result;
  return ier == 0 ? 0 : 1;
}

int kova_integration_GK2D(const KovaFunc2D *F, double x0, double x1, double y0, double y1,
                          double epsabs, double epsrel, double *result, double *abserr,
                          int *neval) {
  Nested2D c = {F, epsabs, epsrel, y0, y1, 0, 0, 0.0};
  KovaFunc outer = {nested_outer, &c};
  int ier;
  // The outer rule counts only its own abscissae, so after a successful run *neval is replaced by
  // the total from the inner integrals.
  kova_dqng(&outer, &x0, &x1, &epsabs, &epsrel, result, abserr, neval, &ier);
  if (ier != 0) return 1;
  *neval = c.xneval;
  // The outer rule may succeed while an inner one missed its tolerance; the return value is then
  // 1, with *result still set.
  return c.status;
}

int kova_integration_qng_2d(const KovaFunc2D *F, double x0, double x1, double y0, double y1,
                            double epsabs, double epsrel, double *result, double *abserr,
                            int *neval) {
  return kova_integration_GK2D(F, x0, x1, y0, y1, epsabs, epsrel, result, abserr, neval);
}
