// Gauss-Kronrod kernels, the non-adaptive Gauss-Kronrod-Patterson sequence
// and the globally adaptive integrators with epsilon extrapolation.
//
// Subinterval numbers (iord, maxerr, last, nrmax) count from 1 as in the
// package's published form; entry k - 1 of a work array describes
// subinterval k. The I(arr, k) accessor hides the shift.
#include <algorithm>
#include <cmath>

#include "kova/kova_amos.h"
#include "kova/kova_object.h"
#include "kova/kova_quadrature.h"
#include "transforms/kova_gk_tables.h"

// Estimates definite integrals of a caller's function by sampling it with paired quadrature rules,
// where the gap between the two rules of a pair drives the error estimate. The fixed rules do one
// interval; the adaptive routines keep parallel arrays of subintervals, bisect the one chosen
// through the ordering in iord, and update running totals of area and error. After a bisection
// both halves must be stored before kova_dqpsrt picks the next subinterval. The extrapolating
// routines also feed successive areas to kova_dqelg and finally choose between its limit and the
// plain sum. Results, error estimates and the status ier go back through pointers.
#define I(arr, k) ((arr)[(k)-1])

namespace {

// Selector 1 is used below as the underflow threshold, 2 as the overflow threshold and 4 as the
// relative machine precision.
inline double d1mach(int i) { return kova_d1mach(i); }

inline double feval(const KovaFunc *f, double x) { return f->function(x, f->params); }

// The two corrections of the error estimate used throughout the package.
inline double correct_error(double abserr, double resabs, double resasc) {
  // The raw difference of two rules is rescaled by resasc, the integral of the deviation from the
  // mean, and then floored at the rounding level of resabs, the integral of the absolute value.
  const double epmach = d1mach(4), uflow = d1mach(1);
  // The power 1.5 shrinks small ratios and caps large ones. With resasc = 1, a raw error of 1e-6
  // becomes (2e-4)^1.5, about 2.8e-6, while any ratio from 0.005 up gives exactly resasc. The
  // adaptive routines rely on that equality to recognise an estimate that carries no information.
  if (resasc != 0.0 && abserr != 0.0)
    abserr = resasc * std::min(1.0, std::pow(200.0 * abserr / resasc, 1.5));
  // The guard keeps the product 50 * epmach * resabs above the underflow threshold before it is
  // used as a floor.
  if (resabs > uflow / (50.0 * epmach)) abserr = std::max(epmach * 50.0 * resabs, abserr);
  return abserr;
}

// Both conditions must hold for a rejection: a positive epsabs makes any epsrel acceptable, and
// with epsabs at zero or below epsrel must reach about 50 times machine precision.
inline bool invalid_tolerance(double epsabs, double epsrel) {
  return epsabs <= 0.0 && epsrel < std::max(50.0 * d1mach(4), 0.5e-28);
}

// One Gauss-Kronrod pair. nk + 1 Kronrod abscissae (the last is the centre),
// ng Gauss weights; xgk[1], xgk[3], ... are the Gauss abscissae; when the Gauss
// count is odd the centre belongs to the Gauss rule with weight wg[ng - 1].
//
// gk_points writes the 2 nk + 1 abscissae in the order the rule evaluates
// them: the centre, the Gauss pairs (centre - absc, centre + absc), then the
// Kronrod pairs; gk_sums forms the result and error estimates from the
// function values in that order.
constexpr int kMaxGkPoints = 61;

// Returns the number of points written, at most kMaxGkPoints for the rules here. With nk = 7, ng =
// 4 and a Gauss centre this is 1 centre, 3 Gauss pairs and 4 Kronrod pairs, so 15. The order is a
// contract with gk_sums, which reads the values back by position alone.
int gk_points(double a, double b, const double *xgk, int nk, int ng, bool gauss_centre, double *x) {
  const double centr = 0.5 * (a + b);
  const double hlgth = 0.5 * (b - a);
  int n = 0;
  x[n++] = centr;
  // When the centre is a Gauss point it uses up the last Gauss weight, leaving ng - 1 weights for
  // pairs.
  const int npairs_g = gauss_centre ? ng - 1 : ng;
  for (int j = 0; j < npairs_g; ++j) {
    const double absc = hlgth * xgk[2 * j + 1];
    x[n++] = centr - absc;
    x[n++] = centr + absc;
  }
  for (int jtwm1 = 0; jtwm1 < nk; jtwm1 += 2) {
    const double absc = hlgth * xgk[jtwm1];
    x[n++] = centr - absc;
    x[n++] = centr + absc;
  }
  return n;
}

void gk_sums(const double *fx, double a, double b, const double *wgk, const double *wg, int nk,
             int ng, bool gauss_centre, double *result, double *abserr, double *resabs,
             double *resasc) {
  // Values are filed by abscissa index, not by evaluation order, so that the rasc loop can match
  // them with wgk. Thirty entries cover the largest nk, that of the 61-point rule.
  double fv1[30], fv2[30];
  const double hlgth = 0.5 * (b - a);
  // The integral itself keeps the sign of b - a, but resabs, resasc and the error must stay
  // nonnegative when b < a, hence the absolute half-length.
  const double dhlgth = std::fabs(hlgth);
  int n = 0;
  const double fc = fx[n++];
  double resg = gauss_centre ? fc * wg[ng - 1] : 0.0;
  double resk = fc * wgk[nk];
  double rabs = std::fabs(resk);
  const int npairs_g = gauss_centre ? ng - 1 : ng;
  for (int j = 0; j < npairs_g; ++j) {
    // Gauss weight j belongs to Kronrod abscissa 2j + 1, so one function pair feeds both sums
    // without another evaluation.
    const int jtw = 2 * j + 1;
    const double fval1 = fx[n++];
    const double fval2 = fx[n++];
    fv1[jtw] = fval1;
    fv2[jtw] = fval2;
    const double fsum = fval1 + fval2;
    resg += wg[j] * fsum;
    resk += wgk[jtw] * fsum;
    rabs += wgk[jtw] * (std::fabs(fval1) + std::fabs(fval2));
  }
  for (int jtwm1 = 0; jtwm1 < nk; jtwm1 += 2) {
    const double fval1 = fx[n++];
    const double fval2 = fx[n++];
    fv1[jtwm1] = fval1;
    fv2[jtwm1] = fval2;
    const double fsum = fval1 + fval2;
    resk += wgk[jtwm1] * fsum;
    rabs += wgk[jtwm1] * (std::fabs(fval1) + std::fabs(fval2));
  }
  // The Kronrod weights on [-1, 1] add up to 2, so half the weighted sum approximates the mean of
  // f over the interval. rasc then measures how far f strays from that mean.
  const double reskh = resk * 0.5;
  double rasc = wgk[nk] * std::fabs(fc - reskh);
  for (int j = 0; j < nk; ++j)
    rasc += wgk[j] * (std::fabs(fv1[j] - reskh) + std::fabs(fv2[j] - reskh));
  *result = resk * hlgth;
  rabs *= dhlgth;
  rasc *= dhlgth;
  *resabs = rabs;
  *resasc = rasc;
  *abserr = correct_error(std::fabs((resk - resg) * hlgth), rabs, rasc);
}

void gk_kernel(const KovaFunc *f, double a, double b, const double *xgk, const double *wgk,
               const double *wg, int nk, int ng, bool gauss_centre, double *result, double *abserr,
               double *resabs, double *resasc) {
  // All points are generated before any evaluation, which lets the scalar path and gk21_vec share
  // the same point and summation code.
  double x[kMaxGkPoints], fx[kMaxGkPoints];
  const int n = gk_points(a, b, xgk, nk, ng, gauss_centre, x);
  for (int i = 0; i < n; ++i) fx[i] = feval(f, x[i]);
  gk_sums(fx, a, b, wgk, wg, nk, ng, gauss_centre, result, abserr, resabs, resasc);
}

// The 21-point pair with every abscissa handed to the vector function at once.
void gk21_vec(const KovaFuncVec *f, double a, double b, double *result, double *abserr,
              double *resabs, double *resasc) {
  double x[kMaxGkPoints], fx[kMaxGkPoints];
  const int n = gk_points(a, b, kova_gk_dqk21_xgk, 10, 5, false, x);
  f->function(x, fx, n, f->params);
  gk_sums(fx, a, b, kova_gk_dqk21_wgk, kova_gk_dqk21_wg, 10, 5, false, result, abserr, resabs,
          resasc);
}

// Common signature of the six finite-interval rules, which lets kova_dqage select one from a
// table. The outputs are result, abserr, resabs and resasc, in that order.
typedef int (*KernelFn)(const KovaFunc *, const double *, const double *, double *, double *,
                        double *, double *);

// Sum of the subinterval estimates.
double sum_rlist(const double *rlist, int last) {
  double s = 0.0;
  for (int k = 1; k <= last; ++k) s += I(rlist, k);
  return s;
}

}  // namespace

