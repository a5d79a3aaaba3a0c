// Conventions shared by the complex Bessel kernels: machine constants, small
// complex helpers on split real/imaginary parts, underflow tests and the
// logarithm of the gamma function. Every argument is passed by address except
// the index of the machine-constant functions.
#ifndef KOVA_AMOS_H
#define KOVA_AMOS_H

// Machine constants of IEEE double precision.
// 1: smallest positive normalised number, 2: largest finite number,
// 3: 2^-53, 4: 2^-52, 5: log10(2). Other indices print
// "d1mach called with wrong argument" and give 0.
double kova_d1mach(int i);
// 9: largest int, 14: mantissa digits (53), 15: minimum exponent (-1021),
// 16: maximum exponent (1024). Other indices print "1imach called with wrong
// argument" and give 0.
int amos_i1mach(int i);
// 3: largest int, 4: base (2), 9: minimum exponent, 10: maximum exponent.
// Other indices print "ipmpar called with wrong argument" and give 0.
int kova_ipmpar(int i);

// Prints "Error in amos %s\n"; returns 0.
int amos_xerror(const char *message);
// Does nothing; returns 0.
int amos_fdump(void);

// |a|, computed without overflow.
double amos_azabs(double *ar, double *ai);
// b = exp(a).
int amos_azexp(double *ar, double *ai, double *br, double *bi);
// c = a * b.
int amos_zmlt(double *ar, double *ai, double *br, double *bi, double *cr, double *ci);
// c = a / b.
int amos_zdiv(double *ar, double *ai, double *br, double *bi, double *cr, double *ci);
// b = principal square root of a.
int amos_azsqrt(double *ar, double *ai, double *br, double *bi);
// b = principal logarithm of a; flag 1 (outputs unwritten) when a = 0.
int amos_azlog(double *ar, double *ai, double *br, double *bi, int *flag);
// nz = 1 when the scaled value y has lost its phase to underflow.
int amos_zuchk(double *yr, double *yi, int *nz, double *ascle, double *tol);
// Underflow test of the analytic-continuation sum s1 + s2.
int amos_zs1s2(double *zrr, double *zri, double *s1r, double *s1i, double *s2r, double *s2i,
               int *nz, double *ascle, double *alim, int *iuf);
// ln Gamma(z) for z > 0; flag 1 and 0.0 for z <= 0.
double amos_dgamln(double *z, int *flag);

#endif
