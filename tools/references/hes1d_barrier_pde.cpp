// Reference prices of knock-out barrier options under Heston, a rebate paid
// at the touch: the Heston equation in spot and variance on a grid whose
// spot axis ends at the barrier (the rebate there), solved by the
// tensor-grid pricer of common/math/highdim_solver (the degenerate equation
// at zero variance, Black values on the far edges), refined until the
// price settles. Independent of the barrier methods it checks.
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/references/hes1d_barrier_pde.cpp
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/hes_bar
//   /tmp/hes_bar UP CALL S0 K L REBATE T R% D% V0 KAPPA THETA SIGMA RHO
// (UP and CALL 0 or 1); it prints the price and delta on three grids.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/math/highdim_solver/tensor_pricer.h"
#include "mod/HES1D/HES1D_STD/hes1d_fd.h"

namespace {

struct Barrier : Hes1dTensorModel {
  double K, L, rebate;
  bool call, up;
};

// Undiscounted values: the payoff at t = 0, the rebate (grown at r) on the
// barrier, the Black value at the expected average variance elsewhere on
// the edges.
double value(const void *data, const double *y, double t) {
  const Barrier &c = *static_cast<const Barrier *>(static_cast<const Hes1dTensorModel *>(data));
  if (t > 0.0 && std::fabs(y[0] - c.L) < 1e-9 * c.L) return c.rebate * std::exp(c.r * t);
  return hes1d_tensor_black_value(c, c.call, c.K, y[0], y[1], t);
}

int price(const Barrier &c, double S0, double V0, double T, int NS, int NV, double step, double *p,
          double *d) {
  const double v_end = hes1d_variance_grid_end(V0, c.kappa, c.theta, c.sigma, T, 10.0);
  const double lw = 5 * std::sqrt(hes1d_variance_grid_end(V0, c.kappa, c.theta, c.sigma, T, 2) * T);
  // The spot axis from the barrier away from it, S0 on a node.
  const double far = c.up ? std::min(S0, c.K) * std::exp(-lw) : std::max(S0, c.K) * std::exp(lw);
  double h = std::fabs(far - c.L) / (NS - 1);
  const int from_barrier = static_cast<int>(std::lround(std::fabs(S0 - c.L) / h));
  if (from_barrier < 2 || from_barrier > NS - 3) return 1;
  h = std::fabs(S0 - c.L) / from_barrier;
  const double lower = c.up ? c.L - (NS - 1) * h : c.L;
  const int iS = c.up ? NS - 1 - from_barrier : from_barrier;
  double hv = v_end / (NV - 2);
  const int jv = static_cast<int>(std::floor(V0 / hv));
  if (jv < 1) return 1;
  hv = V0 / jv;
  FDTensorEquation eq{};
  eq.dims = 2;
  eq.axis[0] = {static_cast<unsigned>(NS), lower, h, iS, false};
  eq.axis[1] = {static_cast<unsigned>(NV), -hv, hv, jv + 1, true};
  eq.coefficients = hes1d_tensor_coefficients;
  eq.value = value;
  eq.data = static_cast<const Hes1dTensorModel *>(&c);
  eq.implicit_drift = true;
  double u = 0, slope = 0, t_end = 0;
  if (fd_tensor_price(eq, 1e-6, 20, step, T, &u, &slope, &t_end)) return 1;
  *p = std::exp(-c.r * t_end) * u;
  *d = std::exp(-c.r * t_end) * slope;
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 15) {
    std::fprintf(stderr, "usage: %s UP CALL S0 K L REBATE T R%% D%% V0 KAPPA THETA SIGMA RHO\n",
                 argv[0]);
    return 2;
  }
  double a[15];
  for (int i = 1; i < 15; i++) a[i] = std::atof(argv[i]);
  Barrier c{};
  c.kappa = a[11];
  c.theta = a[12];
  c.sigma = a[13];
  c.rho = a[14];
  c.r = std::log(1 + a[8] / 100);
  c.q = std::log(1 + a[9] / 100);
  c.K = a[4];
  c.L = a[5];
  c.rebate = a[6];
  c.call = a[2] != 0;
  c.up = a[1] != 0;
  const struct {
    int NS, NV;
    double step;
  } grids[] = {{201, 41, 0.01}, {401, 61, 0.005}, {801, 81, 0.0025}};
  for (const auto &g : grids) {
    double p = 0, d = 0;
    if (price(c, a[3], a[10], a[7], g.NS, g.NV, g.step, &p, &d)) {
      std::printf("%d x %d: the grid does not hold the spot or the variance\n", g.NS, g.NV);
      continue;
    }
    std::printf("%d x %d, step %g: price %.6f delta %.6f\n", g.NS, g.NV, g.step, p, d);
  }
  return 0;
}
