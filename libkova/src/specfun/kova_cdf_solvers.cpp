// Solvers of the central distributions: beta, binomial, chi-square, F,
// gamma, negative binomial, Poisson and Student t. which 1 evaluates the
// distribution function through the incomplete beta or gamma ratio; every
// other which inverts it in one variable by a stepping search, by the zero
// finder on [0, 1] for a probability, or by the gamma inverse.
#include <cmath>

#include "kova/kova_normal.h"
#include "specfun/kova_cdf_internal.h"
#include "specfun/kova_cdf_kernels.h"

using namespace kova_cdf;

namespace {

// Lower search limit for parameters that must stay above 0. Each solver gives the same limits to
// the search and to finish_search, so change them in both places.
constexpr double TINY = 1e-300;
constexpr double HUGE_ = 1e300;
constexpr double RELTOL = 1e-8;

// Each range test sets status and bound and returns true when it fails.
// v in [0, 1].
bool bad_closed(double v, int k, int *status, double *bound) {
  // k is the position of the argument in the solver's list, so p = 1.2 with k = 2 gives status -2
  // and bound 1, the limit that was crossed.
  if (v < 0.0 || v > 1.0) {
    *status = -k;
    *bound = (v < 0.0) ? 0.0 : 1.0;
    return true;
  }
  return false;
}

// v in (0, 1].
bool bad_open(double v, int k, int *status, double *bound) {
  // Unlike bad_closed this rejects 0 itself, since a tail of exactly 0 is reached only in the
  // limit of an infinite variable.
  if (v <= 0.0 || v > 1.0) {
    *status = -k;
    *bound = (v <= 0.0) ? 0.0 : 1.0;
    return true;
  }
  return false;
}

// A complementary pair whose sum differs from 1 by more than 3 eps.
bool bad_sum(double sum, int code, int *status, double *bound) {
  // Sum failures use positive codes, so they cannot be confused with the negative range codes: p =
  // 0.3 with q = 0.6 leaves -0.1 and gives status 3. The solvers run this after the range tests.
  if (std::fabs(((sum)-0.5) - 0.5) > 3.0 * EPS) {
    *status = code;
    *bound = (sum < 0.0) ? 0.0 : 1.0;
    return true;
  }
  return false;
}

// The difference searched: kernel p - p when p <= q, else kernel q - q.
inline double tail_diff(bool use_p, double p, double q, double cum, double ccum) {
  // Working on the smaller tail keeps its digits. With p = 1e-20 and q = 1, cum - p still resolves
  // the target, while ccum - q would round to 0 over a wide stretch. The two differences have
  // opposite slopes, which dinvr allows for by comparing the function at both ends of the range.
  return use_p ? cum - p : ccum - q;
}

}  // namespace