// Four Gauss weights serve three pairs and the centre. The interval ends come by pointer, as
// KernelFn demands, and the return value is 0 whatever the error estimate.
int kova_dqk15(const KovaFunc *f, const double *a, const double *b, double *result, double *abserr,
               double *resabs, double *resasc) {
  gk_kernel(f, *a, *b, kova_gk_dqk15_xgk, kova_gk_dqk15_wgk, kova_gk_dqk15_wg, 7, 4, true, result,
            abserr, resabs, resasc);
  return 0;
}

// With an even Gauss count the centre carries a Kronrod weight only: five Gauss pairs, five
// Kronrod pairs and the centre make 21 points.
int kova_dqk21(const KovaFunc *f, const double *a, const double *b, double *result, double *abserr,
               double *resabs, double *resasc) {
  gk_kernel(f, *a, *b, kova_gk_dqk21_xgk, kova_gk_dqk21_wgk, kova_gk_dqk21_wg, 10, 5, false, result,
            abserr, resabs, resasc);
  return 0;
}

int kova_dqk31(const KovaFunc *f, const double *a, const double *b, double *result, double *abserr,
               double *resabs, double *resasc) {
  gk_kernel(f, *a, *b, kova_gk_dqk31_xgk, kova_gk_dqk31_wgk, kova_gk_dqk31_wg, 15, 8, true, result,
            abserr, resabs, resasc);
  return 0;
}

int kova_dqk41(const KovaFunc *f, const double *a, const double *b, double *result, double *abserr,
               double *resabs, double *resasc) {
  gk_kernel(f, *a, *b, kova_gk_dqk41_xgk, kova_gk_dqk41_wgk, kova_gk_dqk41_wg, 20, 10, false,
            result, abserr, resabs, resasc);
  return 0;
}

int kova_dqk51(const KovaFunc *f, const double *a, const double *b, double *result, double *abserr,
               double *resabs, double *resasc) {
  gk_kernel(f, *a, *b, kova_gk_dqk51_xgk, kova_gk_dqk51_wgk, kova_gk_dqk51_wg, 25, 13, true, result,
            abserr, resabs, resasc);
  return 0;
}

// The largest pair: it fills the 61-point buffers of gk_kernel and the 30-entry value arrays of
// gk_sums exactly, so a larger rule would need both enlarged.
int kova_dqk61(const KovaFunc *f, const double *a, const double *b, double *result, double *abserr,
               double *resabs, double *resasc) {
  gk_kernel(f, *a, *b, kova_gk_dqk61_xgk, kova_gk_dqk61_wgk, kova_gk_dqk61_wg, 30, 15, false,
            result, abserr, resabs, resasc);
  return 0;
}

// Integrates over a piece [a, b] of (0, 1] after the substitution x = boun + dinf * (1 - t) / t,
// which maps t = 1 to boun and t near 0 to infinity. It expects 0 <= a < b, since the half-length
// is used without an absolute value. The wg table is indexed in step with wgk here, unlike the
// packed Gauss weights taken by gk_sums.
int kova_dqk15i(const KovaFunc *f, const double *boun, const int *inf, const double *a,
                const double *b, double *result, double *abserr, double *resabs, double *resasc) {
  const double *xgk = kova_gk_dqk15i_xgk, *wgk = kova_gk_dqk15i_wgk, *wg = kova_gk_dqk15i_wg;
  double fv1[7], fv2[7];
  // Gives -1 for inf = -1 and +1 for inf = 1 or 2, the direction in which x runs away from boun.
  const double dinf = std::min(1, *inf);
  const double centr = 0.5 * (*a + *b);
  const double hlgth = 0.5 * (*b - *a);
  double tabsc1 = *boun + dinf * (1.0 - centr) / centr;
  double fval1 = feval(f, tabsc1);
  // For the whole real line f(x) and f(-x) are added, folding both halves onto (0, 1]. This is
  // correct only with boun = 0, which kova_dqagie arranges.
  if (*inf == 2) fval1 += feval(f, -tabsc1);
  // The substitution brings a factor 1 / t^2. Dividing twice avoids forming t * t, which could
  // underflow for tiny t. With boun = 0 and t = 0.5 the point is x = 1 and the factor is 4.
  const double fc = (fval1 / centr) / centr;
  double resg = wg[7] * fc;
  double resk = wgk[7] * fc;
  double rabs = std::fabs(resk);
  for (int j = 0; j < 7; ++j) {
    const double absc = hlgth * xgk[j];
    const double absc1 = centr - absc;
    const double absc2 = centr + absc;
    tabsc1 = *boun + dinf * (1.0 - absc1) / absc1;
    const double tabsc2 = *boun + dinf * (1.0 - absc2) / absc2;
    fval1 = feval(f, tabsc1);
    double fval2 = feval(f, tabsc2);
    if (*inf == 2) {
      fval1 += feval(f, -tabsc1);
      fval2 += feval(f, -tabsc2);
    }
    fval1 = (fval1 / absc1) / absc1;
    fval2 = (fval2 / absc2) / absc2;
    fv1[j] = fval1;
    fv2[j] = fval2;
    const double fsum = fval1 + fval2;
    resg += wg[j] * fsum;
    resk += wgk[j] * fsum;
    rabs += wgk[j] * (std::fabs(fval1) + std::fabs(fval2));
  }
  const double reskh = resk * 0.5;
  double rasc = wgk[7] * std::fabs(fc - reskh);
  for (int j = 0; j < 7; ++j)
    rasc += wgk[j] * (std::fabs(fv1[j] - reskh) + std::fabs(fv2[j] - reskh));
  *result = resk * hlgth;
  rasc *= hlgth;
  rabs *= hlgth;
  *resabs = rabs;
  *resasc = rasc;
  *abserr = correct_error(std::fabs((resk - resg) * hlgth), rabs, rasc);
  return 0;
}

