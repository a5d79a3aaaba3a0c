// Closed forms of the CDS legs for a flat short rate r and a flat intensity
// lambda, premium dates T_i = i / perYear, i = 1..n, accrued premium
// (t - T_(i-1)) at a default in (T_(i-1), T_i].
#ifndef QUORVEL_TESTS_COMMON_MATH_CREDIT_CREDIT_REFERENCE_H
#define QUORVEL_TESTS_COMMON_MATH_CREDIT_CREDIT_REFERENCE_H

#include <cmath>
#include <vector>

struct FlatLegs {
  double P, A, F;
  double spread(double lgd) const { return lgd * P / (A + F); }
};

inline FlatLegs flat_cds_legs(double r, double lambda, int n, double perYear) {
  const double c = r + lambda, D = 1.0 / perYear;
  FlatLegs L{0.0, 0.0, 0.0};
  L.P = lambda * (1.0 - std::exp(-c * n * D)) / c;
  for (int i = 1; i <= n; ++i) {
    const double start = (i - 1) * D;
    L.A += lambda * std::exp(-c * start) * (1.0 - std::exp(-c * D) * (1.0 + c * D)) / (c * c);
    L.F += D * std::exp(-c * i * D);
  }
  return L;
}

// Zero-coupon points (k, e^(-r k)), k = 0..years, of a flat rate.
inline void flat_zero_curve(double r, int years, std::vector<double> &dates,
                            std::vector<double> &prices) {
  dates.clear();
  prices.clear();
  for (int k = 0; k <= years; ++k) {
    dates.push_back(k);
    prices.push_back(std::exp(-r * k));
  }
}

#endif
