// Numerical integration: Gauss-Kronrod rules, the non-adaptive
// Gauss-Kronrod-Patterson sequence, globally adaptive integration with
// extrapolation (finite, infinite ranges, break points), composite rules and
// two-dimensional forms.
//
// The low-level routines (kova_dq*) follow the calling convention of the
// QUADPACK package: every argument is passed by address, every routine
// returns 0 and the results come back through the arguments. Accuracy asked:
// |I - result| <= max(epsabs, epsrel*|I|). Codes ier: 0 success, 1 limit of
// subintervals reached, 2 roundoff, 3 bad integrand behaviour, 4 roundoff in
// the extrapolation table, 5 divergent or slowly convergent, 6 invalid input.
#ifndef KOVA_QUADRATURE_H
#define KOVA_QUADRATURE_H

#include "kova/kova_func.h"
#include "kova/kova_vector.h"

// One Gauss-Kronrod pair on [a, b]: result, error estimate, integral of |f|
// and of |f - mean|.
int kova_dqk15(const KovaFunc *f, const double *a, const double *b, double *result, double *abserr,
               double *resabs, double *resasc);
int kova_dqk21(const KovaFunc *f, const double *a, const double *b, double *result, double *abserr,
               double *resabs, double *resasc);
int kova_dqk31(const KovaFunc *f, const double *a, const double *b, double *result, double *abserr,
               double *resabs, double *resasc);
int kova_dqk41(const KovaFunc *f, const double *a, const double *b, double *result, double *abserr,
               double *resabs, double *resasc);
int kova_dqk51(const KovaFunc *f, const double *a, const double *b, double *result, double *abserr,
               double *resabs, double *resasc);
int kova_dqk61(const KovaFunc *f, const double *a, const double *b, double *result, double *abserr,
               double *resabs, double *resasc);

// The 15-point pair on a piece [a, b] of (0, 1] of the range mapped by
// x = boun + dinf*(1 - t)/t: inf = 1 for (boun, +inf), -1 for (-inf, boun),
// 2 for (-inf, +inf) (the integrand then becomes f(x) + f(-x)).
int kova_dqk15i(const KovaFunc *f, const double *boun, const int *inf, const double *a,
                const double *b, double *result, double *abserr, double *resabs, double *resasc);

// Non-adaptive: 21-, 43- then 87-point rules until the tolerance is met.
// ier = 0 tolerance met, 1 not met by the 87-point rule, 6 invalid tolerances
// (epsabs <= 0 and epsrel < max(50*eps, 5e-29)): result, abserr, neval are 0.
int kova_dqng(const KovaFunc *f, const double *a, const double *b, const double *epsabs,
              const double *epsrel, double *result, double *abserr, int *neval, int *ier);

// Globally adaptive bisection with the pair selected by key (<= 1: 15 points,
// 2..5: 21..51, >= 6: 61); work arrays of limit entries.
int kova_dqage(const KovaFunc *f, const double *a, const double *b, const double *epsabs,
               const double *epsrel, const int *key, const int *limit, double *result,
               double *abserr, int *neval, int *ier, double *alist, double *blist, double *rlist,
               double *elist, int *iord, int *last);
// Adaptive bisection with the 21-point pair and epsilon extrapolation.
int kova_dqagse(const KovaFunc *f, const double *a, const double *b, const double *epsabs,
                const double *epsrel, const int *limit, double *result, double *abserr, int *neval,
                int *ier, double *alist, double *blist, double *rlist, double *elist, int *iord,
                int *last);
// kova_dqagse with each 21-point rule's abscissae handed to f at once: the
// same subdivisions and results as kova_dqagse on the same function values.
int kova_dqagse_vec(const KovaFuncVec *f, const double *a, const double *b, const double *epsabs,
                    const double *epsrel, const int *limit, double *result, double *abserr,
                    int *neval, int *ier, double *alist, double *blist, double *rlist,
                    double *elist, int *iord, int *last);
// Half-infinite or infinite range (inf = 1, -1, 2 as in kova_dqk15i).
int kova_dqagie(const KovaFunc *f, const double *bound, const int *inf, const double *epsabs,
                const double *epsrel, const int *limit, double *result, double *abserr, int *neval,
                int *ier, double *alist, double *blist, double *rlist, double *elist, int *iord,
                int *last);
// Adaptive with npts2 - 2 user break points (points, any order); pts, ndin
// hold npts2 entries, the others limit.
int kova_dqagpe(const KovaFunc *f, const double *a, const double *b, const int *npts2,
                const double *points, const double *epsabs, const double *epsrel, const int *limit,
                double *result, double *abserr, int *neval, int *ier, double *alist, double *blist,
                double *rlist, double *elist, double *pts, int *iord, int *level, int *ndin,
                int *last);
// Keeps the list of subintervals ordered by decreasing error estimate.
int kova_dqpsrt(const int *limit, const int *last, int *maxerr, double *ermax, const double *elist,
                int *iord, int *nrmax);
// Wynn's epsilon algorithm on epstab (52 entries, n used).
int kova_dqelg(int *n, double *epstab, double *result, double *abserr, double *res3la, int *nres);

// Composite rules with n subintervals, meth "rect", "trap" or "simpson".
// An unknown method name gives NaN.
double kova_integration(const KovaFunc *F, double x0, double x1, int n, const char *meth);
double kova_integration_2d(const KovaFunc2D *F, double x0, double x1, double y0, double y1, int nx,
                           int ny, const char *meth);

// Non-adaptive Gauss-Kronrod-Patterson (kova_dqng). Returns 0 when the
// tolerance was met, 1 otherwise (invalid tolerances included).
int kova_integration_GK(const KovaFunc *F, double x0, double x1, double epsabs, double epsrel,
                        double *result, double *abserr, int *neval);
int kova_integration_qng(const KovaFunc *F, double x0, double x1, double epsabs, double epsrel,
                         double *result, double *abserr, int *neval);

// Adaptive with extrapolation; either bound may be infinite. limit 0 = 750.
int kova_integration_qag(const KovaFunc *F, double x0, double x1, double epsabs, double epsrel,
                         int limit, double *result, double *abserr, int *neval);
// Adaptive with break points (finite bounds). limit 0 = 750.
int kova_integration_qagp(const KovaFunc *F, double x0, double x1, const KovaVect *breakpoints,
                          double epsabs, double epsrel, int limit, double *result, double *abserr,
                          int *neval);

// kova_dqng over y inside kova_dqng over x, on [x0, x1] x [y0, y1]. Returns 0
// when every integration met the tolerance, 1 otherwise.
int kova_integration_GK2D(const KovaFunc2D *F, double x0, double x1, double y0, double y1,
                          double epsabs, double epsrel, double *result, double *abserr, int *neval);
int kova_integration_qng_2d(const KovaFunc2D *F, double x0, double x1, double y0, double y1,
                            double epsabs, double epsrel, double *result, double *abserr,
                            int *neval);

#endif
