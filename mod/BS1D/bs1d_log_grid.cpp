// Price and delta read-off on a log-spot grid.
#include "mod/BS1D/bs1d_log_grid.h"

#include <algorithm>
#include <cmath>

// Finds a spot's cell from its log-distance to x0 in steps of h, then interpolates linearly in S;
// the delta differences such values around s or falls back to one cell's slope. The clamp keeps k
// + 1 within J, so a spot off the grid extends an end cell's line.
double bs1d_log_grid_value(const Bs1dLogGrid &g, double z) {
  const double u = std::floor((std::log(z) - g.x0) / g.h);
  const int k = static_cast<int>(std::clamp(u, 0.0, g.J - 1.0));
  return g.V[k] + (z - g.S[k]) * (g.V[k + 1] - g.V[k]) / (g.S[k + 1] - g.S[k]);
}

double bs1d_log_grid_delta(const Bs1dLogGrid &g, double s, double p, const Bs1dDeltaForm *forms,
                           int count) {
  const double ls = std::log(s), h = g.h, tol = 1e-9 * h;
  auto fits = [&](double lo, double hi) { return lo >= g.x0 - tol && hi <= g.xJ + tol; };
  auto value = [&](double z) { return bs1d_log_grid_value(g, z); };
  for (int i = 0; i < count; i++) {
    switch (forms[i]) {
      case BS1D_DELTA_CENTRED:
        if (fits(ls - h, ls + h))
          return (value(s * std::exp(h)) - value(s * std::exp(-h))) / (2 * s * h);
        break;
      case BS1D_DELTA_FORWARD:
        // Three-point one-sided slope in log-spot, with p as the value at s; the division by s
        // turns it into a spot delta.
        if (fits(ls, ls + 2 * h))
          return (4 * value(s * std::exp(h)) - value(s * std::exp(2 * h)) - 3 * p) / (2 * s * h);
        break;
      case BS1D_DELTA_BACKWARD:
        if (fits(ls - 2 * h, ls))
          return (3 * p - 4 * value(s * std::exp(-h)) + value(s * std::exp(-2 * h))) / (2 * s * h);
        break;
    }
  }
  const int k = static_cast<int>(std::clamp(std::floor((ls - g.x0) / h), 0.0, double(g.J)));
  // At the top node k can be J, which has no cell to its right, so the last cell is used.
  const int kk = std::min(k, g.J - 1);
  return (g.V[kk + 1] - g.V[kk]) / (g.S[kk + 1] - g.S[kk]);
}