// Tries rules of 21, 43 and 87 points on the whole interval, reusing every earlier value, and
// stops at the first whose error meets the tolerance. There is no subdivision, so if the 87-point
// result still misses the tolerance it is returned with ier = 1.
int kova_dqng(const KovaFunc *f, const double *a, const double *b, const double *epsabs,
              const double *epsrel, double *result, double *abserr, int *neval, int *ier) {
  const double *x1 = kova_gk_dqng_x1, *w10 = kova_gk_dqng_w10, *x2 = kova_gk_dqng_x2;
  const double *w21a = kova_gk_dqng_w21a, *w21b = kova_gk_dqng_w21b, *x3 = kova_gk_dqng_x3;
  const double *w43a = kova_gk_dqng_w43a, *w43b = kova_gk_dqng_w43b, *x4 = kova_gk_dqng_x4;
  const double *w87a = kova_gk_dqng_w87a, *w87b = kova_gk_dqng_w87b;
  *result = 0.0;
  *abserr = 0.0;
  *neval = 0;
  *ier = 6;
  if (invalid_tolerance(*epsabs, *epsrel)) {
    kova_error_soft("Wrong values of epsabs and epsrel", "kova_dqng");
    return 0;
  }
  const double hlgth = 0.5 * (*b - *a);
  const double dhlgth = std::fabs(hlgth);
  const double centr = 0.5 * (*b + *a);
  const double fcentr = feval(f, centr);
  *neval = 21;
  *ier = 1;
  // savfun stores the pair sums f(centr + absc) + f(centr - absc): 10 after the first level, 21
  // after the second. The single values in fv1 to fv4 are needed only for resasc.
  double savfun[21], fv1[5], fv2[5], fv3[5], fv4[5];
  double res10 = 0.0, res21 = 0.0, res43 = 0.0, res87 = 0.0, resabs = 0.0, resasc = 0.0;
  for (int l = 1; l <= 3; ++l) {
    if (l == 1) {
      res21 = w21b[5] * fcentr;
      resabs = w21b[5] * std::fabs(fcentr);
      for (int k = 0; k < 5; ++k) {
        const double absc = hlgth * x1[k];
        const double fval1 = feval(f, centr + absc);
        const double fval2 = feval(f, centr - absc);
        const double fval = fval1 + fval2;
        // The 10-point rule uses just the five pairs of x1 and omits the centre; its result serves
        // solely as the comparison for the 21-point error.
        res10 += w10[k] * fval;
        res21 += w21a[k] * fval;
        resabs += w21a[k] * (std::fabs(fval1) + std::fabs(fval2));
        savfun[k] = fval;
        fv1[k] = fval1;
        fv2[k] = fval2;
      }
      for (int k = 0; k < 5; ++k) {
        const double absc = hlgth * x2[k];
        const double fval1 = feval(f, centr + absc);
        const double fval2 = feval(f, centr - absc);
        const double fval = fval1 + fval2;
        res21 += w21b[k] * fval;
        resabs += w21b[k] * (std::fabs(fval1) + std::fabs(fval2));
        savfun[5 + k] = fval;
        fv3[k] = fval1;
        fv4[k] = fval2;
      }
      *result = res21 * hlgth;
      resabs *= dhlgth;
      // resabs and resasc are computed at this level only; the two later levels reuse them when
      // correcting their own error estimates.
      const double reskh = 0.5 * res21;
      resasc = w21b[5] * std::fabs(fcentr - reskh);
      for (int k = 0; k < 5; ++k)
        resasc += w21a[k] * (std::fabs(fv1[k] - reskh) + std::fabs(fv2[k] - reskh)) +
                  w21b[k] * (std::fabs(fv3[k] - reskh) + std::fabs(fv4[k] - reskh));
      *abserr = std::fabs((res21 - res10) * hlgth);
      resasc *= dhlgth;
    } else if (l == 2) {
      res43 = w43b[11] * fcentr;
      *neval = 43;
      // Ten stored pair sums get new weights, and only 11 new pairs are evaluated, which takes the
      // count from 21 to 43.
      for (int k = 0; k < 10; ++k) res43 += savfun[k] * w43a[k];
      for (int k = 0; k < 11; ++k) {
        const double absc = hlgth * x3[k];
        const double fval = feval(f, absc + centr) + feval(f, centr - absc);
        res43 += fval * w43b[k];
        savfun[10 + k] = fval;
      }
      *result = res43 * hlgth;
      *abserr = std::fabs((res43 - res21) * hlgth);
    } else {
      res87 = w87b[22] * fcentr;
      *neval = 87;
      // The 21 stored pair sums are reweighted and 22 new pairs added, giving 43 + 44 = 87
      // evaluations.
      for (int k = 0; k < 21; ++k) res87 += savfun[k] * w87a[k];
      for (int k = 0; k < 22; ++k) {
        const double absc = hlgth * x4[k];
        res87 += w87b[k] * (feval(f, absc + centr) + feval(f, centr - absc));
      }
      *result = res87 * hlgth;
      *abserr = std::fabs((res87 - res43) * hlgth);
    }
    *abserr = correct_error(*abserr, resabs, resasc);
    // ier was set to 1 before the loop, so it changes only when a level passes this test.
    if (*abserr <= std::max(*epsabs, *epsrel * std::fabs(*result))) *ier = 0;
    if (*ier == 0) break;
  }
  return 0;
}

// Restores the descending error order in iord after a bisection and returns the subinterval at
// position nrmax with its error. The caller must already have stored both halves, with the larger
// error at maxerr and the smaller at last; only those two entries are then out of place, so two
// insertions are enough.
int kova_dqpsrt(const int *limit, const int *last, int *maxerr, double *ermax, const double *elist,
                int *iord, int *nrmax) {
  const int lst = *last;
  if (lst <= 2) {
    // At the first bisection the caller's placement of the larger error in entry 1 already gives
    // the order.
    I(iord, 1) = 1;
    I(iord, 2) = 2;
  } else {
    const double errmax = I(elist, *maxerr);
    // If bisection made the error larger, the entry may belong above position nrmax, so it climbs
    // while its predecessors are smaller. For nrmax = 1 nothing lies above it.
    if (*nrmax != 1) {
      const int ido = *nrmax - 1;
      for (int i = 1; i <= ido; ++i) {
        const int isucc = I(iord, *nrmax - 1);
        if (errmax <= I(elist, isucc)) break;
        I(iord, *nrmax) = isucc;
        --*nrmax;
      }
    }
    int jupbn = lst;
    // Only as many positions are kept sorted as the remaining bisections can use. With limit = 50
    // and last = 30 the list stops at 50 + 3 - 30 = 23 entries.
    if (lst > (*limit / 2 + 2)) jupbn = *limit + 3 - lst;
    const double errmin = I(elist, lst);
    const int jbnd = jupbn - 1;
    const int ibeg = *nrmax + 1;
    int i = ibeg;
    bool inserted = false;
    // Position nrmax is free, so larger entries move up one place until errmax fits. With errors
    // 0.3, 0.5, 0.1, old order 1, 2 and maxerr = 1, subinterval 2 moves to the front and the order
    // becomes 2, 1, 3.
    for (; i <= jbnd; ++i) {
      const int isucc = I(iord, i);
      if (errmax >= I(elist, isucc)) {
        inserted = true;
        break;
      }
      I(iord, i - 1) = isucc;
    }
    if (!inserted) {
      I(iord, jbnd) = *maxerr;
      I(iord, jupbn) = lst;
    } else {
      I(iord, i - 1) = *maxerr;
      int k = jbnd;
      bool placed = false;
      // The smaller error is inserted from the bottom, pushing lesser entries down one place. With
      // errors 0.6, 0.5, 0.55 and old order 1, 2 this moves 2 to position 3 and leaves position 2
      // for the new subinterval.
      for (int j = i; j <= jbnd; ++j) {
        const int isucc = I(iord, k);
        if (errmin < I(elist, isucc)) {
          I(iord, k + 1) = lst;
          placed = true;
          break;
        }
        I(iord, k + 1) = isucc;
        --k;
      }
      if (!placed) I(iord, i) = lst;
    }
  }
  *maxerr = I(iord, *nrmax);
  *ermax = I(elist, *maxerr);
  return 0;
}

