// Fast Fourier transforms of any length: mixed-radix kernels over
// caller-supplied workspaces, and the transforms of vectors, matrices and
// arrays built on them.
//
// Forward transforms are unscaled, X(k) = sum_j x(j) exp(-2 pi i jk/n);
// inverse transforms use exp(+2 pi i jk/n) and are scaled by 1/n (1/(m n) in
// two dimensions). Real forward transforms in place leave the packed
// half-complex order: R(0), Re R(1), Im R(1), ..., and for even n R(n/2).
#ifndef KOVA_FFT_H
#define KOVA_FFT_H

#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// Kernels. Complex workspace: 4n+15 doubles (scratch, twiddles, factors);
// real workspace: 2n+15 doubles. Complex data are interleaved (re, im).
void cffti(int n, double *wsave);
void cfftf(int n, double *c, double *wsave);
void cfftb(int n, double *c, double *wsave);
void cfftf1(int n, double *c, double *ch, const double *wa, const int *ifac, int sign);
void rffti(int n, double *wsave);
void rfftf(int n, double *r, double *wsave);
void rfftb(int n, double *r, double *wsave);
void rfftb1(int n, double *c, double *ch, const double *wa, const int *ifac);

// Workspace sized for the named operation; null (and a perror message) for
// an unknown name. Released with free().
double *kova_fft_alloc_wspace(const char *name, int n);

int kova_fft_inplace_with_wspace(KovaVectComplex *v, double *wspace);
int kova_ifft_inplace_with_wspace(KovaVectComplex *v, double *wspace);
int kova_real_fft_inplace_with_wspace(double *data, double *wspace, int n);
int kova_real_ifft_inplace_with_wspace(double *data, double *wspace, int n);
int kova_real_fft_with_wspace(const KovaVect *in, KovaVectComplex *out, double *wspace);
int kova_real_ifft_with_wspace(const KovaVectComplex *in, KovaVect *out, double *wspace);

int kova_fft_inplace(KovaVectComplex *v);
int kova_ifft_inplace(KovaVectComplex *v);
int kova_fft(const KovaVectComplex *in, KovaVectComplex *out);
int kova_ifft(const KovaVectComplex *in, KovaVectComplex *out);
int kova_fft2(double *re, double *im, int n);
int kova_ifft2(double *re, double *im, int n);

int kova_real_fft_inplace(double *data, int n);
int kova_real_ifft_inplace(double *data, int n);
int kova_real_fft(const KovaVect *in, KovaVectComplex *out);
int kova_real_ifft(const KovaVectComplex *in, KovaVect *out);
int kova_real_fft2(double *re, double *im, int n);
int kova_real_ifft2(double *re, double *im, int n);

int kova_fft2d_inplace(KovaMatComplex *M);
int kova_fft2d(const KovaMatComplex *in, KovaMatComplex *out);
int kova_ifft2d_inplace(KovaMatComplex *M);
int kova_ifft2d(const KovaMatComplex *in, KovaMatComplex *out);
int kova_real_fft2d(const KovaMat *in, KovaMatComplex *out);
int kova_real_ifft2d(const KovaMatComplex *in, KovaMat *out);

#endif
