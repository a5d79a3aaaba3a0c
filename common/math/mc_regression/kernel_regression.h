// Gaussian-kernel regression of a response from N samples (X_i, T_i, Y_i) in
// d space dimensions and time:
//
//   m(x, t) = c Nm g0(c D),   c = a alpha b / (h_x^d h_t N),
//   D = sum_i W_i, Nm = sum_i W_i Y_i,
//   W_i = K((t - T_i)/h_t) prod_j K((x_j - X_ij)/h_x),
//
// over the samples inside the window |X_ij - x_j| < 4 h_x, |t - T_i| < 4 h_t,
// with the truncated Gaussian kernel K and the regularised reciprocal g0 of
// the estimated density; with its time derivative, space gradient and space
// Hessian.
//
// X holds one row of d coordinates per sample, T the sample times, Y the
// responses; the query point x has length d. N (a double) is the number of
// samples used: the first ceil(N) rows. A query whose length differs from
// X's columns, or an N beyond the rows of X, T or Y, gives NaN.
//
// alpha is a scale kept in this file and set by init_alpha; it multiplies
// every estimate, so the estimators are not re-entrant with respect to it.
#ifndef QUORVEL_COMMON_MATH_MC_REGRESSION_KERNEL_REGRESSION_H
#define QUORVEL_COMMON_MATH_MC_REGRESSION_KERNEL_REGRESSION_H

#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// K(u) = 0.3989422804 exp(-u^2/2) for |u| <= 4, K'(u) and K''(u); 0 beyond.
double Kx(double u);
double Kx_prime(double u);
double Kx_seconde(double u);
double Kt(double u);
double Kt_prime(double u);

// 0 below 1e-7, 1/p above 0.9999999, 2p - p^3 between; and its derivatives.
double g0(double p);
double g0_prime(double p);
double g0_seconde(double p);

// alpha = 2^(k + 2); returns it.
double init_alpha(int k);

// 1 when |Xrow[j] - x[j]| < 4 h_x for every coordinate of x and
// |t - t_i| < 4 h_t, else 0.
int test(const KovaVect *Xrow, const KovaVect *x, double t_i, double t, double h_x, double h_t);

// The samples X, T, Y and the number N of them used.
struct KernelSamples {
  const KovaMat *X;
  const KovaVect *T;
  const KovaVect *Y;
  double N;
};

// The bandwidths h_x, h_t and the factors a, b of c.
struct KernelScales {
  double h_x, h_t, a, b;
};

// m(x, t).
double operateur_noyau(const KernelSamples &s, const KovaVect *x, double t, const KernelScales &k);
// dm/dt.
double derive_t_operateur_noyau(const KernelSamples &s, const KovaVect *x, double t,
                                const KernelScales &k);
// grad_out := (dm/dx_k), resized to d.
void derive_x_operateur_noyau(KovaVect *grad_out, const KernelSamples &s, const KovaVect *x,
                              double t, const KernelScales &k);
// hess_out := (d2m/dx_k dx_l), resized to d x d (symmetric).
void derive_xx_operateur_noyau(KovaMat *hess_out, const KernelSamples &s, const KovaVect *x,
                               double t, const KernelScales &k);

#endif