// Applies the epsilon algorithm to a sequence whose newest element is at position n of epstab, and
// returns the extrapolated limit with an error estimate. epstab, n, res3la and nres carry state
// between calls, so the caller must keep them together and start nres at 0. n may come back
// smaller, and the caller appends its next element after that value. epstab needs 52 entries, two
// beyond limexp.
int kova_dqelg(int *n, double *epstab, double *result, double *abserr, double *res3la, int *nres) {
  const double epmach = d1mach(4), oflow = d1mach(2);
  const int limexp = 50;
  ++*nres;
  *abserr = oflow;
  *result = I(epstab, *n);
  if (*n < 3) {
    *abserr = std::max(*abserr, 5.0 * epmach * std::fabs(*result));
    return 0;
  }
  // The newest element moves up two places to start the new diagonal, and its old slot gets a huge
  // value that acts as e3 in the first step, making 1 / delta1 practically zero.
  I(epstab, *n + 2) = I(epstab, *n);
  const int newelm = (*n - 1) / 2;
  I(epstab, *n) = oflow;
  const int num = *n;
  int k1 = *n;
  bool converged = false;
  for (int i = 1; i <= newelm; ++i) {
    const int k2 = k1 - 1, k3 = k1 - 2;
    double res = I(epstab, k1 + 2);
    const double e0 = I(epstab, k3), e1 = I(epstab, k2), e2 = res;
    const double e1abs = std::fabs(e1);
    const double delta2 = e2 - e1, err2 = std::fabs(delta2);
    const double tol2 = std::max(std::fabs(e2), e1abs) * epmach;
    const double delta3 = e1 - e0, err3 = std::fabs(delta3);
    const double tol3 = std::max(e1abs, std::fabs(e0)) * epmach;
    if (err2 <= tol2 && err3 <= tol3) {
      // e0, e1 and e2 are equal to within machine accuracy: convergence.
      *result = res;
      *abserr = err2 + err3;
      converged = true;
      break;
    }
    // This slot holds an element of the previous diagonal, so it must be read before e1 replaces
    // it.
    const double e3 = I(epstab, k1);
    I(epstab, k1) = e1;
    const double delta1 = e1 - e3, err1 = std::fabs(delta1);
    const double tol1 = std::max(e1abs, std::fabs(e3)) * epmach;
    // Nearly equal neighbours would make one of the reciprocals below meaningless, so the table is
    // cut back to 2i - 1 elements instead.
    bool cut = err1 <= tol1 || err2 <= tol2 || err3 <= tol3;
    double ss = 0.0;
    if (!cut) {
      // For the sequence 1, 1.5, 1.75 the first step has delta2 = 0.25 and delta3 = 0.5, so ss = 4
      // - 2 = 2 and the new element is 1.5 + 1 / 2 = 2, the limit of that geometric series.
      ss = 1.0 / delta1 + 1.0 / delta2 - 1.0 / delta3;
      // A tiny ss would throw the new element to at least 1e4 times the size of e1, which is
      // treated as irregular behaviour of the table.
      cut = std::fabs(ss * e1) <= 1.0e-4;
    }
    if (cut) {
      // Two elements are very close: omit part of the table.
      *n = i + i - 1;
      break;
    }
    res = e1 + 1.0 / ss;
    I(epstab, k1) = res;
    k1 -= 2;
    const double error = err2 + std::fabs(res - e2) + err3;
    // The element with the smallest local error so far becomes the result; the others still stay
    // in the table.
    if (error > *abserr) continue;
    *abserr = error;
    *result = res;
  }
  if (!converged) {
    // A full table drops to 49 elements, so the caller's next append stays within limexp.
    if (*n == limexp) *n = 2 * (limexp / 2) - 1;
    // Every second entry moves down two places so the new diagonal takes the position of the old
    // one. With num = 5, entries 3, 5 and 7 go to 1, 3 and 5.
    int ib = ((num / 2) * 2 == num) ? 2 : 1;
    const int ie = newelm + 1;
    for (int i = 1; i <= ie; ++i) {
      const int ib2 = ib + 2;
      I(epstab, ib) = I(epstab, ib2);
      ib = ib2;
    }
    // After a cut or a full table the most recent n entries are kept and moved to the front; with
    // num = 5 and n = 3, entries 3 to 5 become 1 to 3.
    if (num != *n) {
      int indx = num - *n + 1;
      for (int i = 1; i <= *n; ++i) {
        I(epstab, i) = I(epstab, indx);
        ++indx;
      }
    }
    // The error is measured against the three previous results, so the first three regular calls
    // report the overflow value, which the callers' comparison with their current error cannot
    // accept.
    if (*nres < 4) {
      I(res3la, *nres) = *result;
      *abserr = oflow;
    } else {
      *abserr = std::fabs(*result - I(res3la, 3)) + std::fabs(*result - I(res3la, 2)) +
                std::fabs(*result - I(res3la, 1));
      I(res3la, 1) = I(res3la, 2);
      I(res3la, 2) = I(res3la, 3);
      I(res3la, 3) = *result;
    }
  }
  *abserr = std::max(*abserr, 5.0 * epmach * std::fabs(*result));
  return 0;
}

