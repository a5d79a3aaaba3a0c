// Series over the number of jumps of a Poisson law of mean L: the weights
// w_n = e^(-L) L^n / n! are formed in log space, so a large L neither
// underflows nor overflows, and the sum stops once the weights taken cover
// all but `tail` of the mass.
#ifndef QUORVEL_COMMON_MATH_FUNCTIONS_POISSON_SERIES_H
#define QUORVEL_COMMON_MATH_FUNCTIONS_POISSON_SERIES_H

#include <cmath>

// Calls body(n, log w_n) for n from n0 on: n0 is 0, or L - 12 sqrt(L) when
// L exceeds 100 (the mass below it is under e^-70). The loop ends at the
// first n where the weights taken reach 1 - tail, or past L + 20 sqrt(L) +
// 100, which only rounding could reach. With L = 0 only n = 0 is taken,
// with log w_0 = 0.
template <class Body>
void poisson_series(double L, double tail, Body &&body) {
  const double logL = L > 0.0 ? std::log(L) : 0.0;
  long n0 = 0;
  if (L > 100.0) n0 = static_cast<long>(std::floor(L - 12.0 * std::sqrt(L)));
  const double n_cap = L + 20.0 * std::sqrt(L) + 100.0;
  double covered = 0.0;
  for (long n = n0;; n++) {
    const double logw = L > 0.0 ? -L + n * logL - std::lgamma(n + 1.0) : 0.0;
    body(n, logw);
    covered += std::exp(logw);
    if (L == 0.0 || covered >= 1.0 - tail || n > n_cap) break;
  }
}

#endif
