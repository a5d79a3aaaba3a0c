// Distribution solvers: for each law, any one quantity (the tail
// probabilities, the variate or one parameter) from the others.
//
// Calling convention (shared with the normal solver kova_cdf_nor): every
// argument by address, in the order which, p, q, variate, parameters,
// status, bound. which 1 computes p = P[X <= variate] and q = 1 - p; which 2
// the variate; each higher which one parameter. On return:
//   status 0    success (bound not written)
//   status -1   which out of range; bound 1 (which < 1) or the largest which
//   status -k   argument k (which is argument 1) out of range; bound = limit
//   status 1    the answer lies below the searched range; bound = lower limit
//   status 2    the answer lies above the searched range; bound = upper limit
//   status 3    abs(p + q - 1) > 3 eps; bound 0 if p + q < 0, else 1
//   status 4    x + y (beta) or pr + ompr (binomial, negative binomial)
//               differs from 1; bound 0 if the sum is negative, else 1
//   status 5    the search could not run: its start value is not a number
//               (a not-a-number argument), or its iteration cap was reached
//               (bound not written)
//   status 10   the incomplete gamma ratio failed (chi-square, gamma)
// The solvers share one static search state: not re-entrant, call them from
// one thread only.
#ifndef KOVA_CDF_H
#define KOVA_CDF_H

// Beta law: which 1 p,q; 2 x and y = 1 - x; 3 a; 4 b.
void kova_cdf_bet(int *which, double *p, double *q, double *x, double *y, double *a, double *b,
                  int *status, double *bound);
// Binomial law (s successes in xn trials): which 1 p,q; 2 s; 3 xn; 4 pr and
// ompr = 1 - pr.
void kova_cdf_bin(int *which, double *p, double *q, double *s, double *xn, double *pr, double *ompr,
                  int *status, double *bound);
// Chi-square law: which 1 p,q; 2 x; 3 df.
void kova_cdf_chi(int *which, double *p, double *q, double *x, double *df, int *status,
                  double *bound);
// F law: which 1 p,q; 2 f; 3 dfn; 4 dfd.
void kova_cdf_f(int *which, double *p, double *q, double *f, double *dfn, double *dfd, int *status,
                double *bound);
// Gamma law with density scale^shape x^(shape-1) exp(-scale x)/Gamma(shape)
// (scale is a rate): which 1 p,q; 2 x; 3 shape; 4 scale.
void kova_cdf_gam(int *which, double *p, double *q, double *x, double *shape, double *scale,
                  int *status, double *bound);
// Negative binomial law (s failures before the xn-th success): which 1 p,q;
// 2 s; 3 xn; 4 pr and ompr = 1 - pr.
void kova_cdf_nbn(int *which, double *p, double *q, double *s, double *xn, double *pr, double *ompr,
                  int *status, double *bound);
// Poisson law with mean xlam: which 1 p,q; 2 s; 3 xlam.
void kova_cdf_poi(int *which, double *p, double *q, double *s, double *xlam, int *status,
                  double *bound);
// Student t law: which 1 p,q; 2 t; 3 df.
void kova_cdf_t(int *which, double *p, double *q, double *t, double *df, int *status,
                double *bound);

// Non-central chi-square law (non-centrality pnonc): which 1 p,q; 2 x; 3 df;
// 4 pnonc. q is never read.
void kova_cdf_chn(int *which, double *p, double *q, double *x, double *df, double *pnonc,
                  int *status, double *bound);
// Non-central F law (non-centrality phonc): which 1 p,q; 2 f; 3 dfn; 4 dfd;
// 5 phonc. q is never read.
void kova_cdf_fnc(int *which, double *p, double *q, double *f, double *dfn, double *dfd,
                  double *phonc, int *status, double *bound);
// P[X <= x] for X non-central chi-square(df, ncp); 0 for x <= 0 with valid
// df and ncp, not-a-number for df <= 0 or ncp < 0.
double kova_cdfchi2n(double x, double df, double ncp);
// P[b X <= x] for the same X, also written into *result.
double kova_cdfbchi2n(double x, double df, double ncp, double b, double *result);

// Internal kernels, exported for the solvers' tests.
// Non-central chi-square and F distribution functions and complements.
void cumchn(double *x, double *df, double *pnonc, double *cum, double *ccum);
void cumfnc(double *f, double *dfn, double *dfd, double *phonc, double *cum, double *ccum);

// Reverse-communication root finders shared by the solvers. The caller
// stores the settings, sets *status = 0 (for dinvr, *x = start value) and
// calls; while *status comes back 1 it evaluates *fx = F(*x) - target and
// calls again. *status 0 ends with the answer in *x; -1 means no sign change
// was found (*qleft: the answer lies below the range, *qhi: F - target was
// positive where the search ended); -2 means the search could not run (a
// start value that is not a number) or reached its iteration cap.
void dstinv(double *small, double *big, double *absstp, double *relstp, double *stpmul,
            double *abstol, double *reltol);
void dinvr(int *status, double *x, double *fx, int *qleft, int *qhi);
void dstzr(double *xlo, double *xhi, double *abstol, double *reltol);
void dzror(int *status, double *x, double *fx, double *xlo, double *xhi, int *qleft, int *qhi);

#endif