// Globally adaptive integration without extrapolation: the subinterval with the largest error is
// halved until the summed error meets the tolerance, a difficulty is flagged or limit subintervals
// exist. The five work arrays are indexed up to last and so need limit entries. ier is 1 at the
// limit, 2 for roundoff, 3 for an interval too small to halve usefully and 6 for bad tolerances.
int kova_dqage(const KovaFunc *f, const double *a, const double *b, const double *epsabs,
               const double *epsrel, const int *key, const int *limit, double *result,
               double *abserr, int *neval, int *ier, double *alist, double *blist, double *rlist,
               double *elist, int *iord, int *last) {
  const double epmach = d1mach(4), uflow = d1mach(1);
  *ier = 0;
  *neval = 0;
  *last = 0;
  *result = 0.0;
  *abserr = 0.0;
  I(alist, 1) = *a;
  I(blist, 1) = *b;
  I(rlist, 1) = 0.0;
  I(elist, 1) = 0.0;
  I(iord, 1) = 0;
  if (invalid_tolerance(*epsabs, *epsrel)) {
    *ier = 6;
    return 0;
  }
  int keyf = *key;
  // Keys outside 1 to 6 are clamped, to the 15-point rule below and the 61-point rule above.
  if (*key <= 0) keyf = 1;
  if (*key >= 7) keyf = 6;
  static const KernelFn rules[6] = {kova_dqk15, kova_dqk21, kova_dqk31,
                                    kova_dqk41, kova_dqk51, kova_dqk61};
  const KernelFn rule = rules[keyf - 1];
  // Each bisection costs two rule evaluations on top of the first one; with the 21-point rule
  // three bisections give 21 * 7 = 147 evaluations.
  int nbisect = 0;
  double defabs, resabs;
  // The last two outputs are resabs and resasc, so the local named resabs receives the deviation
  // integral. The bisection calls below shift the names again: there defab1 and defab2 hold it.
  rule(f, a, b, result, abserr, &defabs, &resabs);
  *last = 1;
  I(rlist, 1) = *result;
  I(elist, 1) = *abserr;
  I(iord, 1) = 1;
  double errbnd = std::max(*epsabs, *epsrel * std::fabs(*result));
  // The error is already at rounding level yet above the requested bound, so bisection could not
  // help.
  if (*abserr <= 50.0 * epmach * defabs && *abserr > errbnd) *ier = 2;
  if (*limit == 1) *ier = 1;
  // An error equal to the deviation integral means correct_error hit its cap, so the first
  // estimate is not believed even if it is within the bound. An error of exactly zero is accepted.
  if (!(*ier != 0 || (*abserr <= errbnd && *abserr != resabs) || *abserr == 0.0)) {
    double errmax = *abserr, area = *result, errsum = *abserr;
    int maxerr = 1, nrmax = 1, iroff1 = 0, iroff2 = 0;
    for (*last = 2; *last <= *limit; ++*last) {
      const int lst = *last;
      const double a1 = I(alist, maxerr);
      const double b1 = 0.5 * (I(alist, maxerr) + I(blist, maxerr));
      const double a2 = b1;
      const double b2 = I(blist, maxerr);
      double area1, error1, area2, error2, defab1, defab2;
      rule(f, &a1, &b1, &area1, &error1, &resabs, &defab1);
      rule(f, &a2, &b2, &area2, &error2, &resabs, &defab2);
      ++nbisect;
      const double area12 = area1 + area2;
      const double erro12 = error1 + error2;
      // The totals are updated by replacing the parent's share with that of its halves, which
      // avoids summing the arrays at every step.
      errsum = errsum + erro12 - errmax;
      area = area + area12 - I(rlist, maxerr);
      // Roundoff is counted only when neither half has a capped error, because a capped value says
      // nothing about rounding.
      if (defab1 != error1 && defab2 != error2) {
        // Halving changed the integral by at most 1 part in 1e5 and cut the error by no more than
        // 1 percent, a sign that rounding now dominates.
        if (std::fabs(I(rlist, maxerr) - area12) <= 1.0e-5 * std::fabs(area12) &&
            erro12 >= 0.99 * errmax)
          ++iroff1;
        if (lst > 10 && erro12 > errmax) ++iroff2;
      }
      I(rlist, maxerr) = area1;
      I(rlist, lst) = area2;
      errbnd = std::max(*epsabs, *epsrel * std::fabs(area));
      if (errsum > errbnd) {
        // Later tests overwrite earlier ones, so code 3 takes precedence over 1, and 1 over 2.
        // None is set once the tolerance is met.
        if (iroff1 >= 6 || iroff2 >= 20) *ier = 2;
        if (lst == *limit) *ier = 1;
        // Holds when the outer ends barely differ in size from the midpoint, within about 100
        // units of machine precision, so further halving could not separate them.
        if (std::max(std::fabs(a1), std::fabs(b2)) <=
            (1.0 + 100.0 * epmach) * (std::fabs(a2) + 1000.0 * uflow))
          *ier = 3;
      }
      // The half with the larger error must go in slot maxerr and the other in slot last, because
      // kova_dqpsrt assumes that order. The areas stored above fit the opposite case and are
      // therefore swapped here.
      if (error2 > error1) {
        I(alist, maxerr) = a2;
        I(alist, lst) = a1;
        I(blist, lst) = b1;
        I(rlist, maxerr) = area2;
        I(rlist, lst) = area1;
        I(elist, maxerr) = error2;
        I(elist, lst) = error1;
      } else {
        I(alist, lst) = a2;
        I(blist, maxerr) = b1;
        I(blist, lst) = b2;
        I(elist, maxerr) = error1;
        I(elist, lst) = error2;
      }
      kova_dqpsrt(limit, last, &maxerr, &errmax, elist, iord, &nrmax);
      if (*ier != 0 || errsum <= errbnd) break;
    }
    // A loop that runs out leaves last one past the limit, more than the number of subintervals
    // stored.
    if (*last > *limit) *last = *limit;
    *result = sum_rlist(rlist, *last);
    *abserr = errsum;
  }
  *neval = (keyf != 1) ? (10 * keyf + 1) * (2 * nbisect + 1) : 30 * nbisect + 15;
  return 0;
}

