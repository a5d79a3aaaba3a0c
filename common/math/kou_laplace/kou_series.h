// Terminal-distribution series of the double-exponential (Kou)
// jump-diffusion X_t = mu t + sigma W_t + jumps (see kou_transforms.h),
// truncated after N Poisson terms, and what is built on it: the joint
// first-passage and terminal probability of an upper barrier, and the
// early-exercise equation of the American approximation. The n-th term is
// the mixture over the gamma laws that n double-exponential jumps add up
// to, each averaged against the normal law of the Brownian part by
// quadrature (accurate to about 1e-15 at any sigma^2 eta^2 T).
//
// Distribution block, 8 long doubles: mu, sigma (> 0), lambda (>= 0),
// p (in [0, 1]), eta1 (> 0), eta2 (> 0), a (the level), T (the horizon).
// N is 1 to KOU_SERIES_MAX_TERMS.
//
// Bad arguments never end the process: the function prints its message on
// the screen, sets *status (when given) to COMPUTATION_FAILED and returns a
// value that is not a number; a failure inside (a transform that cannot be
// inverted) is reported the same way without a message. On success *status
// is 0.
#ifndef QUORVEL_COMMON_MATH_KOU_LAPLACE_KOU_SERIES_H
#define QUORVEL_COMMON_MATH_KOU_LAPLACE_KOU_SERIES_H

#include <vector>

#include "common/math/kou_laplace/kou_roots.h"

constexpr int KOU_SERIES_MAX_TERMS = 120;
// Poisson mass a truncated series may leave out.
constexpr long double KOU_SERIES_TAIL = 1e-12L;

// The number of terms for jumps of total rate lambda over T: the smallest N
// of at least `minimum` whose Poisson weights leave out at most
// KOU_SERIES_TAIL of the mass; 0 when KOU_SERIES_MAX_TERMS terms do not
// reach it (lambda T above about 75).
int kou_series_terms(long double lambda, long double T, int minimum);

// P(X_T >= a); for T < 1e-16, 0 when a > 0 and 1 otherwise.
long double psiVN(const long double *par, int N, int *status = nullptr);

// d/da P(X_T >= a) (T > 0).
long double dpsiVN(const long double *par, int N, int *status = nullptr);

// (P(X_T >= a), P(X_T + xi >= a)), xi an independent exponential of rate
// eta1 (the overshoot over a barrier); for T < 1e-16, (0, e^(-eta1 a)) when
// a > 0 and (1, 1) otherwise.
std::vector<long double> psiVNb(const long double *par, int N, int *status = nullptr);

// P(tau_b <= T and X_T >= a) over a barrier block (slot 6 = a, slot 7 = b > 0,
// see kou_transforms.h): the first-passage densities at t = 0.01 i (creeping
// and overshoot), inverted from their transforms, times the probabilities of
// ending above a from there, summed with step 0.01 as in rebateproba.
// b <= 0: "Fonction psiB : parametres non valides".
long double psiB(const long double *par, const long double &T, int *status = nullptr);

// Early-exercise equation of the American put approximation, a function of
// the candidate spot x over an American block of 12 long doubles: sigma,
// lambda, p, eta1, eta2, S0 (not read), K, r, T, d, A, B:
//   f(x) = K A - (x e^(-dT) + P_E(x)) B - K (A - B) e^(-rT) (1 - v(x)),
// P_E the European put from the series v under the pricing measure and v~
// under the share measure, each with at least 20 terms and as many as
// kou_series_terms asks for (a series that stops at fewer than the jumps
// likely over T moves the boundary). Not a number when a series fails.
class amer_eq : public function {
 public:
  explicit amer_eq(const long double *par) : par(par) {}
  long double f(const long double &x) const override;

 private:
  const long double *par;
};

#endif
