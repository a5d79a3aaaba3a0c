// The Fourier-Hilbert recursion of the Kou lookback methods: the expected
// exponential of the extremum of the log-price observed at m equally spaced
// dates, carried date by date in Fourier space through the one-step
// characteristic function under the share measure and the discrete Hilbert
// transform that keeps the positive part of a law.
#ifndef QUORVEL_MOD_KOU1D_KOU1D_PAD_KOU1D_PAD_HILBERT_H
#define QUORVEL_MOD_KOU1D_KOU1D_PAD_KOU1D_PAD_HILBERT_H

#include <complex>

#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"

// The log-price walk of the recursion: volatility, drift and the jump law.
struct KouWalk {
  double sigma, mu, lambda, eta2, eta1, p;
};

// exp(-h psi(s z)) with the Kou characteristic exponent psi(z) = sigma^2
// z^2/2 - i mu z - lambda (p eta1/(eta1 - iz) + q eta2/(eta2 + iz) - 1): the
// characteristic function of the log-price increment over h at s z (s = -1
// gives the mirrored process).
std::complex<double> fi_kou(double h, const KouWalk &w, int s, std::complex<double> z);

// fi_kou(..., s, zeta - i theta)/fi_kou(..., s, -i theta): the
// characteristic function under the measure weighted by e^(theta s X).
std::complex<double> fi_kou_star(double h, const KouWalk &w, int theta, std::complex<double> zeta,
                                 int s);

// E[e^(theta max(b', max_k theta X_k))] over the dates k = 0..m of step dt,
// b' = max(b, 0), X the log-price (theta = 1: maximum) or its mirror
// (theta = -1: e^(min(-b', min_k X_k)) for the minimum), by the recursion
// on 2n + 1 frequencies. Returns 0 with *result set; UNTREATED_CASE after a
// message when m < 1, n < 1 or sigma <= 0 (the frequency step needs a
// diffusion); MEMORY_ALLOCATION_FAILURE over the memory budget.
int kou1d_pad_hilbert_extremum(const Kou1dModelInputs &model, double tau, long m, long n, double b,
                               int theta, std::complex<double> *result);

// The lookback price of the two FFT methods for the payoff kind of o (a
// fixed- or floating-strike call or put); 0 or an error index.
int kou1d_pad_hilbert_price(const Kou1dModelInputs &model, const JumpPadOption &o, long m, long n,
                            double *price);

#endif