namespace kova_cdf {

// Incomplete beta ratio at x, with y = 1 - x passed separately so that an x close to 1 loses no
// digits. The end points are answered here and never reach bratio.
void cumbet(double x, double y, double a, double b, double *cum, double *ccum) {
  if (x <= 0.0) {
    *cum = 0.0;
    *ccum = 1.0;
    return;
  }
  if (y <= 0.0) {
    *cum = 1.0;
    *ccum = 0.0;
    return;
  }
  int ierr = 0;
  bratio(&a, &b, &x, &y, cum, ccum, &ierr);
}

// P[S <= s] is 1 - I_pr(s + 1, xn - s), hence the swapped outputs. For s = 0, xn = 1, pr = 0.3 the
// ratio is 0.3 and goes to ccum, leaving cum = 0.7. The case s >= xn must be split off because the
// second beta parameter would no longer be positive.
void cumbin(double s, double xn, double pr, double ompr, double *cum, double *ccum) {
  if (s < xn) {
    cumbet(pr, ompr, s + 1.0, xn - s, ccum, cum);
  } else {
    *cum = 1.0;
    *ccum = 0.0;
  }
}

void cumgam(double x, double a, double *cum, double *ccum) {
  if (x <= 0.0) {
    *cum = 0.0;
    *ccum = 1.0;
    return;
  }
  int ind = 0;
  gratio(&a, &x, cum, ccum, &ind);
}

// Chi-square with df degrees of freedom is a gamma variable of shape df/2 taken at x/2: x = 2, df
// = 2 gives 1 - exp(-1), about 0.632.
void cumchi(double x, double df, double *cum, double *ccum) {
  cumgam(0.5 * x, 0.5 * df, cum, ccum);
}

void cumf(double f, double dfn, double dfd, double *cum, double *ccum) {
  if (f <= 0.0) {
    *cum = 0.0;
    *ccum = 1.0;
    return;
  }
  // The upper tail is the beta ratio at dfd / (dfd + dfn f). Should the product overflow, a finite
  // dfd gives xx = 0 and yy = 1, which is the right limit.
  const double prod = dfn * f;
  const double dsum = dfd + prod;
  double xx = dfd / dsum, yy;
  // The smaller of the pair is formed by division and the larger by subtraction from 1, so
  // cancellation cannot spoil the small one. For dfn = 2, dfd = 10, f = 1, xx starts at 0.833, so
  // yy = 2/12 is computed first and xx becomes 1 - yy.
  if (xx > 0.5) {
    yy = prod / dsum;
    xx = 1.0 - yy;
  } else {
    yy = 1.0 - xx;
  }
  double a = 0.5 * dfd, b = 0.5 * dfn;
  int ierr = 0;
  // The ratio at xx is the upper tail, so ccum comes before cum here.
  bratio(&a, &b, &xx, &yy, ccum, cum, &ierr);
}

void cumnbn(double s, double xn, double pr, double ompr, double *cum, double *ccum) {
  cumbet(pr, ompr, xn, s + 1.0, cum, ccum);
}

// The Poisson lower tail is the upper incomplete gamma ratio with shape s + 1, so the outputs are
// swapped: s = 0, xlam = 1 gives ccum = 0.632 and cum = exp(-1) = 0.368. A zero mean puts all mass
// at 0, so cum is 1.
void cumpoi(double s, double xlam, double *cum, double *ccum) {
  if (xlam <= 0.0) {
    *cum = 1.0;
    *ccum = 0.0;
    return;
  }
  double a = s + 1.0, x = xlam;
  int ind = 0;
  gratio(&a, &x, ccum, cum, &ind);
}

void cumt(double t, double df, double *cum, double *ccum) {
  double a, oma;
  const double at = std::fabs(t);
  if (at > 1e150 && !std::isnan(df)) {
    // t^2 would overflow: form the pair from r = df/t^2 in logarithms. When
    // r underflows as well, the tail is the leading term
    // x^(df/2) / ((df/2) B(df/2, 1/2)) of the beta ratio at x = r, still far
    // from 0 for small df.
    const double lr = std::log(df) - 2.0 * std::log(at);
    const double r = std::exp(lr);
    if (r > 1e-300) {
      // With r = df/t^2, the usual argument df / (df + t^2) equals r / (1 + r), and its complement
      // 1 / (1 + r).
      cumbet(r / (1.0 + r), 1.0 / (1.0 + r), 0.5 * df, 0.5, &a, &oma);
    } else {
      double ah = 0.5 * df, bh = 0.5;
      // Summing logarithms keeps the result finite although r itself is 0. For df = 0.01 and t =
      // 1e200, lr is about -925.6, yet ah * lr is only -4.6 and a comes out near 0.0097.
      a = std::exp(ah * lr - std::log(ah) - betaln(&ah, &bh));
      oma = 0.5 + (0.5 - a);
    }
  } else {
    // Here |t| is at most 1e150, so the square stays within 1e300. Both parts are formed by
    // division, so neither suffers cancellation.
    const double u = t * t;
    const double xx = df / (df + u), yy = u / (df + u);
    cumbet(xx, yy, 0.5 * df, 0.5, &a, &oma);
  }
  if (t <= 0.0) {
    *cum = 0.5 * a;
    *ccum = oma + *cum;
  } else {
    *ccum = 0.5 * a;
    *cum = oma + *ccum;
  }
}

}  // namespace kova_cdf

