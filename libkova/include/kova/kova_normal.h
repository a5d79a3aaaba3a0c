// The normal distribution: distribution function, quantile, density, the
// normal distribution solver and the bivariate normal distribution function.
#ifndef KOVA_NORMAL_H
#define KOVA_NORMAL_H

// Coefficients of the non-iterative inverse kova_inv_cdfnor (index 0 is the
// constant term).
extern const double InvNormal2P1[8];
extern const double InvNormal2Q1[8];
extern const double InvNormal2P2[8];
extern const double InvNormal2Q2[8];
extern const double InvNormal2P3[12];
extern const double InvNormal2Q3[9];

// Standard normal distribution function: P(N(0,1) <= x).
double cdf_nor(double x);
// The same function under the library's prefixed name.
double kova_cdfnor(double x);
// Standard normal density exp(-x^2/2)/sqrt(2 pi).
double kova_normal_density(double x);
// Standard normal quantile, no iteration; -inf at 0, +inf at 1 and NaN for u
// outside [0, 1] or NaN.
double kova_inv_cdfnor(double u);
// P(X < a, Y < b) for standard normal X, Y with correlation rho.
double kova_cdf2nor(double a, double b, double rho);

// Normal distribution solver (distribution-solver convention):
// which 1: p, q from x, mean, sd; 2: x from p, q, mean, sd;
// 3: mean from p, q, x, sd; 4: sd from p, q, x, mean.
// status 0 on success; on failure status and bound say which argument was
// wrong and which bound it crossed.
void kova_cdf_nor(int *which, double *p, double *q, double *x, double *mean, double *sd,
                  int *status, double *bound);

// Internal kernels exported for the other distribution solvers.
// cum = Phi(x), ccum = 1 - Phi(x), the smaller one computed directly.
void cumnor(const double *x, double *cum, double *ccum);
// x with Phi(x) = p (q = 1 - p), by Newton's method on cumnor.
double dinvnr(const double *p, const double *q);

#endif
