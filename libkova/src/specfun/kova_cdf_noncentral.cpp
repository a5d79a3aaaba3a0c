// Non-central chi-square and F laws as Poisson mixtures of their central
// counterparts (Abramowitz and Stegun 26.4.25 and 26.6.20). The series are
// summed outward from the term of largest Poisson weight; neighbouring
// central probabilities follow from the central one by closed-form
// adjustment terms, so only one incomplete gamma or beta ratio is computed.
#include <cmath>
#include <limits>

#include "kova/kova_specfun.h"
#include "specfun/kova_cdf_internal.h"
#include "specfun/kova_cdf_kernels.h"

using namespace kova_cdf;

namespace {

constexpr double TINY = 1e-300;
constexpr double HUGE_ = 1e300;
constexpr double PNC_MAX = 1e4;
// The largest double below 1.
constexpr double P_MAX = 0.9999999999999999;
// Terms summed in each direction at most: at least 1000, and 20 standard
// deviations of the Poisson weights for large non-centralities, so that the
// cap never cuts a series short; the F series gets a cap too, so that no
// input can make it run on.
double chn_terms(double xnonc) { return std::fmin(1000.0 + 20.0 * std::sqrt(xnonc), 1e7); }
// A series stops once a term no longer changes its sum in double precision.
// (Stopping at a term of 1e-5 or 1e-4 of the sum leaves tails of Poisson
// weights behind that amount to errors near 1e-4 for non-centralities of a
// few hundred.) A small partial sum is no reason to stop: in the lower tail
// the terms below the central one grow by many orders of magnitude, so the
// backward sweeps run until their terms fall off or the index reaches 0.
constexpr double TERM_TOL = 1e-16;
constexpr int FNC_TERMS = 100000;

double lngamma(double x) { return kova_sf_log_gamma(x); }

// ln(Gamma(a + b)/Gamma(b)) for a >= 0, b > 0 without the cancellation of
// two large log-gammas when b is large; the term ln Gamma(a + b) is left out
// when a + b is 0.
double lgamma_ratio(double a, double b) {
  if (b >= 8.0) return -algdiv(&a, &b);
  const double ab = a + b;
  return ((ab == 0.0) ? 0.0 : lngamma(ab)) - lngamma(b);
}

struct ChnState {
  double chid2, dfd2, pcent, xnonc;
};
struct FncState {
  double xx, yy, adn, aup, b, betdn, betup, centwt, sum, xmult, xnonc, dummy;
};
ChnState chn;
FncState fnc;

}  // namespace

void cumchn(double *x, double *df, double *pnonc, double *cum, double *ccum) {
  if (*x <= 0.0) {
    *cum = 0.0;
    *ccum = 1.0;
    return;
  }
  if (*x == std::numeric_limits<double>::infinity()) {
    *cum = 1.0;
    *ccum = 0.0;
    return;
  }
  if (*pnonc <= 1e-10) {
    cumchi(*x, *df, cum, ccum);
    return;
  }
  chn.xnonc = *pnonc / 2.0;
  double icent = std::trunc(chn.xnonc);
  if (icent == 0.0) icent = 1.0;
  chn.chid2 = *x / 2.0;
  const double centwt = std::exp(icent * std::log(chn.xnonc) - chn.xnonc - lngamma(icent + 1.0));
  double dummy;
  cumchi(*x, *df + 2.0 * icent, &chn.pcent, &dummy);
  chn.dfd2 = (*df + 2.0 * icent) / 2.0;
  const double centaj =
      std::exp(chn.dfd2 * std::log(chn.chid2) - chn.chid2 - lngamma(chn.dfd2 + 1.0));
  double sum = centwt * chn.pcent;

  // Backward: the central probability at df + 2(i - 1) exceeds the one at
  // df + 2i by the adjustment term.
  const double cap = chn_terms(chn.xnonc);
  double wt = centwt, adj = centaj, sumadj = 0.0, term, i = icent;
  int count = 0;
  do {
    chn.dfd2 = (*df + 2.0 * i) / 2.0;
    adj = adj * chn.dfd2 / chn.chid2;
    sumadj += adj;
    wt *= i / chn.xnonc;
    term = wt * (chn.pcent + sumadj);
    sum += term;
    i -= 1.0;
    ++count;
  } while (!(count > cap || term < TERM_TOL * sum || i == 0.0));

  // Forward: the central probability falls by the adjustment term.
  wt = centwt;
  adj = sumadj = centaj;
  i = icent;
  count = 0;
  do {
    wt *= chn.xnonc / (i + 1.0);
    term = wt * (chn.pcent - sumadj);
    sum += term;
    i += 1.0;
    chn.dfd2 = (*df + 2.0 * i) / 2.0;
    adj = adj * chn.chid2 / chn.dfd2;
    sumadj += adj;
    ++count;
  } while (!(count > cap || term <= TERM_TOL * sum));

  *cum = sum;
  *ccum = 0.5 + (0.5 - *cum);
}

