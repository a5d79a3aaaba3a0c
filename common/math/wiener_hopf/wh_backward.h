// What the backward Fourier, lookback, swing and value-at-risk pricers of
// the Wiener-Hopf kit share, for the kit's own sources: the size of the
// log-price grid, the storage check and the quadratic interpolation in the
// price.
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_WH_BACKWARD_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_WH_BACKWARD_H

// Largest half-size of a grid.
constexpr long kWhMaxHalfSize = 1L << 28;

// Half-size n of a grid of 2n points at spacing h reaching at least `reach`
// on each side of its centre: the smallest power of two of at least 64 with
// n >= reach/h. 0 when h is not positive and finite, or when n would exceed
// kWhMaxHalfSize.
long wh_half_size(double reach, double h);

// 0 when `vectors` vectors of 2n + 2 doubles fit the memory budget, else
// MEMORY_ALLOCATION_FAILURE (after the budget's message).
int wh_check_storage(long n, long long vectors);

// Parabola through (Sa, Va), (Sb, Vb), (Sc, Vc), Sa < Sb < Sc: its value at
// S0 and its derivative there.
void wh_quadratic(double Sa, double Sb, double Sc, double Va, double Vb, double Vc, double S0,
                  double *value, double *slope);

#endif
