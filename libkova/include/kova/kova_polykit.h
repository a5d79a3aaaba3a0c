// Truncated power series held as coefficient arrays (a[i] is the coefficient
// of x^i) and the roots of a polynomial. Every result is truncated at the
// maximum degree MAXPOL set by polini. The kit's work arrays are
// process-wide: use it from one thread at a time.
#ifndef KOVA_POLYKIT_H
#define KOVA_POLYKIT_H

#include "kova/kova_complex.h"

// Maximum degree (0 at load), set by polini.
extern int MAXPOL;
// Taylor coefficients, degrees 0..16, of arctan x, sin x, cos x, arcsin x and
// (1 + x)^(1/2).
extern double patan[17];
extern double psin[17];
extern double pcos[17];
extern double pasin[17];
extern double psqrt[17];

// Sets MAXPOL and (re)allocates the work arrays. Returns 0, or 1 (with the
// report ("polini", 34) and no usable kit) when maxdeg < 0 or memory fails.
int polini(int maxdeg);
// Prints a[0..na] in exponent form with d digits (d clamped to 0..91).
void polprt(double a[], int na, int d);
void polclr(double a[], int n);
void polmov(double a[], int na, double b[]);
// c = a * b.
void polmul(double a[], int na, double b[], int nb, double c[]);
// c = b + a.
void poladd(double a[], int na, double b[], int nb, double c[]);
// c = b - a.
void polsub(double a[], int na, double b[], int nb, double c[]);
// c = b / a as a power series. Returns the number of powers of x the result
// must still be divided by (a[0] = 0 with b[0] != 0); an all-zero divisor
// reports ("poldiv", 2) and returns 0 with c untouched.
int poldiv(double a[], int na, double b[], int nb, double c[]);
// c(x) = b(a(x)).
void polsbt(double a[], int na, double b[], int nb, double c[]);
// a(x) by Horner's rule.
double poleva(double a[], int na, double x);
// ans = arctan(num/den), degree nn <= 16.
void polatn(double num[], double den[], double ans[], int nn);
// ans = sqrt(pol), degree nn <= 16.
void polsqt(double pol[], double ans[], int nn);
// y = sin(x), y = cos(x), degree nn <= 16.
void polsin(double x[], double y[], int nn);
void polcos(double x[], double y[], int nn);
// Roots of xcof[0] + xcof[1] z + ... + xcof[m] z^m into root[0..m-1]; cof
// holds m + 1 doubles of work space. Returns 0, or 1 (m <= 0), 2 (m > 36),
// 4 (xcof[m] = 0), 3 (a root not found).
int polrt(double xcof[], double cof[], int m, dcomplex root[]);

#endif
