// The steps of the Fourier-space lookback recursion that every law shares,
// written once over the law's characteristic function phi(t, u, s) of s X_t
// at a complex frequency u.
#ifndef QUORVEL_MOD_JUMP_PATH_METHODS_LOOKBACK_WALK_H
#define QUORVEL_MOD_JUMP_PATH_METHODS_LOOKBACK_WALK_H

#include <complex>
#include <vector>

#include "common/math/levy/discrete_lookback.h"

// The tilted characteristic function phi_t(u - i a)/phi_t(-i a).
template <class Phi>
std::complex<double> lookback_walk_tilted(const Phi &phi, double t, std::complex<double> u,
                                          double a, double s) {
  using cx = std::complex<double>;
  return phi(t, u - cx(0.0, a), s) / phi(t, cx(0.0, -a), s);
}

// Multiplies entry j of v (j = 0..2N) by phi_t(h (N - j))/phi_t(-i a): one
// step of the recursion's weighted law.
template <class Phi>
void lookback_walk_weigh(const Phi &phi, std::vector<std::complex<double>> &v, int N, double t,
                         double h, double a, double s) {
  using cx = std::complex<double>;
  const cx norm = phi(t, cx(0.0, -a), s);
  for (int j = 0; j <= 2 * N; j++) v[j] *= phi(t, cx(h * (N - j)), s) / norm;
}

// The moment E[exp(s max(x0, max_k s X_(k dt)))] of the recursion, a = s.
template <class Phi>
std::complex<double> lookback_walk_moment(const Phi &phi, int N, int n, double x0, double dt,
                                          double h, double a, double s) {
  return discrete_extremum_moment([&](double t, std::complex<double> u) { return phi(t, u, s); }, N,
                                  n, x0, dt, h, a);
}

#endif