namespace {

// The shared body of the extrapolating routines on a finite interval
// (the 21-point pair) or on (0, 1] of a transformed range (the 15-point
// transformed pair).
struct ExtrapRule {
  const KovaFunc *f;
  // boun and inf matter only when this is set; they are the parameters of the kova_dqk15i
  // substitution.
  bool transformed;
  double boun;
  int inf;
  const KovaFuncVec *fv = nullptr;  // set: the 21-point pair on the vector function
  // A vector function takes precedence over the other two choices, so f may be null when fv is
  // set.
  void apply(double a, double b, double *result, double *abserr, double *resabs,
             double *resasc) const {
    if (fv != nullptr)
      gk21_vec(fv, a, b, result, abserr, resabs, resasc);
    else if (transformed)
      kova_dqk15i(f, &boun, &inf, &a, &b, result, abserr, resabs, resasc);
    else
      kova_dqk21(f, &a, &b, result, abserr, resabs, resasc);
  }
};

// Adaptive bisection combined with extrapolation of the successive areas, which speeds up
// convergence at end-point singularities. It works on the intervals longer than small first,
// extrapolates once their error is low, then halves small and repeats. The caller must have zeroed
// ier and stored a and b in the first entries of alist and blist.
void dqags_core(const ExtrapRule &rule, double a, double b, double small0, double epsabs,
                double epsrel, int limit, double *result, double *abserr, int *ier, double *alist,
                double *blist, double *rlist, double *elist, int *iord, int *last) {
  const double epmach = d1mach(4), uflow = d1mach(1), oflow = d1mach(2);
  int ierro = 0;
  double defabs, resabs;
  rule.apply(a, b, result, abserr, &defabs, &resabs);
  const double dres = std::fabs(*result);
  double errbnd = std::max(epsabs, epsrel * dres);
  *last = 1;
  I(rlist, 1) = *result;
  I(elist, 1) = *abserr;
  I(iord, 1) = 1;
  if (*abserr <= 100.0 * epmach * defabs && *abserr > errbnd) *ier = 2;
  if (limit == 1) *ier = 1;
  if (*ier != 0 || (*abserr <= errbnd && *abserr != resabs) || *abserr == 0.0) return;

  // 52 entries are what kova_dqelg needs for its 50-element table. The first element is the
  // unsplit estimate and the second is filled after the first bisection, hence numrl2 starts at 2.
  double rlist2[52], res3la[3];
  rlist2[0] = *result;
  double errmax = *abserr, area = *result, errsum = *abserr;
  int maxerr = 1;
  *abserr = oflow;
  int nrmax = 1, nres = 0, numrl2 = 2, ktmin = 0;
  bool extrap = false, noext = false;
  int iroff1 = 0, iroff2 = 0, iroff3 = 0;
  // ksgn is 1 when the integral is almost as large as the integral of the absolute value, so the
  // integrand hardly changes sign. The closing divergence test uses it.
  const int ksgn = (dres >= (1.0 - 50.0 * epmach) * defabs) ? 1 : -1;
  double small = 0.0, erlarg = 0.0, ertest = 0.0, correc = 0.0;
  bool sum_result = false;  // finish with the plain sum of the estimates

  for (*last = 2; *last <= limit; ++*last) {
    const int lst = *last;
    const double a1 = I(alist, maxerr);
    const double b1 = 0.5 * (I(alist, maxerr) + I(blist, maxerr));
    const double a2 = b1;
    const double b2 = I(blist, maxerr);
    // kova_dqpsrt overwrites errmax, and the parent's old error is still needed to update erlarg.
    const double erlast = errmax;
    double area1, error1, area2, error2, defab1, defab2;
    rule.apply(a1, b1, &area1, &error1, &resabs, &defab1);
    rule.apply(a2, b2, &area2, &error2, &resabs, &defab2);
    const double area12 = area1 + area2;
    const double erro12 = error1 + error2;
    errsum = errsum + erro12 - errmax;
    area = area + area12 - I(rlist, maxerr);
    if (defab1 != error1 && defab2 != error2) {
      if (std::fabs(I(rlist, maxerr) - area12) <= 1.0e-5 * std::fabs(area12) &&
          erro12 >= 0.99 * errmax) {
        // Roundoff seen while large intervals are being reduced for extrapolation is counted
        // apart, since five such cases set ierro.
        if (extrap)
          ++iroff2;
        else
          ++iroff1;
      }
      if (lst > 10 && erro12 > errmax) ++iroff3;
    }
    I(rlist, maxerr) = area1;
    I(rlist, lst) = area2;
    errbnd = std::max(epsabs, epsrel * std::fabs(area));
    if (iroff1 + iroff2 >= 10 || iroff3 >= 20) *ier = 2;
    // From here on the table is regarded as affected by roundoff: extrapolation no longer waits
    // for erlarg to drop, and the final error is increased by correc.
    if (iroff2 >= 5) ierro = 3;
    if (lst == limit) *ier = 1;
    if (std::max(std::fabs(a1), std::fabs(b2)) <=
        (1.0 + 100.0 * epmach) * (std::fabs(a2) + 1000.0 * uflow))
      *ier = 4;
    if (error2 > error1) {
      I(alist, maxerr) = a2;
      I(alist, lst) = a1;
      I(blist, lst) = b1;
      I(rlist, maxerr) = area2;
      I(rlist, lst) = area1;
      I(elist, maxerr) = error2;
      I(elist, lst) = error1;
    } else {
      I(alist, lst) = a2;
      I(blist, maxerr) = b1;
      I(blist, lst) = b2;
      I(elist, maxerr) = error1;
      I(elist, lst) = error2;
    }
    kova_dqpsrt(&limit, last, &maxerr, &errmax, elist, iord, &nrmax);
    if (errsum <= errbnd) {
      sum_result = true;
      break;
    }
    if (*ier != 0) break;
    // For an interval of length 1 small starts at 0.375, so halves count as large and quarters as
    // small. After one halving of small, quarters are large and eighths small.
    if (lst == 2) {
      small = small0;
      erlarg = errsum;
      ertest = errbnd;
      rlist2[1] = area;
      continue;
    }
    if (noext) continue;
    // erlarg is the error held by intervals longer than small. The parent leaves it, and the
    // halves enter only if they are still longer than small.
    erlarg -= erlast;
    if (std::fabs(b1 - a1) > small) erlarg += erro12;
    if (!extrap) {
      // Test whether the interval to be bisected next is the smallest one.
      if (std::fabs(I(blist, maxerr) - I(alist, maxerr)) > small) continue;
      extrap = true;
      // Position 1 holds the small interval with the largest error; starting at 2 passes over it
      // while larger intervals remain to be improved.
      nrmax = 2;
    }
    if (ierro != 3 && erlarg > ertest) {
      // Bisect the largest interval that is not small, if any.
      const int id = nrmax;
      // Matches the shortened list length in kova_dqpsrt, as entries beyond it are not kept in
      // order.
      int jupbnd = lst;
      if (lst > (2 + limit / 2)) jupbnd = limit + 3 - lst;
      bool found = false;
      for (int k = id; k <= jupbnd; ++k) {
        maxerr = I(iord, nrmax);
        errmax = I(elist, maxerr);
        if (std::fabs(I(blist, maxerr) - I(alist, maxerr)) > small) {
          found = true;
          break;
        }
        ++nrmax;
      }
      // Leaves maxerr, errmax and nrmax on the large interval found, so the next pass bisects that
      // one with extrap still set.
      if (found) continue;
    }
    // Perform extrapolation.
    ++numrl2;
    rlist2[numrl2 - 1] = area;
    double reseps, abseps;
    kova_dqelg(&numrl2, rlist2, &reseps, &abseps, res3la, &nres);
    // ktmin counts extrapolations since the last improvement. More than five, with an error
    // already far below errsum, means the table has stopped gaining accuracy.
    ++ktmin;
    if (ktmin > 5 && *abserr < 1.0e-3 * errsum) *ier = 5;
    if (abseps < *abserr) {
      ktmin = 0;
      *abserr = abseps;
      *result = reseps;
      // Remembers the error of the large intervals at the moment this result was accepted, for use
      // as a correction if roundoff is detected.
      correc = erlarg;
      ertest = std::max(epsabs, epsrel * std::fabs(reseps));
      if (*abserr <= ertest) break;
    }
    // Prepare bisection of the smallest interval.
    if (numrl2 == 1) noext = true;
    if (*ier == 5) break;
    // Returns to the interval with the largest error overall. With small halved, all present
    // intervals count as large again, so erlarg restarts from errsum.
    maxerr = I(iord, 1);
    errmax = I(elist, maxerr);
    nrmax = 1;
    extrap = false;
    small *= 0.5;
    erlarg = errsum;
  }
  if (*last > limit) *last = limit;

  if (!sum_result) {
    // Set the final result and error estimate.
    if (*abserr == oflow) {
      // The error still holds its initial overflow value, so no extrapolated result was accepted.
      sum_result = true;
    } else {
      bool divergence_test = true;
      if (*ier + ierro != 0) {
        if (ierro == 3) *abserr += correc;
        // Only ierro was set; code 3 records roundoff in the table and is lowered to 2 on exit.
        if (*ier == 0) *ier = 3;
        if (*result != 0.0 && area != 0.0) {
          // With both values nonzero the relative errors decide; the plain sum wins if its
          // relative error is smaller.
          if (*abserr / std::fabs(*result) > errsum / std::fabs(area)) sum_result = true;
        } else if (*abserr > errsum) {
          sum_result = true;
        } else if (area == 0.0) {
          // With a zero area the ratio of result to area below has no meaning.
          divergence_test = false;
        }
      }
      if (!sum_result && divergence_test) {
        // Skipped for a sign-changing integrand whose integral is within 1 percent of defabs,
        // where cancellation makes ratios unreliable. Otherwise an extrapolated value more than a
        // factor 100 away from the sum, or of opposite sign, is reported as divergence.
        if (!(ksgn == -1 && std::max(std::fabs(*result), std::fabs(area)) <= defabs * 0.01)) {
          if (0.01 > (*result / area) || (*result / area) > 100.0 || errsum > std::fabs(area))
            *ier = 6;
        }
      }
    }
  }
  if (sum_result) {
    *result = sum_rlist(rlist, *last);
    *abserr = errsum;
  }
  // Internal codes 3 to 6 are returned as 2 to 5, which merges roundoff in the table with ordinary
  // roundoff; 6 is thereby left to the callers for invalid input.
  if (*ier > 2) --*ier;
}

}  // namespace

