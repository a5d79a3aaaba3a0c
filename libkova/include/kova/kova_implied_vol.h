// Black-Scholes implied volatility with a continuous dividend yield.
#ifndef KOVA_IMPLIED_VOL_H
#define KOVA_IMPLIED_VOL_H

#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// Volatility at which the Black-Scholes price of a call (is_call non-zero)
// or put equals price. A price at or below the discounted intrinsic value
// gives 0, one at or above the upper no-arbitrage bound (s e^{-divid T} for a
// call, K e^{-r T} for a put) gives +inf; both with *error = 1. Otherwise the
// volatility is searched in [0.001, 10] by Newton's method with bisection
// (tolerance 1e-4, 20 iterations): *error = 0 when it converged, else 1.
double kova_bs_implicit_vol(int is_call, double price, double s, double K, double T, double r,
                            double divid, int *error);

// The same for a matrix of prices: row j belongs to strikes[j], column i to
// maturities[i]; is_call and prices are read, vol (of at least that shape)
// receives the volatilities. Returns the number of entries that did not come
// from a converged solve (bounds included), or -1, writing nothing, when a
// matrix is smaller than strikes x maturities.
int kova_bs_matrix_implicit_vol(const KovaMatInt *is_call, const KovaMat *prices, double s,
                                double r, double divid, const KovaVect *strikes,
                                const KovaVect *maturities, KovaMat *vol);

#endif