// which 2 solves for x and y, 3 for a and 4 for b. Only the arguments that serve as input are
// tested, and the first failing test ends the call.
void kova_cdf_bet(int *which, double *p, double *q, double *x, double *y, double *a, double *b,
                  int *status, double *bound) {
  const int w = *which;
  if (bad_which(w, 4, status, bound)) return;
  if (w != 1 && (bad_closed(*p, 2, status, bound) || bad_closed(*q, 3, status, bound))) return;
  if (w != 2 && (bad_closed(*x, 4, status, bound) || bad_closed(*y, 5, status, bound))) return;
  if (w != 3 && bad_low(*a, true, 6, status, bound)) return;
  if (w != 4 && bad_low(*b, true, 7, status, bound)) return;
  if (w != 1 && bad_sum(*p + *q, 3, status, bound)) return;
  if (w != 2 && bad_sum(*x + *y, 4, status, bound)) return;
  *status = 0;
  if (w == 1) {
    cumbet(*x, *y, *a, *b, p, q);
    return;
  }
  const bool use_p = *p <= *q;
  const double pv = *p, qv = *q;
  int qleft = 0, fst;
  double cum, ccum;
  if (w == 2) {
    // Search x when the lower tail is the smaller one, else y, keeping the
    // pair complementary after every step.
    if (use_p) {
      fst = run_dzror(
          x,
          [&](double v, double *fx) {
            *y = 1.0 - v;
            cumbet(v, *y, *a, *b, &cum, &ccum);
            *fx = cum - pv;
            return true;
          },
          &qleft);
    } else {
      // Searching y lets an answer such as y = 1e-20 be resolved, which x = 1 - y could not
      // represent.
      fst = run_dzror(
          y,
          [&](double v, double *fx) {
            *x = 1.0 - v;
            cumbet(*x, v, *a, *b, &cum, &ccum);
            *fx = ccum - qv;
            return true;
          },
          &qleft);
    }
    finish_search(fst, qleft, 0.0, 1.0, status, bound);
    return;
  }
  double *var = (w == 3) ? a : b;
  *var = 5.0;
  // The function ignores its argument and reads *a and *b, so it depends on the search storing
  // each trial value through var before the call.
  fst = run_dinvr(
      var, TINY, HUGE_, RELTOL,
      [&](double, double *fx) {
        cumbet(*x, *y, *a, *b, &cum, &ccum);
        *fx = tail_diff(use_p, pv, qv, cum, ccum);
        return true;
      },
      &qleft);
  finish_search(fst, qleft, TINY, HUGE_, status, bound);
}

void kova_cdf_bin(int *which, double *p, double *q, double *s, double *xn, double *pr, double *ompr,
                  int *status, double *bound) {
  const int w = *which;
  if (bad_which(w, 4, status, bound)) return;
  if (w != 1 && (bad_closed(*p, 2, status, bound) || bad_closed(*q, 3, status, bound))) return;
  if (w != 3 && bad_low(*xn, true, 5, status, bound)) return;
  if (w != 2) {
    if (bad_low(*s, false, 4, status, bound)) return;
    // Comparable only when both are inputs, so which 3 skips it: s = 7 with xn = 5 gives status -4
    // and bound 5.
    if (w != 3 && *s > *xn) {
      *status = -4;
      *bound = *xn;
      return;
    }
  }
  if (w != 4 && (bad_closed(*pr, 6, status, bound) || bad_closed(*ompr, 7, status, bound))) return;
  if (w != 1 && bad_sum(*p + *q, 3, status, bound)) return;
  if (w != 4 && bad_sum(*pr + *ompr, 4, status, bound)) return;
  *status = 0;
  if (w == 1) {
    cumbin(*s, *xn, *pr, *ompr, p, q);
    return;
  }
  const bool use_p = *p <= *q;
  const double pv = *p, qv = *q;
  int qleft = 0, fst;
  double cum, ccum;
  // Reads all four variables through their pointers, so the unknown must hold the trial value
  // before each call. The probability searches below also have to refresh the complement first, or
  // cumbin would get a pair that does not sum to 1.
  auto eval = [&](double, double *fx) {
    cumbin(*s, *xn, *pr, *ompr, &cum, &ccum);
    *fx = tail_diff(use_p, pv, qv, cum, ccum);
    return true;
  };
  if (w == 2) {
    // The start 5 is moved into [0, xn] by the search when xn < 5.
    *s = 5.0;
    // cumbin is continuous in s, so the answer is not rounded and may lie between two integers.
    fst = run_dinvr(s, 0.0, *xn, RELTOL, eval, &qleft);
    finish_search(fst, qleft, 0.0, *xn, status, bound);
  } else if (w == 3) {
    *xn = 5.0;
    fst = run_dinvr(xn, TINY, HUGE_, RELTOL, eval, &qleft);
    finish_search(fst, qleft, TINY, HUGE_, status, bound);
  } else {
    if (use_p) {
      fst = run_dzror(
          pr,
          [&](double v, double *fx) {
            *ompr = 1.0 - v;
            return eval(v, fx);
          },
          &qleft);
    } else {
      fst = run_dzror(
          ompr,
          [&](double v, double *fx) {
            *pr = 1.0 - v;
            return eval(v, fx);
          },
          &qleft);
    }
    finish_search(fst, qleft, 0.0, 1.0, status, bound);
  }
}

