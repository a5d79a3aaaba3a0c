// The one-run functions of the two-asset American Monte Carlo methods that
// price a Bermudan option on a number of exercise dates and extrapolate the
// American price from several runs. Each run draws from the generator's
// stream as it stands, so a sequence of runs is reproducible from one
// initialisation of the generator.
#ifndef QUORVEL_MOD_BS2D_BS2D_STD2D_BS2D_AMER_MC_H
#define QUORVEL_MOD_BS2D_BS2D_STD2D_BS2D_AMER_MC_H

#include <vector>

#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

// The lower-triangular volatility matrix of the two log-prices, row per
// asset: (sigma1, 0) and (rho sigma2, sigma2 sqrt(1 - rho^2)).
struct Bs2dVolMatrix {
  double l11, l21, l22;
};
inline Bs2dVolMatrix bs2d_vol_matrix(const Bs2dModelInputs &m) {
  return {m.sigma1, m.rho * m.sigma2, m.sigma2 * std::sqrt(std::fmax(1.0 - m.rho * m.rho, 0.0))};
}

// The mean of y corrected by the control z of known mean z0, with the
// regression coefficient of y on z from the same n samples (sums given);
// the plain mean where a control value is not finite.
double bs2d_controlled_mean(double sy, double sz, double szz, double syz, long n, double z0);

// Cell stratification: the Bermudan price at the point (x1, x2) with n
// dates 0, dt, ..., T (n >= 2, dt = T/(n - 1)), M >= 1 payoff cells per
// date whose bounds come from a grid sample of K >= 1 runs of M paths, and N
// main paths; no exercise at date 0 when no_start_exercise is not 0.
// Returns 0, MEMORY_ALLOCATION_FAILURE, or COMPUTATION_FAILED when a payoff
// value cannot be placed in a cell (negative, not finite).
int bs2d_cells_run(double *price, long N, const Bs2dInputs &in, int M, int K, int gen, int n,
                   double x1, double x2, int no_start_exercise);

// Stochastic mesh: the Bermudan price at (x1, x2) with n >= 2 dates, b >= 1
// mesh points per date and N low-estimator paths, the mean of the high and
// the low estimators, which are also written where low and high are not
// null. Returns 0 or MEMORY_ALLOCATION_FAILURE.
int bs2d_mesh_run(double *price, long N, const Bs2dInputs &in, int b, int gen, int n, double x1,
                  double x2, int no_start_exercise, double *low = nullptr, double *high = nullptr);

// Fast Gauss transform of a growing sum of kernels W exp(-|y - x|^2 / h^2)
// on the unit square. Kernels are gathered per bandwidth h (a node; the
// bandwidths are the first one times powers of two) into n_c x n_c cells
// of width 2h, n_c = ceil(0.5/h); each cell holds the 15 coefficients of
// the expansion around its centre in the monomials of total degree below 5,
// in graded order (1; x, y; x^2, xy, y^2; ...). Evaluation visits the cells
// within `radius` cells of the point's cell.
struct Bs2dIfgtNode {
  std::vector<double> coef;  // cell (i, j) at (i n_c + j) 15
  int n_c;
  int radius;
  double h;
};
struct Bs2dIfgt {
  int radius = 1;
  std::vector<Bs2dIfgtNode> nodes;  // in the order of creation
  double h0 = 0.0;                  // the first bandwidth asked for; 0 before
};

// The kernel sum at the point y (2 reals); 0 without nodes.
double bs2d_ifgt_eval(const Bs2dIfgt &F, const double *y);
// Adds the kernel of weight W centred at x (2 reals) to the node whose
// bandwidth h satisfies h/2 < eps <= h, created when missing; a centre
// outside the unit square adds nothing (the node is kept). Throws
// std::bad_alloc.
void bs2d_ifgt_add_kernel(Bs2dIfgt &F, const double *x, double eps, double W);

#endif
