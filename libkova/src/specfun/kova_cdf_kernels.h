// Kernels of the distribution solvers: the incomplete beta ratio, the
// incomplete gamma ratio and its inverse, and their small building blocks.
// Pointer arguments follow the distribution-solver convention.
#ifndef KOVA_CDF_KERNELS_H
#define KOVA_CDF_KERNELS_H

// 1/Gamma(a+1) - 1 for -0.5 <= a <= 1.5.
double gam1(double *a);
// ln Gamma(1+a) for -0.2 <= a <= 1.25.
double gamln1(double *a);
// ln(Gamma(b)/Gamma(a+b)) for b >= 8.
double algdiv(double *a, double *b);
// ln B(a0, b0) for positive arguments.
double betaln(double *a0, double *b0);
// erfc(x) when ind = 0, exp(x^2) erfc(x) otherwise.
double erfc1(int *ind, double *x);
// del(a0) + del(b0) - del(a0+b0), del the Stirling remainder; a0, b0 >= 8.
double stirling_del_sum(double a0, double b0);
// x - ln(1+x) for x > -1.
double x_minus_log1p(double x);
// x - 1 - ln x for x > 0.
double xm1_minus_log(double x);
// ln(1+a) for a > -1.
double log1p_rational(double a);
// Most negative (lower != 0) or largest (lower == 0) argument of exp.
double exp_arg_limit(int lower);

// Regularised incomplete gamma ratios P(a,x), Q(a,x) at accuracy level
// ind (0 highest); *ans = 2 signals bad arguments (qans then untouched).
void gratio(double *a, double *x, double *ans, double *qans, int *ind);
// x with P(a,x) = p, Q(a,x) = q; x0 > 0 is a starting value. ierr: 0 or the
// number of iterations on success, negative codes on failure.
void gaminv(double *a, double *x, double *x0, double *p, double *q, int *ierr);
// exp(-x) x^a / Gamma(a).
double rcomp(double *a, double *x);
// P and Q for a <= 1 with prefactor r = exp(-x) x^a / Gamma(a), series
// tolerance tol_s and continued-fraction tolerance tol_c.
void gamma_ratio_small_a(double a, double x, double r, double tol_s, double tol_c, double *p,
                         double *q);

// Regularised incomplete beta: w = I_x(a,b), w1 = 1 - w (y = 1 - x given
// separately); ierr 0 on success, 1..7 for bad arguments (w = w1 = 0).
void bratio(double *a, double *b, double *x, double *y, double *w, double *w1, int *ierr);
// I_x(a,b) by its power series (b <= 1 or b x <= 0.7).
double bpser(double *a, double *b, double *x, double *eps);
// I_x(a,b) - I_x(a+n,b), n >= 1.
double bup(double *a, double *b, double *x, double *y, int *n, double *eps);
// Adds the asymptotic expansion of I_x(a,b) to w (a >= 15, b <= 1).
void bgrat(double *a, double *b, double *x, double *y, double *w, double *eps, int *ierr);

#endif