// Finite-interval entry to dqags_core with the 21-point rule. The work arrays need limit entries
// each. With last subintervals there were 2 * last - 1 rule evaluations, so three subintervals
// give 42 * 3 - 21 = 105 function values.
int kova_dqagse(const KovaFunc *f, const double *a, const double *b, const double *epsabs,
                const double *epsrel, const int *limit, double *result, double *abserr, int *neval,
                int *ier, double *alist, double *blist, double *rlist, double *elist, int *iord,
                int *last) {
  *ier = 0;
  *neval = 0;
  *last = 0;
  *result = 0.0;
  *abserr = 0.0;
  I(alist, 1) = *a;
  I(blist, 1) = *b;
  I(rlist, 1) = 0.0;
  I(elist, 1) = 0.0;
  I(iord, 1) = 0;
  if (invalid_tolerance(*epsabs, *epsrel)) {
    *ier = 6;
    return 0;
  }
  const ExtrapRule rule{f, false, 0.0, 0};
  dqags_core(rule, *a, *b, std::fabs(*b - *a) * 0.375, *epsabs, *epsrel, *limit, result, abserr,
             ier, alist, blist, rlist, elist, iord, last);
  *neval = 42 * *last - 21;
  return 0;
}

// Same algorithm as kova_dqagse, but the function receives the 21 abscissae of a rule in one call.
// neval still counts points, not calls.
int kova_dqagse_vec(const KovaFuncVec *f, const double *a, const double *b, const double *epsabs,
                    const double *epsrel, const int *limit, double *result, double *abserr,
                    int *neval, int *ier, double *alist, double *blist, double *rlist,
                    double *elist, int *iord, int *last) {
  *ier = 0;
  *neval = 0;
  *last = 0;
  *result = 0.0;
  *abserr = 0.0;
  I(alist, 1) = *a;
  I(blist, 1) = *b;
  I(rlist, 1) = 0.0;
  I(elist, 1) = 0.0;
  I(iord, 1) = 0;
  if (invalid_tolerance(*epsabs, *epsrel)) {
    *ier = 6;
    return 0;
  }
  const ExtrapRule rule{nullptr, false, 0.0, 0, f};
  dqags_core(rule, *a, *b, std::fabs(*b - *a) * 0.375, *epsabs, *epsrel, *limit, result, abserr,
             ier, alist, blist, rlist, elist, iord, last);
  *neval = 42 * *last - 21;
  return 0;
}

// Infinite-range entry: dqags_core works on (0, 1] in the transformed variable, so alist and blist
// hold values of t, not of x. inf selects (bound, infinity) for 1, (-infinity, bound) for -1 and
// the whole line for 2.
int kova_dqagie(const KovaFunc *f, const double *bound, const int *inf, const double *epsabs,
                const double *epsrel, const int *limit, double *result, double *abserr, int *neval,
                int *ier, double *alist, double *blist, double *rlist, double *elist, int *iord,
                int *last) {
  *ier = 0;
  *neval = 0;
  *last = 0;
  *result = 0.0;
  *abserr = 0.0;
  I(alist, 1) = 0.0;
  I(blist, 1) = 1.0;
  I(rlist, 1) = 0.0;
  I(elist, 1) = 0.0;
  I(iord, 1) = 0;
  if (invalid_tolerance(*epsabs, *epsrel)) {
    *ier = 6;
    return 0;
  }
  // The folding of the whole line is centred on zero, so the caller's bound is ignored there.
  const double boun = (*inf == 2) ? 0.0 : *bound;
  const ExtrapRule rule{f, true, boun, *inf};
  dqags_core(rule, 0.0, 1.0, 0.375, *epsabs, *epsrel, *limit, result, abserr, ier, alist, blist,
             rlist, elist, iord, last);
  *neval = 30 * *last - 15;
  // Each point of the folded rule calls the function at both x and -x.
  if (*inf == 2) *neval *= 2;
  return 0;
}

