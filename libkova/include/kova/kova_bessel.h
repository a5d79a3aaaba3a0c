// Bessel, Hankel and Airy functions of complex argument and real order.
//
// Kernels: every argument by address, complex values as separate real and
// imaginary parts, results for the orders fnu, fnu+1, ..., fnu+n-1 in
// cyr[0..n-1], cyi[0..n-1]; kode 1 = unscaled, 2 = exponentially scaled;
// nz counts members set to zero by underflow; ierr: 0 normal, 1 bad input,
// 2 overflow, 3 reduced accuracy (computed), 4 argument or order too large
// (not computed), 5 no convergence (not computed). All return 0.
//
// Public functions (kova_bessel_*, kova_complex_bessel_*): one order, negative
// orders by reflection, kernel status reported through mtherr. Where the
// kernel computes nothing (ierr 1, 2, 4, 5) they return NaN (both parts for
// complex results), never an unset value.
#ifndef KOVA_BESSEL_H
#define KOVA_BESSEL_H

#include "kova/kova_complex.h"

// ---- Top-level kernels ------------------------------------------------------
int kova_zbesi(double *zr, double *zi, double *fnu, int *kode, int *n, double *cyr, double *cyi,
               int *nz, int *ierr);
int kova_zbesj(double *zr, double *zi, double *fnu, int *kode, int *n, double *cyr, double *cyi,
               int *nz, int *ierr);
int kova_zbesk(double *zr, double *zi, double *fnu, int *kode, int *n, double *cyr, double *cyi,
               int *nz, int *ierr);
int kova_zbesh(double *zr, double *zi, double *fnu, int *kode, int *m, int *n, double *cyr,
               double *cyi, int *nz, int *ierr);
int kova_zbesy(double *zr, double *zi, double *fnu, int *kode, int *n, double *cyr, double *cyi,
               int *nz, double *cwrkr, double *cwrki, int *ierr);
// Ai (id 0) or Ai' (id 1); kode 2 multiplies by exp(zeta), zeta = (2/3) z^(3/2).
int kova_zairy(double *zr, double *zi, int *id, int *kode, double *air, double *aii, int *nz,
               int *ierr);
// Bi (id 0) or Bi' (id 1); kode 2 multiplies by exp(-|Re zeta|).
int kova_zbiry(double *zr, double *zi, int *id, int *kode, double *bir, double *bii, int *ierr);
// Ratios I(fnu+k, z) / I(fnu+k-1, z), k = 1..n, by backward recurrence.
int kova_zrati(double *zr, double *zi, double *fnu, int *n, double *cyr, double *cyi, double *tol);

// ---- Internal kernels (Re z >= 0 unless stated; no argument checks) --------
int amos_zseri(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, double *tol, double *elim, double *alim);
int amos_zmlri(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, double *tol);
int amos_zasyi(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, double *rl, double *tol, double *elim, double *alim);
int amos_zbinu(double *zr, double *zi, double *fnu, int *kode, int *n, double *cyr, double *cyi,
               int *nz, double *rl, double *fnul, double *tol, double *elim, double *alim);
int amos_zwrsk(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, double *cwr, double *cwi, double *tol, double *elim, double *alim);
int amos_zunik(double *zr, double *zi, double *fnu, int *ikflg, int *ipmtr, double *tol, int *init,
               double *phir, double *phii, double *zeta1r, double *zeta1i, double *zeta2r,
               double *zeta2i, double *sumr, double *sumi, double *cwrkr, double *cwrki);
int amos_zunhj(double *zr, double *zi, double *fnu, int *ipmtr, double *tol, double *phir,
               double *phii, double *argr, double *argi, double *zeta1r, double *zeta1i,
               double *zeta2r, double *zeta2i, double *asumr, double *asumi, double *bsumr,
               double *bsumi);
int amos_zuoik(double *zr, double *zi, double *fnu, int *kode, int *ikflg, int *n, double *yr,
               double *yi, int *nuf, double *tol, double *elim, double *alim);
int amos_zuni1(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, int *nlast, double *fnul, double *tol, double *elim, double *alim);
int kova_zuni2(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, int *nlast, double *fnul, double *tol, double *elim, double *alim);
int amos_zbuni(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, int *nui, int *nlast, double *fnul, double *tol, double *elim,
               double *alim);
int amos_zbknu(double *zr, double *zi, double *fnu, int *kode, int *n, double *yr, double *yi,
               int *nz, double *tol, double *elim, double *alim);
int amos_zkscl(double *zrr, double *zri, double *fnu, int *n, double *yr, double *yi, int *nz,
               double *rzr, double *rzi, double *ascle, double *tol, double *elim);
int amos_zshch(double *zr, double *zi, double *cshr, double *cshi, double *cchr, double *cchi);
int amos_zacai(double *zr, double *zi, double *fnu, int *kode, int *mr, int *n, double *yr,
               double *yi, int *nz, double *rl, double *tol, double *elim, double *alim);
int amos_zacon(double *zr, double *zi, double *fnu, int *kode, int *mr, int *n, double *yr,
               double *yi, int *nz, double *rl, double *fnul, double *tol, double *elim,
               double *alim);
int amos_zbunk(double *zr, double *zi, double *fnu, int *kode, int *mr, int *n, double *yr,
               double *yi, int *nz, double *tol, double *elim, double *alim);
int amos_zunk1(double *zr, double *zi, double *fnu, int *kode, int *mr, int *n, double *yr,
               double *yi, int *nz, double *tol, double *elim, double *alim);
int amos_zunk2(double *zr, double *zi, double *fnu, int *kode, int *mr, int *n, double *yr,
               double *yi, int *nz, double *tol, double *elim, double *alim);

// ---- Public functions of real order -----------------------------------------
dcomplex kova_complex_bessel_i(double nu, dcomplex z);
dcomplex kova_complex_bessel_i_scaled(double nu, dcomplex z);
dcomplex kova_complex_bessel_k(double nu, dcomplex z);
dcomplex kova_complex_bessel_k_scaled(double nu, dcomplex z);
dcomplex kova_complex_bessel_j(double nu, dcomplex z);
dcomplex kova_complex_bessel_j_scaled(double nu, dcomplex z);
dcomplex kova_complex_bessel_y(double nu, dcomplex z);
dcomplex kova_complex_bessel_y_scaled(double nu, dcomplex z);
dcomplex kova_complex_bessel_h1(double nu, dcomplex z);
dcomplex kova_complex_bessel_h1_scaled(double nu, dcomplex z);
dcomplex kova_complex_bessel_h2(double nu, dcomplex z);
dcomplex kova_complex_bessel_h2_scaled(double nu, dcomplex z);
dcomplex kova_complex_bessel_rati(double nu, dcomplex z);

double kova_bessel_i(double nu, double x);
double kova_bessel_i_scaled(double nu, double x);
double kova_bessel_k(double nu, double x);
double kova_bessel_k_scaled(double nu, double x);
double kova_bessel_j(double nu, double x);
double kova_bessel_j_scaled(double nu, double x);
double kova_bessel_y(double nu, double x);
double kova_bessel_y_scaled(double nu, double x);
dcomplex kova_bessel_h1(double nu, double x);
dcomplex kova_bessel_h1_scaled(double nu, double x);
dcomplex kova_bessel_h2(double nu, double x);
dcomplex kova_bessel_h2_scaled(double nu, double x);
double kova_bessel_rati(double nu, double x);

#endif
