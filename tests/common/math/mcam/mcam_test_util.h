// Stores and references shared by the tests of the regression and dual
// framework.
#ifndef QUORVEL_TESTS_COMMON_MATH_MCAM_MCAM_TEST_UTIL_H
#define QUORVEL_TESTS_COMMON_MATH_MCAM_MCAM_TEST_UTIL_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/math/mc_framework/param.h"

// A one-asset (or d-asset) Black-Scholes put on the basket: the keys of the
// model, the option and the Monte Carlo settings.
inline Param mcam_bs_put_store(int d, double spot, double strike, double sigma, double r, double T,
                               int dates, double rho = 0.0) {
  Param P;
  P.insert("model type", T_STRING, std::string("bs"));
  P.insert("model size", T_INT, d);
  P.insert("spot", T_VECTOR, std::vector<double>{spot});
  P.insert("maturity", T_DOUBLE, T);
  P.insert("volatility", T_VECTOR, std::vector<double>{sigma});
  P.insert("interest rate", T_DOUBLE, r);
  P.insert("dividend rate", T_VECTOR, std::vector<double>{0.0});
  P.insert("correlation", T_DOUBLE, rho);
  P.insert("option type", T_STRING, std::string("worstof"));
  P.insert("payoff coefficients", T_VECTOR, std::vector<double>{1.0});
  P.insert("strike", T_DOUBLE, strike);
  P.insert("sub ticks", T_INT, 1);
  P.insert("dates", T_INT, dates);
  return P;
}

// Bermudan put on a Cox-Ross-Rubinstein tree of steps_per_date steps per
// exercise date (exercise at time 0 and at the dates only).
inline double crr_bermudan_put(double S0, double K, double sigma, double r, double T, int dates,
                               int steps_per_date) {
  const int M = dates * steps_per_date;
  const double dt = T / M, u = std::exp(sigma * std::sqrt(dt)), d = 1.0 / u;
  const double disc = std::exp(-r * dt), p = (std::exp(r * dt) - d) / (u - d);
  std::vector<double> v(M + 1);
  for (int i = 0; i <= M; ++i) v[i] = std::max(K - S0 * std::pow(u, 2.0 * i - M), 0.0);
  for (int n = M - 1; n >= 0; --n) {
    const bool exercise = n % steps_per_date == 0;
    for (int i = 0; i <= n; ++i) {
      v[i] = disc * (p * v[i + 1] + (1.0 - p) * v[i]);
      if (exercise) v[i] = std::max(v[i], K - S0 * std::pow(u, 2.0 * i - n));
    }
  }
  return v[0];
}

#endif
