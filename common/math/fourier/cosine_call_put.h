// European call and put by the Fourier-cosine expansion of the density of
// the log-moneyness at maturity, shared by the models whose discounted
// characteristic function is known (or approximated) in closed form.
#ifndef QUORVEL_COMMON_MATH_FOURIER_COSINE_CALL_PUT_H
#define QUORVEL_COMMON_MATH_FOURIER_COSINE_CALL_PUT_H

#include <complex>
#include <functional>

// Price and delta of the call (call true) or put of strike K on the spot S
// by N cosine terms on the range [lo, hi] of y = ln(S_T/K). phi(u) is the
// discounted characteristic function E[D_T exp(i u y)], the log-moneyness
// ln(S/K) included; it is evaluated at the N frequencies k pi/(hi - lo).
// The payoff's coefficients integrate over the part of [lo, hi] where it
// pays (none when the range lies wholly where it does not). The delta is
// the derivative of the sum in ln S with the range held fixed, divided by
// S; with N < 2 only the constant term enters and the delta is 0.
void cosine_call_put(bool call, int N, double K, double S, double lo, double hi,
                     const std::function<std::complex<double>(double)> &phi, double *price,
                     double *delta);

// The least count of cosine terms that resolves the law on the range
// [lo, hi]: the first power of two N from 2 at whose frequency N pi/(hi - lo)
// the characteristic function's modulus has fallen below 1e-2 of its value
// at 0 (the terms left out then weigh less than that against the constant
// term, and decay fast beyond), so the count follows the width of the law
// and the decay of its transform, not a fixed number. A transform whose modulus climbs
// above its value at 0 before that (an approximation past the frequencies
// it holds at) gives the count where it does. most when no count up to it
// resolves the law.
long long cosine_least_terms(double lo, double hi, const std::function<double(double)> &modulus,
                             long long most);

// The least count N of cosine terms (any count from 1) at whose highest
// frequency N pi/(hi - lo) the characteristic function's modulus has fallen
// to `decay` of its value at 0: for a series whose terms are damped by a
// spectral filter, or a law whose transform decays slowly (a power of the
// frequency), a looser level than the one above. most when no count up to
// it reaches the level.
long long cosine_least_count(double lo, double hi, const std::function<double(double)> &modulus,
                             double decay, long long most);

// 0 when N is a power of two from least to most; otherwise a line naming the
// method, the parameter, its value and the powers of two it takes (from the
// least that resolves the law), and COMPUTATION_FAILED.
int cosine_terms_check(const char *method, const char *param, long long N, long long least,
                       long long most);

#endif
