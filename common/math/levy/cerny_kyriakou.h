// Backward convolution for discretely monitored arithmetic Asian options
// under a Levy model: the normalised payoff max(a_0 + sum over k = 1..n of
// a_k e^(X_k), 0), X_k the log-price after k equal intervals, is written as
// a nested sum of exponentials of the increments, and a value function on a
// log-scale grid is carried backwards over the dates; each step takes the
// expectation over one increment by a numerical Fourier transform, a
// product with the conjugate characteristic function of the increment and
// an inverse transform. The part of the value that is affine in e^x is
// carried exactly; the transforms see only the bounded remainder, on grids
// whose ranges and spacing follow the law of the increment.
#ifndef QUORVEL_COMMON_MATH_LEVY_CERNY_KYRIAKOU_H
#define QUORVEL_COMMON_MATH_LEVY_CERNY_KYRIAKOU_H

#include <complex>
#include <cstddef>
#include <functional>

// Direct Fourier sum out[m] = |p_1 - p_0| * sum over l = 1..nPoints of
// values[l] e^(i p_l f_m), m = 0..nFreqs; values and points hold nPoints + 1
// entries, freqs and out nFreqs + 1. Nothing is done when nFreqs < 0 or
// nPoints < 1. When points and frequencies are both equally spaced the sum
// is evaluated as a chirp convolution by fast transforms; equally spaced
// frequencies alone by a recurrence on the exponentials (re-anchored every
// few terms); others term by term.
void DFT(const std::complex<double> *values, const double *points, int nPoints, const double *freqs,
         int nFreqs, std::complex<double> *out);

// Largest frequency bound the transform's search goes to; a transform still
// above its level there is refused.
constexpr double CERNY_KYRIAKOU_MAX_FREQUENCY = 5000.0;

// Bytes of working storage for n intervals, a frequency grid of N + 1
// points and value grids of grid + 1 points (saturated), transforms
// included.
std::size_t cerny_kyriakou_bytes(long long n, long long N, long long grid);

// The expectation P = E[max(a_0 + sum_k a_k e^(X_k), 0)] with a_k = 1/(n+1)
// for k = 1..n, by the backward convolution; phi(u) is the characteristic
// function E[e^(i u dX)] of one increment at a real u and growth its
// exponential moment E[e^dX] = phi(-i). n >= 1. The value grids have
// 4097 points or more (up to 32769): their spacing resolves the shortest
// period the transform carries, 2 pi / U. Returns 0 and writes *P;
// COMPUTATION_FAILED after a message when the transform does not fall
// below 1e-6 (in |phi(U)| + |phi(-U)|) for some U up to
// CERNY_KYRIAKOU_MAX_FREQUENCY or the law has no finite mean, variance or
// exponential moment; MEMORY_ALLOCATION_FAILURE over the memory budget.
// Allocation failures throw std::bad_alloc.
int cerny_kyriakou_expectation(int n, double a0, double growth,
                               const std::function<std::complex<double>(double u)> &phi, double *P);

// Price from the expectation P of the member that is computed directly: the
// fixed call e^(-rT) S0 P (P for a_0 = 1/(n+1) - K/S0 under the pricing
// measure) and the floating put e^(-qT) S0 P (a_0 = 1/(n+1) - 1, share
// measure, reversed increments). The fixed put and the floating call follow
// by parity with the discounted forward of the (n + 1)-point average,
// e^(-rT) S0 (1/(n+1)) sum over k = 0..n of e^((r - q) k T/n).
double cerny_kyriakou_price(bool floating, bool call, int n, double P, double S0, double K,
                            double T, double r, double q);

#endif
