// The explicit trinomial lattice of the CIR model in x = sqrt(r), on which
// the diffusion coefficient is constant (sigma / 2).
#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"

// Sets up the nodes and branching weights that step uses to discount values back one time step,
// and value_at then reads the result at a given rate. build must succeed first, since both others
// rely on its tables and on n >= 2.
int Cir1dLattice::build(const Cir1dInputs &m, double step, long levels) {
  dt = step;
  // dx^2 is three times the one-step variance sigma^2 dt / 4, hence the 1/6, 2/3, 1/6 weights at
  // zero drift.
  dx = m.sigma * std::sqrt(0.75 * dt);
  const double u = dx / (2.0 * dt);
  const double w = 4.0 * m.kappa * m.theta - m.sigma * m.sigma;
  if (!(w > 0.0) || !(dt > 0.0)) {
    Fprintf(0,
            "The lattice in sqrt(r) needs 4 kappa theta > sigma^2 (here %g <= %g): price with "
            "the theta scheme of the same product (FD_Gauss_Cir1d_*)\n",
            4.0 * m.kappa * m.theta, m.sigma * m.sigma);
    return COMPUTATION_FAILED;
  }
  // The drift mu is 1/2 at xmin and -1/2 at xmax; w > 0 keeps xmin above zero.
  const double D = std::sqrt(m.kappa * w / 4.0 + u * u);
  const double xmin = (D - u) / m.kappa, xmax = (D + u) / m.kappa;
  const double width = std::ceil((xmax - xmin) / dx);
  // The edge branches reach two nodes inward; the negated test also stops NaN.
  if (!(width >= 2.0)) {
    Fprintf(0, "The lattice in sqrt(r) has fewer than three nodes: refine the time step\n");
    return COMPUTATION_FAILED;
  }
  // Bounds the width before the cast to int.
  if (!(width < 1e9)) return MEMORY_ALLOCATION_FAILURE;
  n = static_cast<int>(width);
  // The node tables and levels + 1 value vectors.
  quorvel_reserve(
      quorvel_size_bytes(quorvel_size_product({n + 1LL, levels + 7LL}), sizeof(double)));
  x.resize(n + 1);
  disc.resize(n + 1);
  mu.resize(n + 1);
  pu.resize(n + 1);
  pm.resize(n + 1);
  pd.resize(n + 1);
  for (int i = 0; i <= n; i++) {
    x[i] = xmin + i * dx;
    disc[i] = std::exp(-x[i] * x[i] * dt);
    mu[i] = (-m.kappa * x[i] / 2.0 + w / (8.0 * x[i])) * dt / dx;
    pu[i] = (mu[i] * mu[i] + mu[i]) / 2.0 + 1.0 / 6.0;
    pd[i] = pu[i] - mu[i];
    pm[i] = 1.0 - pu[i] - pd[i];
  }
  return 0;
}

// out must not alias V, because V[i - 1] is read after out[i - 1] is written.
void Cir1dLattice::step(const double *V, double *out) const {
  for (int i = 1; i < n; i++)
    out[i] = disc[i] * (pd[i] * V[i - 1] + pm[i] * V[i] + pu[i] * V[i + 1]);
  // The bottom node branches upward, the top node downward.
  const double m0 = mu[0], a0 = (m0 * m0 - m0) / 2.0 + 1.0 / 6.0;
  // With m0 = 1/2, a0 = 1/24 and the weights are 13/24, 10/24, 1/24: sum 1, mean 1/2.
  out[0] = disc[0] * ((1.0 + a0 - m0) * V[0] + (m0 - 2.0 * a0) * V[1] + a0 * V[2]);
  const double mn = mu[n], an = (mn * mn + mn) / 2.0 + 1.0 / 6.0;
  out[n] = disc[n] * ((1.0 + an + mn) * V[n] + (-2.0 * an - mn) * V[n - 1] + an * V[n - 2]);
}

int Cir1dLattice::value_at(const double *V, double r0, double *out) const {
  int j = 0;
  while (j <= n && x[j] * x[j] < r0) j++;
  if (j <= n && x[j] * x[j] == r0) {
    *out = V[j];
    return 0;
  }
  if (j == 0 || j > n) {
    Fprintf(0, "The current rate %g lies outside the lattice's rates [%g, %g]\n", r0, x[0] * x[0],
            x[n] * x[n]);
    return COMPUTATION_FAILED;
  }
  // Linear in r, not x: r0 = 0.05 between 0.04 and 0.09 weighs the lower node 0.8.
  const double r1 = x[j - 1] * x[j - 1], r2 = x[j] * x[j];
  *out = V[j] + (r0 - r2) * (V[j] - V[j - 1]) / (r2 - r1);
  return 0;
}
