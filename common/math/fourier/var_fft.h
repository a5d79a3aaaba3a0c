// Value at risk and conditional tail expectation of a holding of the
// underlying over a horizon tau under the two-sided tempered stable (CGMY)
// log-price, from the distribution of the log-return placed on a uniform
// grid by FFT; and two bracketing searches on monotone vectors.
#ifndef QUORVEL_COMMON_MATH_FOURIER_VAR_FFT_H
#define QUORVEL_COMMON_MATH_FOURIER_VAR_FFT_H

#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "kova/kova_vector.h"

// Inputs: the WienerHopfInputs record of the fast pricers
// (fast_wiener_hopf.h), read as mu = drift, S0 = spot, lambda1 =
// lambda_minus, lambda2 = lambda_plus, nu1 = nu_plus, nu2 = nu_minus,
// c1 = c_plus, c2 = c_minus, tau = maturity, h, K = strike and scale (the
// other fields are not read, the exponent is always tempered stable), and
// the level alpha.
//
// The log-return x = ln(S_tau/S0) has the characteristic function
// exp(-tau E(xi)), E(xi) = B - c2 (lambda2 + i xi)^nu2 - c1 (-lambda1 - i xi)^nu1
// - i mu xi with B = c2 lambda2^nu2 + c1 (-lambda1)^nu1 (lambda1 < 0 <
// lambda2). Its probabilities p_j on the nodes
// x_j = (j - n) h + shift, j = 0..2n-1, n the smallest power of two of at
// least 64 with n >= scale ln 4/h, come from one inverse transform (the grid
// wraps around; single entries can be slightly negative). The shift is 0
// unless the lower tail decays more slowly than the upper one (lambda2 <
// -lambda1) and the window is wide enough: then its upper end sits 30/-lambda1
// above max(mu tau, 0) and the rest of the width covers the lower tail.
//
// j* is the first node where the cumulative probability reaches alpha (at
// most 2n - 2). value_at_risk = S0 e^(x_j*) - K. tail_expectation is the
// mean price over the upper tail of mass 1 - alpha beyond that quantile,
// minus K: the part of node j*'s probability above the level alpha plus the
// nodes above it, divided by 1 - alpha (a sure price S0 gives S0 - K).
//
// Return: 0; UNTREATED_CASE with both results 0 for alpha outside (0, 1), a
// spacing h that is not positive and finite or a horizon that is negative
// or not finite; MEMORY_ALLOCATION_FAILURE for a grid over the budget.
int var_fft(const WienerHopfInputs &in, double alpha, double *value_at_risk,
            double *tail_expectation);

// The standard deviation of the log-return over tau of the law above (its
// second cumulant tau (c2 nu2 (nu2 - 1) lambda2^(nu2 - 2) + c1 nu1 (nu1 - 1)
// (-lambda1)^(nu1 - 2)), square-rooted): the scale that the grid step and
// the window of var_fft resolve.
double var_fft_log_return_sd(const WienerHopfInputs &in);

// The grid var_fft needs for the inputs: the step at most the law's standard
// deviation over kVarFftSdPerStep (the quantile falls on a node, so it moves
// by up to a step: 1% of the standard deviation keeps the value at risk
// within a few percent), and the window's half width, scale ln 4, at least
// kVarFftSdPerHalfWidth standard deviations beyond the drift over tau (the
// mass outside wraps around and shifts the quantile).
constexpr double kVarFftSdPerStep = 100.0;
constexpr double kVarFftSdPerHalfWidth = 8.0;
double var_fft_largest_step(const WienerHopfInputs &in);
double var_fft_smallest_scale(const WienerHopfInputs &in);

// For v increasing over entries 0..n-1, brackets y by bisection:
// v[lo] < y <= v[hi] with hi = lo + 1; y > v[n-1] gives lo = n-1, hi = n;
// y <= v[0] gives lo = hi = 0. Returns 1; 0 with lo = hi = 0 when v is
// missing or n is not in 1..size of v.
int froot(long n, KovaVect *v, long *lo, long *hi, double y);

// The same for v decreasing: v[lo] > y >= v[hi]; y >= v[0] gives lo = hi = 0.
int frootm(long n, KovaVect *v, long *lo, long *hi, double y);

#endif
