// The derivatives of the Black-Scholes price in the log-spot x and the total
// variance y that second-order expansions in the volatility of variance
// weight (Benhamou-Gobet-Miri): G1 = d2/dxdy, G2 = d2/dy2, G3 = d3/dx2dy,
// G4 = d4/dx2dy2, the same for the call and the put.
#ifndef QUORVEL_COMMON_MATH_FUNCTIONS_BS_VARIANCE_GREEKS_H
#define QUORVEL_COMMON_MATH_FUNCTIONS_BS_VARIANCE_GREEKS_H

struct BsVarianceGreeks {
  double G1, G2, G3, G4;
};

// At the log-spot x, the total variance y > 0, the strike K, the maturity T
// and the continuous rates r and q.
BsVarianceGreeks bs_variance_greeks(double x, double y, double K, double T, double r, double q);

#endif