void kova_cdf_chi(int *which, double *p, double *q, double *x, double *df, int *status,
                  double *bound) {
  const int w = *which;
  if (bad_which(w, 3, status, bound)) return;
  if (w != 1 && (bad_closed(*p, 2, status, bound) || bad_open(*q, 3, status, bound))) return;
  if (w != 2 && bad_low(*x, false, 4, status, bound)) return;
  if (w != 3 && bad_low(*df, true, 5, status, bound)) return;
  if (w != 1 && bad_sum(*p + *q, 3, status, bound)) return;
  *status = 0;
  if (w == 1) {
    cumchi(*x, *df, p, q);
    // Proper probabilities do not exceed 1 and the failure signal is 2, so 1.5 separates them.
    if (*p > 1.5) *status = KERNEL_FAILED;
    return;
  }
  const bool use_p = *p <= *q;
  const double pv = *p, qv = *q;
  int qleft = 0;
  double cum, ccum;
  auto eval = [&](double, double *fx) {
    cumchi(*x, *df, &cum, &ccum);
    // The incomplete gamma ratio signals bad arguments by a value of 2.
    if ((use_p ? cum : ccum) > 1.5) return false;
    *fx = tail_diff(use_p, pv, qv, cum, ccum);
    return true;
  };
  double *var = (w == 2) ? x : df;
  // x may be 0, but df must stay positive, so its search starts at TINY.
  const double lo = (w == 2) ? 0.0 : TINY;
  *var = 5.0;
  // For df = 2 and p = 0.4 the start 5 gives 0.918 - 0.4 > 0, so the search steps downward and
  // settles near 1.02.
  const int fst = run_dinvr(var, lo, HUGE_, RELTOL, eval, &qleft);
  finish_search(fst, qleft, lo, HUGE_, status, bound);
}

void kova_cdf_f(int *which, double *p, double *q, double *f, double *dfn, double *dfd, int *status,
                double *bound) {
  const int w = *which;
  if (bad_which(w, 4, status, bound)) return;
  if (w != 1 && (bad_closed(*p, 2, status, bound) || bad_open(*q, 3, status, bound))) return;
  if (w != 2 && bad_low(*f, false, 4, status, bound)) return;
  if (w != 3 && bad_low(*dfn, true, 5, status, bound)) return;
  if (w != 4 && bad_low(*dfd, true, 6, status, bound)) return;
  if (w != 1 && bad_sum(*p + *q, 3, status, bound)) return;
  *status = 0;
  if (w == 1) {
    cumf(*f, *dfn, *dfd, p, q);
    return;
  }
  const bool use_p = *p <= *q;
  const double pv = *p, qv = *q;
  int qleft = 0;
  double cum, ccum;
  auto eval = [&](double, double *fx) {
    cumf(*f, *dfn, *dfd, &cum, &ccum);
    *fx = tail_diff(use_p, pv, qv, cum, ccum);
    return true;
  };
  double *var = (w == 2) ? f : (w == 3) ? dfn : dfd;
  const double lo = (w == 2) ? 0.0 : TINY;
  *var = 5.0;
  const int fst = run_dinvr(var, lo, HUGE_, RELTOL, eval, &qleft);
  finish_search(fst, qleft, lo, HUGE_, status, bound);
}

