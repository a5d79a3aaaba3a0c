// Terminal-distribution series of the double-exponential (Kou)
// jump-diffusion X_t = mu t + sigma W_t + jumps (see kou_transforms.h),
// truncated after N Poisson terms, and what is built on it: the joint
// first-passage and terminal probability of an upper barrier, and the
// early-exercise equation of the American approximation.
//
// Distribution block, 8 long doubles: mu, sigma (> 0), lambda (>= 0),
// p (in [0, 1]), eta1 (> 0), eta2 (> 0), a (the level), T (the horizon).
// N is 1 to 20 (the factorials of the series are exact up to 20!).
//
// Bad arguments never end the process: the function prints its message on
// the screen, sets *status (when given) to COMPUTATION_FAILED and returns a
// value that is not a number; a failure inside (a transform that cannot be
// inverted) is reported the same way without a message. On success *status
// is 0.
#ifndef QUORVEL_MATH_KOU_LAPLACE_KOU_SERIES_H
#define QUORVEL_MATH_KOU_LAPLACE_KOU_SERIES_H

#include <vector>

#include "common/math/kou_laplace/kou_roots.h"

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
// P_E the European put from the 7-term series v under the pricing measure
// and v~ under the share measure. Not a number when a series fails.
class amer_eq : public function {
 public:
  explicit amer_eq(const long double *par) : par(par) {}
  long double f(const long double &x) const override;

 private:
  const long double *par;
};

#endif
