// European calls and puts under Bates by finite differences on the
// compactified spot xi = S/(S + S0) and the variance y, for the normalised
// value w = V/(S + S0), through the grid-stencil-problem framework. The
// tuners and point functions are exposed for the unit tests.
#ifndef QUORVEL_MOD_MERHES1D_MERHES1D_STD_MERHES1D_NATALINI_BRIANI_H
#define QUORVEL_MOD_MERHES1D_MERHES1D_STD_MERHES1D_NATALINI_BRIANI_H

#include "common/math/pde/pde_grid.h"
#include "common/payoff.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

// Parameter positions of the method.
enum Merhes1dNbParam {
  MERHES1D_NB_SPACE_STEP_S = 0,
  MERHES1D_NB_SPACE_STEP_V = 1,
  MERHES1D_NB_NPAR = 2
};

namespace merhes1d_nb {

// What every coefficient, boundary and tuner function of one solve reads:
// continuous rates, the strike, the spot (the scale of the xi transform),
// the variance and jump parameters and the two space step numbers.
struct ProblemArgs {
  double T;
  double theta, sigma, kappa, rho;
  double q, r;
  double K;
  double S0;
  double V0;
  double sigmaJ, lambda, muJ;
  int Nx, Ny;
};

// Grid tuners. focus_rescaler_proc makes both tick counts odd, puts xi = 1/2
// (the spot) at the middle of [0, 1] and V0 at index j2 of a variance axis
// [0, V0 (n2 - 1)/j2] of step V0/j2: j2 = max(1, floor(n2/8)), or fewer
// steps to V0 where the variance goes beyond that axis (then the axis ends
// at hes1d_variance_grid_end with ten standard deviations). explicit_tuner_proc
// sets the explicit time step 0.1 min(64 dxi^2, dy^2/(sigma^2/4)) (at least
// one step over the axis); implicit_tuner_proc restarts the time axis at the
// time reached with steps of about min(dxi, dy) (at least one step).
int focus_rescaler_proc(grid_tuner *tuner, grid *g);
int explicit_tuner_proc(grid_tuner *tuner, grid *g);
int implicit_tuner_proc(grid_tuner *tuner, grid *g);

// Coefficients of the equation in the time to maturity, initial values and
// the value max(S - K e^(-r t), 0)/(S + S0) of the boundary description.
// Every node of the grid is an unknown, so no node takes that value: on the
// variance edges the coefficients give the edge equations (see the source).
double func_uxx(cps_function *f, grid_node *node);
double func_uxy(cps_function *f, grid_node *node);
double func_uyy(cps_function *f, grid_node *node);
double func_ux(cps_function *f, grid_node *node);
double func_uy(cps_function *f, grid_node *node);
double func_u(cps_function *f, grid_node *node);
double func_call_payoff(cps_function *f, grid_node *node);
double func_call_boundary(cps_function *f, grid_node *node);
double cps_func_zero(cps_function *f, grid_node *node);

}  // namespace merhes1d_nb

// Price and delta of the European call (bates.payoff->Compute == Call) or
// put (any other payoff, through put-call parity) of strike "Strike" and
// maturity bates.T under the model bates.m with Nx and Ny
// space steps (each at least 2), continuous rates r and q, and vJ the variance
// of the log jump. Returns 0; COMPUTATION_FAILED after a message for inputs
// the grid cannot hold (S0, V0 or T not positive, sigma = 0, a jump
// intensity with no jump variance, more time steps than the solver takes) or
// a failed or non-finite solve; MEMORY_ALLOCATION_FAILURE over the budget.
int FDMertonHeston(const Merhes1dInputs &bates, int Nx, int Ny, double *price, double *delta);

#endif