// Adaptive integration with extrapolation where the caller names interior break points. npts2 is
// their number plus 2, and they split the range into npts2 - 1 starting subintervals. It follows
// dqags_core but ranks subintervals by bisection level instead of length, since the starting
// pieces may differ widely in size.
int kova_dqagpe(const KovaFunc *f, const double *a, const double *b, const int *npts2,
                const double *points, const double *epsabs, const double *epsrel, const int *limit,
                double *result, double *abserr, int *neval, int *ier, double *alist, double *blist,
                double *rlist, double *elist, double *pts, int *iord, int *level, int *ndin,
                int *last) {
  const double epmach = d1mach(4);
  *ier = 0;
  *neval = 0;
  *last = 0;
  *result = 0.0;
  *abserr = 0.0;
  I(alist, 1) = *a;
  I(blist, 1) = *b;
  I(rlist, 1) = 0.0;
  I(elist, 1) = 0.0;
  I(iord, 1) = 0;
  I(level, 1) = 0;
  const int npts = *npts2 - 2;
  // limit must leave room for all npts + 1 starting subintervals.
  if (*npts2 < 2 || *limit <= npts || invalid_tolerance(*epsabs, *epsrel)) {
    *ier = 6;
    return 0;
  }
  // The work is done from the lower to the upper end, and the sign is put back on the result at
  // exit.
  const double sign = (*a > *b) ? -1.0 : 1.0;
  const double lo = std::min(*a, *b), hi = std::max(*a, *b);
  I(pts, 1) = lo;
  // The points are copied so that sorting leaves the caller's array unchanged. If a point lies
  // outside the range, the sort displaces lo or hi from its end, which the check afterwards
  // detects.
  for (int i = 1; i <= npts; ++i) I(pts, i + 1) = I(points, i);
  I(pts, npts + 2) = hi;
  const int nint = npts + 1;
  double a1 = I(pts, 1);
  if (npts != 0) {
    const int nintp1 = nint + 1;
    for (int i = 1; i <= nint; ++i)
      for (int j = i + 1; j <= nintp1; ++j)
        if (I(pts, i) > I(pts, j)) std::swap(I(pts, i), I(pts, j));
    // A NaN break point never compares greater, so check for it explicitly.
    bool bad = I(pts, 1) != lo || I(pts, nintp1) != hi;
    for (int i = 1; i <= nintp1 && !bad; ++i) bad = std::isnan(I(pts, i));
    if (bad) {
      *ier = 6;
      return 0;
    }
  }
  // Compute first integral and error approximations.
  double resabs = 0.0;
  for (int i = 1; i <= nint; ++i) {
    const double b1 = I(pts, i + 1);
    double area1, error1, defabs, resa;
    kova_dqk21(f, &a1, &b1, &area1, &error1, &defabs, &resa);
    *abserr += error1;
    *result += area1;
    // Marks a piece whose error equals its deviation integral, meaning the rule told nothing about
    // its true error.
    I(ndin, i) = (error1 == resa && error1 != 0.0) ? 1 : 0;
    resabs += defabs;
    I(level, i) = 0;
    I(elist, i) = error1;
    I(alist, i) = a1;
    I(blist, i) = b1;
    I(rlist, i) = area1;
    I(iord, i) = i;
    a1 = b1;
  }
  double errsum = 0.0;
  for (int i = 1; i <= nint; ++i) {
    // A marked piece gets the total error so that it is bisected early. With errors 0.2 (marked)
    // and 0.3 the entries become 0.5 and 0.3, and errsum is 0.8 although abserr is 0.5.
    if (I(ndin, i) == 1) I(elist, i) = *abserr;
    errsum += I(elist, i);
  }
  *last = nint;
  *neval = 21 * nint;
  const double dres = std::fabs(*result);
  double errbnd = std::max(*epsabs, *epsrel * dres);
  if (*abserr <= 100.0 * epmach * resabs && *abserr > errbnd) *ier = 2;
  if (nint != 1) {
    // Selection sort of iord by descending error; kova_dqpsrt depends on this order from its first
    // call.
    for (int i = 1; i <= npts; ++i) {
      int ind1 = I(iord, i), k = i;
      for (int j = i + 1; j <= nint; ++j) {
        const int ind2 = I(iord, j);
        if (I(elist, ind1) > I(elist, ind2)) continue;
        ind1 = ind2;
        k = j;
      }
      if (ind1 != I(iord, i)) {
        I(iord, k) = I(iord, i);
        I(iord, i) = ind1;
      }
    }
  }
  // Here limit equals the number of starting pieces, so there is no room for a bisection.
  if (*limit < *npts2) *ier = 1;
  if (*ier != 0 || *abserr <= errbnd) {
    if (*ier > 2) --*ier;
    *result *= sign;
    return 0;
  }

  const double uflow = d1mach(1), oflow = d1mach(2);
  double rlist2[52], res3la[3];
  rlist2[0] = *result;
  int maxerr = I(iord, 1);
  double errmax = I(elist, maxerr);
  double area = *result;
  // Unlike in dqags_core, the table starts with one element, because no fixed bisection supplies a
  // second.
  int nrmax = 1, nres = 0, numrl2 = 1, ktmin = 0;
  bool extrap = false, noext = false;
  double erlarg = errsum, ertest = errbnd, correc = 0.0;
  // Subintervals with level below levmax count as large. At first these are the unsplit pieces,
  // and each extrapolation pass raises the bound by one level.
  int levmax = 1;
  int iroff1 = 0, iroff2 = 0, iroff3 = 0, ierro = 0;
  *abserr = oflow;
  const int ksgn = (dres >= (1.0 - 50.0 * epmach) * resabs) ? 1 : -1;
  bool sum_result = false;

  // The starting pieces occupy entries 1 to npts2 - 1, so the first new half goes into entry
  // npts2.
  for (*last = *npts2; *last <= *limit; ++*last) {
    const int lst = *last;
    const int levcur = I(level, maxerr) + 1;
    const double aa1 = I(alist, maxerr);
    const double b1 = 0.5 * (I(alist, maxerr) + I(blist, maxerr));
    const double a2 = b1;
    const double b2 = I(blist, maxerr);
    const double erlast = errmax;
    double area1, error1, area2, error2, resa, defab1, defab2;
    kova_dqk21(f, &aa1, &b1, &area1, &error1, &resa, &defab1);
    kova_dqk21(f, &a2, &b2, &area2, &error2, &resa, &defab2);
    *neval += 42;
    const double area12 = area1 + area2;
    const double erro12 = error1 + error2;
    errsum = errsum + erro12 - errmax;
    area = area + area12 - I(rlist, maxerr);
    if (defab1 != error1 && defab2 != error2) {
      if (std::fabs(I(rlist, maxerr) - area12) <= 1.0e-5 * std::fabs(area12) &&
          erro12 >= 0.99 * errmax) {
        if (extrap)
          ++iroff2;
        else
          ++iroff1;
      }
      if (lst > 10 && erro12 > errmax) ++iroff3;
    }
    I(level, maxerr) = levcur;
    I(level, lst) = levcur;
    I(rlist, maxerr) = area1;
    I(rlist, lst) = area2;
    errbnd = std::max(*epsabs, *epsrel * std::fabs(area));
    if (iroff1 + iroff2 >= 10 || iroff3 >= 20) *ier = 2;
    if (iroff2 >= 5) ierro = 3;
    if (lst == *limit) *ier = 1;
    if (std::max(std::fabs(aa1), std::fabs(b2)) <=
        (1.0 + 100.0 * epmach) * (std::fabs(a2) + 1000.0 * uflow))
      *ier = 4;
    if (error2 > error1) {
      I(alist, maxerr) = a2;
      I(alist, lst) = aa1;
      I(blist, lst) = b1;
      I(rlist, maxerr) = area2;
      I(rlist, lst) = area1;
      I(elist, maxerr) = error2;
      I(elist, lst) = error1;
    } else {
      I(alist, lst) = a2;
      I(blist, maxerr) = b1;
      I(blist, lst) = b2;
      I(elist, maxerr) = error1;
      I(elist, lst) = error2;
    }
    kova_dqpsrt(limit, last, &maxerr, &errmax, elist, iord, &nrmax);
    if (errsum <= errbnd) {
      sum_result = true;
      break;
    }
    if (*ier != 0) break;
    if (noext) continue;
    erlarg -= erlast;
    // The halves still belong to the large group only if their level is below levmax.
    if (levcur + 1 <= levmax) erlarg += erro12;
    if (!extrap) {
      // The next candidate is still large, so ordinary bisection goes on before any extrapolation.
      if (I(level, maxerr) + 1 <= levmax) continue;
      extrap = true;
      nrmax = 2;
    }
    if (ierro != 3 && erlarg > ertest) {
      const int id = nrmax;
      int jupbnd = lst;
      if (lst > (2 + *limit / 2)) jupbnd = *limit + 3 - lst;
      bool found = false;
      // Walks down the error order for a subinterval that is still below the current level; if
      // none is found, the table gets a new element.
      for (int k = id; k <= jupbnd; ++k) {
        maxerr = I(iord, nrmax);
        errmax = I(elist, maxerr);
        if (I(level, maxerr) + 1 <= levmax) {
          found = true;
          break;
        }
        ++nrmax;
      }
      if (found) continue;
    }
    ++numrl2;
    rlist2[numrl2 - 1] = area;
    // kova_dqelg needs three elements to extrapolate, so the first pass merely stores its area and
    // moves on to the next level.
    if (numrl2 > 2) {
      double reseps, abseps;
      kova_dqelg(&numrl2, rlist2, &reseps, &abseps, res3la, &nres);
      ++ktmin;
      if (ktmin > 5 && *abserr < 1.0e-3 * errsum) *ier = 5;
      if (abseps < *abserr) {
        ktmin = 0;
        *abserr = abseps;
        *result = reseps;
        correc = erlarg;
        ertest = std::max(*epsabs, *epsrel * std::fabs(reseps));
        if (*abserr < ertest) break;
      }
      if (numrl2 == 1) noext = true;
      if (*ier >= 5) break;
    }
    maxerr = I(iord, 1);
    errmax = I(elist, maxerr);
    nrmax = 1;
    extrap = false;
    // The counterpart of halving small in dqags_core: subintervals one level deeper now count as
    // large, so all present ones enter erlarg again.
    ++levmax;
    erlarg = errsum;
  }
  if (*last > *limit) *last = *limit;

  if (!sum_result) {
    if (*abserr == oflow) {
      sum_result = true;
    } else {
      bool divergence_test = true;
      if (*ier + ierro != 0) {
        if (ierro == 3) *abserr += correc;
        if (*ier == 0) *ier = 3;
        if (*result != 0.0 && area != 0.0) {
          if (*abserr / std::fabs(*result) > errsum / std::fabs(area)) sum_result = true;
        } else if (*abserr > errsum) {
          sum_result = true;
        } else if (area == 0.0) {
          divergence_test = false;
        }
      }
      if (!sum_result && divergence_test) {
        // Same comparison as at the end of dqags_core, with resabs summed over the starting pieces
        // in the place of defabs.
        if (!(ksgn == -1 && std::max(std::fabs(*result), std::fabs(area)) <= resabs * 0.01)) {
          if (0.01 > (*result / area) || (*result / area) > 100.0 || errsum > std::fabs(area))
            *ier = 6;
        }
      }
    }
  }
  if (sum_result) {
    *result = sum_rlist(rlist, *last);
    *abserr = errsum;
  }
  // Codes above 2 drop by one as in dqags_core, so the 6 set for divergence leaves as 5 and does
  // not collide with the 6 for invalid input.
  if (*ier > 2) --*ier;
  *result *= sign;
  return 0;
}