void kova_cdf_gam(int *which, double *p, double *q, double *x, double *shape, double *scale,
                  int *status, double *bound) {
  const int w = *which;
  if (bad_which(w, 4, status, bound)) return;
  if (w != 1 && (bad_closed(*p, 2, status, bound) || bad_open(*q, 3, status, bound))) return;
  if (w != 2 && bad_low(*x, false, 4, status, bound)) return;
  if (w != 3 && bad_low(*shape, true, 5, status, bound)) return;
  if (w != 4 && bad_low(*scale, true, 6, status, bound)) return;
  if (w != 1 && bad_sum(*p + *q, 3, status, bound)) return;
  *status = 0;
  if (w == 1) {
    // scale multiplies x, so it acts as a rate; the kernels see only the product.
    cumgam(*x * *scale, *shape, p, q);
    if (*p > 1.5) *status = KERNEL_FAILED;
    return;
  }
  if (w == 2 || w == 4) {
    double xx = 0.0, x0 = 0.0;
    int ierr = 0;
    // Inverts directly for the product xx = x * scale, so x and scale each follow by one division:
    // xx = 6 with scale = 2 gives x = 3. Only a negative ierr counts as failure.
    gaminv(shape, &xx, &x0, p, q, &ierr);
    if (ierr < 0) {
      *status = KERNEL_FAILED;
      return;
    }
    if (w == 2) {
      *x = xx / *scale;
    } else if (*x > 0.0) {
      *scale = xx / *x;
    } else if (xx > 0.0) {
      // P[X <= 0] = 0 for every scale: a positive p needs an infinite one.
      *status = 2;
      *bound = HUGE_;
    }  // p = 0 at x = 0 holds for every scale: the scale is left as it is
    return;
  }
  const bool use_p = *p <= *q;
  // The product stays fixed while shape varies, so it is formed once.
  const double pv = *p, qv = *q, z = *x * *scale;
  int qleft = 0;
  double cum, ccum;
  *shape = 5.0;
  const int fst = run_dinvr(
      shape, TINY, HUGE_, RELTOL,
      [&](double v, double *fx) {
        cumgam(z, v, &cum, &ccum);
        if ((use_p ? cum : ccum) > 1.5) return false;
        *fx = tail_diff(use_p, pv, qv, cum, ccum);
        return true;
      },
      &qleft);
  finish_search(fst, qleft, TINY, HUGE_, status, bound);
}

void kova_cdf_nbn(int *which, double *p, double *q, double *s, double *xn, double *pr, double *ompr,
                  int *status, double *bound) {
  const int w = *which;
  if (bad_which(w, 4, status, bound)) return;
  if (w != 1 && (bad_closed(*p, 2, status, bound) || bad_open(*q, 3, status, bound))) return;
  if (w != 2 && bad_low(*s, false, 4, status, bound)) return;
  if (w != 3 && bad_low(*xn, false, 5, status, bound)) return;
  if (w != 4 && (bad_closed(*pr, 6, status, bound) || bad_closed(*ompr, 7, status, bound))) return;
  if (w != 1 && bad_sum(*p + *q, 3, status, bound)) return;
  if (w != 4 && bad_sum(*pr + *ompr, 4, status, bound)) return;
  *status = 0;
  if (w == 1) {
    cumnbn(*s, *xn, *pr, *ompr, p, q);
    return;
  }
  const bool use_p = *p <= *q;
  const double pv = *p, qv = *q;
  int qleft = 0, fst;
  double cum, ccum;
  auto eval = [&](double, double *fx) {
    cumnbn(*s, *xn, *pr, *ompr, &cum, &ccum);
    *fx = tail_diff(use_p, pv, qv, cum, ccum);
    return true;
  };
  if (w == 2 || w == 3) {
    double *var = (w == 2) ? s : xn;
    *var = 5.0;
    // s and xn may both be 0, so one lower limit serves both searches.
    fst = run_dinvr(var, 0.0, HUGE_, RELTOL, eval, &qleft);
    finish_search(fst, qleft, 0.0, HUGE_, status, bound);
    return;
  }
  if (use_p) {
    fst = run_dzror(
        pr,
        [&](double v, double *fx) {
          *ompr = 1.0 - v;
          return eval(v, fx);
        },
        &qleft);
  } else {
    fst = run_dzror(
        ompr,
        [&](double v, double *fx) {
          *pr = 1.0 - v;
          return eval(v, fx);
        },
        &qleft);
  }
  finish_search(fst, qleft, 0.0, 1.0, status, bound);
}

