// Black-Scholes path generation.
#include "mod/BS1D/bs1d_paths.h"

#include <cmath>

#include "kova/kova_rand.h"

// Fills the matrix one path (column) at a time, multiplying the previous date's value by an exact
// lognormal step, so the date spacing adds no discretisation error at the dates.
void BS_PathsSimulation(KovaMat *paths, int n_paths, int n_dates, int generator,
                        const Bs1dPathLaw &law) {
  const double s0 = law.s0, T = law.T, r = law.r, q = law.q, sigma = law.sigma;
  const int rows = n_dates > 0 ? n_dates : 0, cols = n_paths > 0 ? n_paths : 0;
  if (kova_mat_resize(paths, rows, cols) != 0) return;
  if (n_paths <= 0 || n_dates <= 0) return;
  double *X = paths->array;
  // A single date has no step, and T / 0 is avoided.
  const double dt = n_dates >= 2 ? T / (n_dates - 1) : 0.0;
  const double vol = sigma * std::sqrt(dt);
  const double drift = (r - q - 0.5 * sigma * sigma) * dt;
  // Each path's normals drawn in blocks of up to 64 dates.
  double z[64];
  for (int i = 0; i < n_paths; i++) {
    X[i] = s0;
    // Date 0 needs no draw: 100 dates take blocks of 64 and 35 normals.
    for (int d0 = 1; d0 < n_dates; d0 += 64) {
      const int nz = n_dates - d0 < 64 ? n_dates - d0 : 64;
      kova_rand_normal_fill(z, nz, generator);
      for (int d = d0; d < d0 + nz; d++)
        X[static_cast<long>(d) * n_paths + i] =
            X[static_cast<long>(d - 1) * n_paths + i] * std::exp(vol * z[d - d0] + drift);
    }
  }
}
