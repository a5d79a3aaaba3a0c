// Special functions: error reporting, polynomial evaluators, the gamma family
// (real and complex), error functions, incomplete gamma and exponential
// integrals, elementary kernels, rounding tools and machine constants.
#ifndef KOVA_SPECFUN_H
#define KOVA_SPECFUN_H

#include "kova/kova_complex.h"

// ---- Error reporting -------------------------------------------------------
// Codes passed to mtherr.
enum {
  KOVA_SF_DOMAIN = 1,
  KOVA_SF_SING = 2,
  KOVA_SF_OVERFLOW = 3,
  KOVA_SF_UNDERFLOW = 4,
  KOVA_SF_TLOSS = 5,
  KOVA_SF_PLOSS = 6,
  KOVA_SF_TOOMANY = 7
};
// Prints "<name>: <text> error\n" on stdout unless silenced; returns 0.
int mtherr(const char *name, int code);
// Silences / restores mtherr (printing is on at load).
void kova_deactivate_mtherr(void);
void kova_activate_mtherr(void);
// Prints "No accurate results obtained in <name>" unless silenced: the value
// returned has too few exact digits.
void kova_sf_report_inaccurate(const char *name);
// Count of failed evaluations reported while the messages were on (every
// report but an underflow or a partial loss of precision), since load. A
// caller that silences the messages takes the failures in hand itself.
unsigned long kova_sf_failures_reported(void);

// ---- Polynomial evaluators (coefficients highest power first) --------------
double polevl(double x, const double coef[], int N);
double p1evl(double x, const double coef[], int N);
double chbevl(double x, const double coef[], int n);

// ---- Gamma, beta, digamma ---------------------------------------------------
// Status results: 0 success, 1 failure (pole, overflow, NaN or infinite x).
int kova_sf_gamma_sgn(double x, double *value, int *sign);
int kova_sf_log_gamma_sgn(double x, double *value, int *sign);
double kova_sf_gamma(double x);
double kova_sf_log_gamma(double x);
double beta(double a, double b);
int kova_sf_lbeta(double a, double b, double *value, int *sign);
double lbeta(double a, double b);
double kova_sf_psi(double x);
double kova_sf_fact(int n);
double kova_sf_choose(int n, int k);

// ---- Complex gamma ----------------------------------------------------------
dcomplex Ctgamma(dcomplex z);
dcomplex Clgamma(dcomplex z);

// ---- Error functions and the Faddeeva function (machine precision) --------
dcomplex kova_sf_w(dcomplex z);
double kova_sf_w_im(double x);
dcomplex kova_sf_complex_erfcx(dcomplex z);
double kova_sf_erfcx(double x);
dcomplex kova_sf_complex_erf(dcomplex z);
double kova_sf_erf(double x);
dcomplex kova_sf_complex_erfi(dcomplex z);
double kova_sf_erfi(double x);
dcomplex kova_sf_complex_erfc(dcomplex z);
double kova_sf_erfc(double x);
dcomplex kova_sf_complex_dawson(dcomplex z);
double kova_sf_dawson(double x);
double kova_sf_log_erf(double x);
double kova_sf_log_erfc(double x);

// ---- Incomplete gamma, exponential integral, normal quantile ---------------
double kova_sf_gamma_inc_P(double a, double x);
double kova_sf_gamma_inc_Q(double a, double x);
// Upper incomplete gamma Gamma(a, x), also for a <= 0.
double kova_sf_gamma_inc(double a, double x);
// x with Q(a, x) = y0.
double igami(double a, double y0);
// E_n(x) = int_1^inf exp(-x t) t^-n dt.
double kova_sf_expint_En(int n, double x);
// x with Phi(x) = y.
double ndtri(double y);

// ---- Elementary kernels and rounding ----------------------------------------
// Nearest integer as a double, halves to even.
double kova_round(double x);
double kova_log1p(double x);
double kova_expm1(double x);
double kova_cosm1(double x);
int kova_iround(double x);
long kova_lround(double x);
double kova_fact(int n);
double kova_lgamma(double x);
double kova_tgamma(double x);
double kova_acosh(double x);
double kova_asinh(double x);
double kova_atanh(double x);

#endif