void kova_cdf_poi(int *which, double *p, double *q, double *s, double *xlam, int *status,
                  double *bound) {
  const int w = *which;
  if (bad_which(w, 3, status, bound)) return;
  if (w != 1 && (bad_closed(*p, 2, status, bound) || bad_open(*q, 3, status, bound))) return;
  if (w != 2 && bad_low(*s, false, 4, status, bound)) return;
  if (w != 3 && bad_low(*xlam, false, 5, status, bound)) return;
  if (w != 1 && bad_sum(*p + *q, 3, status, bound)) return;
  *status = 0;
  if (w == 1) {
    cumpoi(*s, *xlam, p, q);
    return;
  }
  const bool use_p = *p <= *q;
  const double pv = *p, qv = *q;
  int qleft = 0;
  double cum, ccum;
  double *var = (w == 2) ? s : xlam;
  *var = 5.0;
  // There may be no solution: with xlam = 1 and p = 0.2, s = 0 already gives 0.368. dinvr then
  // ends with status -1 and qleft set, and finish_search receives that with the limits.
  const int fst = run_dinvr(
      var, 0.0, HUGE_, RELTOL,
      [&](double, double *fx) {
        cumpoi(*s, *xlam, &cum, &ccum);
        *fx = tail_diff(use_p, pv, qv, cum, ccum);
        return true;
      },
      &qleft);
  finish_search(fst, qleft, 0.0, HUGE_, status, bound);
}

void kova_cdf_t(int *which, double *p, double *q, double *t, double *df, int *status,
                double *bound) {
  const int w = *which;
  if (bad_which(w, 3, status, bound)) return;
  // p = 0 is refused here as well as q = 0, because t is unbounded on both sides. t itself has no
  // range test.
  if (w != 1 && (bad_open(*p, 2, status, bound) || bad_open(*q, 3, status, bound))) return;
  if (w != 3 && bad_low(*df, true, 5, status, bound)) return;
  if (w != 1 && bad_sum(*p + *q, 3, status, bound)) return;
  *status = 0;
  if (w == 1) {
    cumt(*t, *df, p, q);
    return;
  }
  const bool use_p = *p <= *q;
  const double pv = *p, qv = *q;
  int qleft = 0;
  double cum, ccum;
  auto eval = [&](double, double *fx) {
    cumt(*t, *df, &cum, &ccum);
    *fx = tail_diff(use_p, pv, qv, cum, ccum);
    return true;
  };
  if (w == 2) {
    // Start from the normal quantile corrected by the asymptotic expansion
    // in 1/df (Abramowitz and Stegun 26.7.5); an overflowing start is moved
    // to the end of the range by the search.
    const double z = dinvnr(p, q);
    // The expansion is taken in |z| and the sign restored afterwards, using the symmetry of the
    // distribution. For p = 0.975 and df = 10, h = 1.96 gives t0 = 2.228, already close to the
    // answer.
    const double h = std::fabs(z), nu = *df;
    const double h2 = h * h, h3 = h2 * h, h5 = h3 * h2, h7 = h5 * h2, h9 = h7 * h2;
    double t0 = h + (h3 + h) / (4.0 * nu) + (5.0 * h5 + 16.0 * h3 + 3.0 * h) / (96.0 * nu * nu) +
                (3.0 * h7 + 19.0 * h5 + 17.0 * h3 - 15.0 * h) / (384.0 * nu * nu * nu) +
                (79.0 * h9 + 776.0 * h7 + 1482.0 * h5 - 1920.0 * h3 - 945.0 * h) /
                    (92160.0 * nu * nu * nu * nu);
    // For extremely small df the expansion overflows (inf - inf may give a
    // not-a-number); the answer then lies far out in the tail.
    if (std::isnan(t0) && !std::isnan(z) && !std::isnan(nu)) t0 = HUGE_;
    if (*p < 0.5) t0 = -t0;
    *t = t0;
    // dinvr asks for both ends of its range first, so cumt is evaluated at |t| = 1e300 and needs
    // its logarithmic branch.
    const int fst = run_dinvr(t, -HUGE_, HUGE_, RELTOL, eval, &qleft);
    finish_search(fst, qleft, -HUGE_, HUGE_, status, bound);
    return;
  }
  *df = 5.0;
  // The upper limit is 1e10 rather than HUGE_: by then the distribution is practically normal, and
  // larger df hardly changes the tails.
  const int fst = run_dinvr(df, TINY, 1e10, RELTOL, eval, &qleft);
  finish_search(fst, qleft, TINY, 1e10, status, bound);
}
