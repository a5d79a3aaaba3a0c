// Closed forms the tree tests and the benchmark compare with.
#ifndef QUORVEL_TESTS_COMMON_MATH_RATES_RATES_REFERENCE_H
#define QUORVEL_TESTS_COMMON_MATH_RATES_RATES_REFERENCE_H

#include <cmath>

inline double rates_ref_ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// European call on a zero-coupon bond maturing at S, exercised at T < S,
// strike K, in a Gaussian short-rate model fitted to the curve (PT = P(0, T),
// PS = P(0, S)), given the standard deviation sp of log P(T, S).
inline double rates_ref_gaussian_zbc(double PT, double PS, double K, double sp) {
  const double h = std::log(PS / (K * PT)) / sp + 0.5 * sp;
  return PS * rates_ref_ncdf(h) - K * PT * rates_ref_ncdf(h - sp);
}

// Hull-White: sp = sigma sqrt((1 - e^{-2aT}) / (2a)) (1 - e^{-a(S-T)}) / a.
inline double rates_ref_hw_sp(double a, double sigma, double T, double S) {
  return sigma * std::sqrt((1.0 - std::exp(-2.0 * a * T)) / (2.0 * a)) *
         (1.0 - std::exp(-a * (S - T))) / a;
}

// Two Gaussian factors x1 (speed a, volatility s1) and x2 (speed b,
// volatility s2), correlation rho, r = phi(t) + x1 + x2.
inline double rates_ref_g2_sp(double a, double s1, double b, double s2, double rho, double T,
                              double S) {
  const double ea = 1.0 - std::exp(-a * (S - T)), eb = 1.0 - std::exp(-b * (S - T));
  const double v =
      s1 * s1 / (2.0 * a * a * a) * ea * ea * (1.0 - std::exp(-2.0 * a * T)) +
      s2 * s2 / (2.0 * b * b * b) * eb * eb * (1.0 - std::exp(-2.0 * b * T)) +
      2.0 * rho * s1 * s2 / (a * b * (a + b)) * ea * eb * (1.0 - std::exp(-(a + b) * T));
  return std::sqrt(v);
}

#endif
