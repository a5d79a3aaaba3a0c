// The pricing FPS2D_STD: European calls and puts under the FPS2D model by
// finite differences on the tensor-grid stepper.
#ifndef QUORVEL_MOD_FPS2D_FPS2D_STD_FPS2D_STD_H
#define QUORVEL_MOD_FPS2D_FPS2D_STD_FPS2D_STD_H

#include "common/catalogue.h"

extern Pricing FPS2D_STD_pricing;
extern PricingMethod *FPS2D_STD_methods[];
int FPS2D_STD_ChkMix(Option *opt, Model *mod);

// The model's inputs of one pricing (r and q continuous; the fast factor Y
// moves with sigma_Y, the slow factor Z with sigma_Z).
struct Fps2dParams {
  double S0, r, q, T, Y0, Z0, sigma_Y, sigma_Z, kappa_s, kappa_f, m_s, m_f, rho1, rho2, rho12;
};

// The grid: n_x, n_y, n_z nodes (the requested counts raised to odd). Each
// factor axis covers its start and its mean with four standard deviations
// of the factor at T to either side, its upper end stretched so that the
// start is node i_Y (i_Z); the spot axis covers min(S0, K) e^-w to
// max(S0, K) e^w, w four log-spot standard deviations at the variance the
// path from two factor deviations above start and mean averages up to T,
// its upper end stretched so that S0 is node i_S.
struct Fps2dGrid {
  unsigned n_x, n_y, n_z;
  double x_min, x_max, y_min, y_max, z_min, z_max, h_x, h_y, h_z;
  int i_S, i_Y, i_Z;
};
// 0, or 1 when a count is below 2 or when S0 with its two neighbours along
// x, Y0 or Z0 is not an interior node.
int fps2d_grid(int N1, int N2, int N3, const Fps2dParams &p, double K, Fps2dGrid *g);

// European call (is_call) or put of strike K. Returns 0, or an error index
// after a message: COMPUTATION_FAILED for inputs the grid cannot hold, a
// parameter that is not finite, a failure of the stepper or a result that
// is not finite; MEMORY_ALLOCATION_FAILURE over the memory budget.
int FDNataliniBrianiFPS2D(int is_call, double K, int N1, int N2, int N3, const Fps2dParams &p,
                          double *price, double *delta);

extern PricingMethod FPS2D_STD_FD_NataliniBrianiFPS2D;

#endif
