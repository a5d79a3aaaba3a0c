// Paths of the one-dimensional Black-Scholes model, for the Monte Carlo
// methods of every pricing under BS1D.
#ifndef QUORVEL_MOD_BS1D_BS1D_PATHS_H
#define QUORVEL_MOD_BS1D_BS1D_PATHS_H

#include "kova/kova_matrix.h"

// Plain Black-Scholes paths: paths becomes n_dates rows by n_paths columns,
// column i holding path i on the dates 0, dt, ..., T with dt = T/(n_dates-1),
// started at s0. The normal draws come from the indexed generator, which the
// caller has initialised, path after path. Nothing is drawn when a size is
// below 1 or the matrix cannot be resized (a negative size resizes to 0).
struct Bs1dPathLaw {
  double s0, T, r, q, sigma;  // start, horizon, continuous rates, volatility
};
void BS_PathsSimulation(KovaMat *paths, int n_paths, int n_dates, int generator,
                        const Bs1dPathLaw &law);

#endif
