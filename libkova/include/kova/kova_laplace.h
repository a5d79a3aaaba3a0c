// Numerical inversion of Laplace transforms: Euler summation of the Bromwich
// integral, a Fourier-series inversion of distribution functions, an FFT
// inverter on a time grid and the Gaver-Stehfest inverters (real s only).
//
// Orders whose binomial weights or factorials cannot be formed in double
// precision are rejected with NaN (or an empty grid for the FFT inverter).
#ifndef KOVA_LAPLACE_H
#define KOVA_LAPLACE_H

#include "kova/kova_func.h"
#include "kova/kova_vector.h"

// Largest averaging order M of the Euler inverters and largest n of
// kova_ilap_gs_basic; kova_ilap_gs accepts n up to KOVA_ILAP_GS_MAX_N.
#define KOVA_ILAP_MAX_ORDER 1000
#define KOVA_ILAP_GS_MAX_N 170

// Euler algorithm (A = 13): f(t) from N terms of the alternating series
// averaged over M + 1 partial sums. t > 0, N >= 0; M < 0 gives 0.
double kova_ilap_euler(const KovaCmplxFunc *fhat, double t, int N, int M);

// Distribution function at t from the transform on the imaginary axis with
// step h > 0, Euler summation as above. M < 0 gives t h / pi.
double kova_ilap_cdf_euler(const KovaCmplxFunc *fhat, double t, double h, int N, int M);

// f on the grid (j + 1) dt, j = 0 .. floor(T/dt), from one FFT; res is
// resized to the grid. T > 0, 0 < eps <= 1. When the transform length
// 2^q would exceed 2^30 (or the arguments make it undefined) res is left
// empty.
void kova_ilap_fft(KovaVect *res, const KovaCmplxFunc *fhat, double T, double eps);

// The n-th Gaver functional at t (n < 0 gives 0).
double kova_ilap_gs_basic(const KovaFunc *fhat, double t, int n);

// Gaver-Stehfest approximation of f(t) with n terms and Salzer weights
// (n <= 0 gives 0). Accurate for n around 8 in double precision.
double kova_ilap_gs(const KovaFunc *fhat, double t, int n);

#endif
