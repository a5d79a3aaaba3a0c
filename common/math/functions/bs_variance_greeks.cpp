// Derivatives of the Black-Scholes price in the log-spot and the total
// variance.
#include "common/math/functions/bs_variance_greeks.h"

#include <cmath>

#include "kova/kova_normal.h"

// With d1 = (x - ln K + (r - q) T)/s + s/2, d2 = d1 - s, s = sqrt(y) and
// A = e^x e^(-qT) phi(d1): dC/dy = f = A/(2s); d/dx of f is -f d2/s and
// d/dy of f is f (d1 d2 - 1)/(2y). The heat identity dC/dy = (d2C/dx2 -
// dC/dx)/2 gives d3/dx2dy = 2 d2/dy2 + d2/dxdy and d4/dx2dy2 = 2 d3/dy3 +
// d3/dxdy2.
BsVarianceGreeks bs_variance_greeks(double x, double y, double K, double T, double r, double q) {
  const double s = std::sqrt(y);
  const double d1 = (x - std::log(K) + (r - q) * T) / s + s / 2.0, d2 = d1 - s;
  const double A = std::exp(x) * std::exp(-q * T) * kova_normal_density(d1);
  const double f = A / (2.0 * s);
  const double p = d1 * d2 - 1.0;
  BsVarianceGreeks g;
  g.G1 = -A * d2 / (2.0 * y);
  g.G2 = f * p / (2.0 * y);
  const double xyy = f * (d1 + 2.0 * d2 - d1 * d2 * d2) / (2.0 * y * s);
  const double yyy = f * (p * p - d1 * d1 - d2 * d2 - 2.0 * p) / (4.0 * y * y);
  g.G3 = 2.0 * g.G2 + g.G1;
  g.G4 = 2.0 * yyy + xyy;
  return g;
}