void cumfnc(double *f, double *dfn, double *dfd, double *phonc, double *cum, double *ccum) {
  if (*f <= 0.0) {
    *cum = 0.0;
    *ccum = 1.0;
    return;
  }
  if (*f == std::numeric_limits<double>::infinity()) {
    *cum = 1.0;
    *ccum = 0.0;
    return;
  }
  if (*phonc < 1e-10) {
    cumf(*f, *dfn, *dfd, cum, ccum);
    return;
  }
  fnc.xnonc = *phonc / 2.0;
  double icent = std::trunc(fnc.xnonc);
  if (icent == 0.0) icent = 1.0;
  fnc.centwt = std::exp(icent * std::log(fnc.xnonc) - fnc.xnonc - lngamma(icent + 1.0));
  const double prod = *dfn * *f;
  const double dsum = *dfd + prod;
  fnc.yy = *dfd / dsum;
  if (fnc.yy > 0.5) {
    fnc.xx = prod / dsum;
    fnc.yy = 1.0 - fnc.xx;
  } else {
    fnc.xx = 1.0 - fnc.yy;
  }
  // Logarithms of the pair from its smaller member, so that a member that
  // rounds to 1 keeps its information (large dfd or dfn).
  const double lnxx = (fnc.yy < 0.5) ? std::log1p(-fnc.yy) : std::log(fnc.xx);
  const double lnyy = (fnc.xx < 0.5) ? std::log1p(-fnc.xx) : std::log(fnc.yy);
  fnc.adn = *dfn / 2.0 + icent;
  fnc.aup = fnc.adn;
  fnc.b = *dfd / 2.0;
  int ierr = 0;
  bratio(&fnc.adn, &fnc.b, &fnc.xx, &fnc.yy, &fnc.betdn, &fnc.dummy, &ierr);
  fnc.betup = fnc.betdn;
  fnc.sum = fnc.centwt * fnc.betdn;

  // Backward: I_x(a - 1, b) = I_x(a, b) + the density-like term dnterm.
  fnc.xmult = fnc.centwt;
  double i = icent;
  {
    double dnterm = std::exp(lgamma_ratio(fnc.adn, fnc.b) - lngamma(fnc.adn + 1.0) +
                             fnc.adn * lnxx + fnc.b * lnyy);
    while (i > 0.0 && fnc.xmult * fnc.betdn >= TERM_TOL * fnc.sum) {
      fnc.xmult *= i / fnc.xnonc;
      i -= 1.0;
      fnc.adn -= 1.0;
      dnterm = (fnc.adn + 1.0) / ((fnc.adn + fnc.b) * fnc.xx) * dnterm;
      fnc.betdn += dnterm;
      fnc.sum += fnc.xmult * fnc.betdn;
    }
  }

  // Forward: I_x(a + 1, b) = I_x(a, b) - upterm.
  fnc.xmult = fnc.centwt;
  i = icent + 1.0;
  double upterm = std::exp(lgamma_ratio(fnc.aup - 1.0, fnc.b) - lngamma(fnc.aup) +
                           (fnc.aup - 1.0) * lnxx + fnc.b * lnyy);
  int count = 0;
  do {
    fnc.xmult *= fnc.xnonc / i;
    i += 1.0;
    fnc.aup += 1.0;
    upterm = (fnc.aup + fnc.b - 2.0) * fnc.xx / (fnc.aup - 1.0) * upterm;
    fnc.betup -= upterm;
    fnc.sum += fnc.xmult * fnc.betup;
    ++count;
  } while (!(fnc.xmult * fnc.betup <= TERM_TOL * fnc.sum || count >= FNC_TERMS));

  *cum = fnc.sum;
  *ccum = 0.5 + (0.5 - *cum);
}

