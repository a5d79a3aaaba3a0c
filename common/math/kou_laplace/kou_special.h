// Extended-precision special functions of the double-exponential
// jump-diffusion series: the normal density, the repeated normal integrals
// Hh_n, the integrals I_n(c; alpha, beta, delta) = integral over [c, inf) of
// e^(alpha x) Hh_n(beta x - delta) dx with their derivatives in c, and exact
// factorials and binomial coefficients.
//
// Hh_n(x) = integral over [x, inf) of Hh_(n-1)(t) dt, Hh_(-1)(x) = e^(-x^2/2),
// so Hh_0(x) = sqrt(2 pi) Phi(-x).
//
// Bad arguments never end the process: the function prints its message on
// the screen (the texts below), sets *status (when given) to
// COMPUTATION_FAILED and returns 0, or a sequence of n entries that are not a
// number (an empty one when n < 1). On success *status is 0.
#ifndef QUORVEL_COMMON_MATH_KOU_LAPLACE_KOU_SPECIAL_H
#define QUORVEL_COMMON_MATH_KOU_LAPLACE_KOU_SPECIAL_H

#include <cstdint>
#include <vector>

// Square root of 1/2.
extern const long double SQRTHL;

// exp(-x^2/2)/sqrt(2 pi).
long double dnorm(long double x);

// Hh_0(x) = sqrt(2 pi) Phi(-x).
long double Hh0(const long double &x);

// Hh_0(x) .. Hh_(n-1)(x) by the forward recursion
// Hh_j = (Hh_(j-2) - x Hh_(j-1))/j; an entry that comes out negative (from
// cancellation at large positive x) is set to 0 with every later entry.
// Used by the series of this kit; n >= 1.
std::vector<long double> Hhn(const long double &x, const int &n, int *status = nullptr);

// I_0(c; alpha, beta, delta) in closed form; valid for alpha != 0 with
// beta > 0, alpha < 0 with beta < 0, and alpha = 0 with beta > 0. Otherwise
// "Fonction long double I0, parametres incorrects ".
long double I0(const long double &c, const long double &alpha, const long double &beta,
               const long double &delta, int *status = nullptr);

// I_0 .. I_(n-1) at (c; alpha, beta, delta), by the upward recursion
// I_k = (beta/alpha) I_(k-1) - (e^(alpha c)/alpha) Hh_k(beta c - delta), each
// entry cut to 0 from below; for alpha = 0, I_k = Hh_(k+1)(beta c - delta)/beta.
// Same valid combinations as I0; otherwise, or for n < 1,
// "Fonction long double In : parametres non valides ".
std::vector<long double> In(const long double &c, const long double &alpha, const long double &beta,
                            const long double &delta, const int &n, int *status = nullptr);

// Derivatives with respect to c of I_0 .. I_(n-1), from the closed forms
// differentiated term by term (not cut at 0). Errors as for In.
std::vector<long double> dIn(const long double &c, const long double &alpha,
                             const long double &beta, const long double &delta, const int &n,
                             int *status = nullptr);

// n! for 0 <= n <= 20 (the largest factorial an unsigned 64-bit integer
// holds); other n: "Fonction int fact(const int & n) : parametre non valide ".
uint64_t fact_dia(const int &n, int *status = nullptr);

// Binomial coefficient C(n, k): 0 when n < 0, k < 0 or n < k, 1 when n = k,
// exact for n <= 20; larger n is refused through fact_dia.
uint64_t bin_dia(const int &n, const int &k, int *status = nullptr);

#endif