namespace {

// The probability of a noncentral solver in [0, P_MAX] (status -2).
bool bad_p(double p, int *status, double *bound) {
  if (p < 0.0 || p > P_MAX) {
    *status = -2;
    *bound = (p < 0.0) ? 0.0 : P_MAX;
    return true;
  }
  return false;
}

}  // namespace

void kova_cdf_chn(int *which, double *p, double *q, double *x, double *df, double *pnonc,
                  int *status, double *bound) {
  const int w = *which;
  if (bad_which(w, 4, status, bound)) return;
  if (w != 1 && bad_p(*p, status, bound)) return;
  if (w != 2 && bad_low(*x, false, 4, status, bound)) return;
  if (w != 3 && bad_low(*df, true, 5, status, bound)) return;
  if (w != 4 && bad_low(*pnonc, false, 6, status, bound)) return;
  *status = 0;
  if (w == 1) {
    cumchn(x, df, pnonc, p, q);
    return;
  }
  const double pv = *p;
  double cum, ccum;
  auto eval = [&](double, double *fx) {
    cumchn(x, df, pnonc, &cum, &ccum);
    *fx = cum - pv;
    return true;
  };
  double *var = (w == 2) ? x : (w == 3) ? df : pnonc;
  const double lo = (w == 3) ? TINY : 0.0;
  const double hi = (w == 4) ? PNC_MAX : HUGE_;
  // The non-centrality's lower failure bound is reported as 1e-300.
  const double lo_bound = (w == 2) ? 0.0 : TINY;
  int qleft = 0;
  *var = 5.0;
  const int fst = run_dinvr(var, lo, hi, 1e-8, eval, &qleft);
  finish_search(fst, qleft, lo_bound, hi, status, bound);
}

void kova_cdf_fnc(int *which, double *p, double *q, double *f, double *dfn, double *dfd,
                  double *phonc, int *status, double *bound) {
  const int w = *which;
  if (bad_which(w, 5, status, bound)) return;
  if (w != 1 && bad_p(*p, status, bound)) return;
  if (w != 2 && bad_low(*f, false, 4, status, bound)) return;
  if (w != 3 && bad_low(*dfn, true, 5, status, bound)) return;
  if (w != 4 && bad_low(*dfd, true, 6, status, bound)) return;
  if (w != 5 && bad_low(*phonc, false, 7, status, bound)) return;
  *status = 0;
  if (w == 1) {
    cumfnc(f, dfn, dfd, phonc, p, q);
    return;
  }
  const double pv = *p;
  double cum, ccum;
  auto eval = [&](double, double *fx) {
    cumfnc(f, dfn, dfd, phonc, &cum, &ccum);
    *fx = cum - pv;
    return true;
  };
  double *var = (w == 2) ? f : (w == 3) ? dfn : (w == 4) ? dfd : phonc;
  const double lo = (w == 3 || w == 4) ? TINY : 0.0;
  const double hi = (w == 5) ? PNC_MAX : HUGE_;
  int qleft = 0;
  *var = 5.0;
  const int fst = run_dinvr(var, lo, hi, 1e-13, eval, &qleft);
  finish_search(fst, qleft, lo, hi, status, bound);
}

double kova_cdfchi2n(double x, double df, double ncp) {
  int which = 1, status = 0;
  double p = 0.0, q = 0.0, bound = 0.0;
  kova_cdf_chn(&which, &p, &q, &x, &df, &ncp, &status, &bound);
  if (status == 0) return p;
  // Refused arguments: a negative x is below the support; a bad df or
  // non-centrality has no distribution.
  if (status == -4 && df > 0.0 && ncp >= 0.0) return 0.0;
  return std::numeric_limits<double>::quiet_NaN();
}

double kova_cdfbchi2n(double x, double df, double ncp, double b, double *result) {
  double value;
  if (!(df > 0.0 && ncp >= 0.0) || std::isnan(x) || std::isnan(b)) {
    value = std::numeric_limits<double>::quiet_NaN();
  } else if (b == 0.0) {
    // b X is identically 0.
    value = (x >= 0.0) ? 1.0 : 0.0;
  } else {
    double t = x / b;
    if (t <= 0.0) {
      value = (b > 0.0) ? 0.0 : 1.0;
    } else {
      int which = 1, status = 0;
      double p = 0.0, q = 0.0, bound = 0.0;
      kova_cdf_chn(&which, &p, &q, &t, &df, &ncp, &status, &bound);
      value = (b > 0.0) ? p : q;
    }
  }
  *result = value;
  return value;
}
