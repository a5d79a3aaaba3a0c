// The pricing UVM1D_PAD: the cliquet under the uncertain volatility model by
// finite differences, and the pieces of its scheme.
#ifndef QUORVEL_MOD_UVM1D_UVM1D_PAD_UVM1D_PAD_H
#define QUORVEL_MOD_UVM1D_UVM1D_PAD_UVM1D_PAD_H

#include <vector>

#include "common/catalogue.h"
#include "mod/UVM1D/uvm1d.h"

extern Pricing UVM1D_PAD_pricing;
extern PricingMethod *UVM1D_PAD_methods[];
extern DynamicTest *UVM1D_PAD_tests[];

// Accepts every option and model (returns 0).
int UVM1D_PAD_ChkMix(Option *opt, Model *mod);

// A tridiagonal matrix by rows: lower[j], diag[j], upper[j] are the entries
// of row j at columns j - 1, j, j + 1 (lower[0] and upper[N - 1] unused).
struct Uvm1dTridiag {
  std::vector<double> lower, diag, upper;
};

// One step of the theta-scheme: its length dt, the rate r, the volatility
// band [sigma_min, sigma_max] and the weight theta.
struct Uvm1dSchemeStep {
  double dt, r, sigma_min, sigma_max, theta;
};

// Fills A with dt times minus the operator 1/2 s^2 x^2 d2/dx2 + r x d/dx - r
// on the nodes x_0 < ... < x_{N-1} for the vector U: at each interior node
// s is sigma_min where the discrete second derivative of U is positive and
// sigma_max elsewhere; the drift is central where sigma_min^2 x_j/h- >= r
// and upwind otherwise. Row 0 only discounts. The last row is the boundary
// row of the explicit level (flag -1) or of the implicit level (flag +1)
// of the theta-scheme, scaled so that the assembled equation keeps linear
// functions; any other flag leaves it as it is.
void matrix_of_newton_system_new(const double *x, int N, const double *U, int flag, Uvm1dTridiag *A,
                                 const Uvm1dSchemeStep &step);

// The rollback of one row over tau in L steps in the band [sigma_min,
// sigma_max]: Crank-Nicolson weight theta, at most max_iter policy
// iterations of tolerance tol a step.
struct UncertainRollback {
  int L;
  double tau, r, sigma_min, sigma_max, theta;
  int max_iter;
  double tol;
};

// Rolls V_in (values on the nodes x) back over roll.tau in roll.L equal
// steps of the uncertain-volatility equation by a policy iteration: from
// U = b = (I - theta A(V)) V, solve (I + (1 - theta) A(U)) U' = b, the
// right-hand side rebuilt as (I - theta A(U)) V from the second solve on,
// until the relative change is at most tol or max_iter solves were made.
// The first two steps are fully implicit (theta 0).
// V_out may be V_in. Returns 0, UNTREATED_CASE when N < 3 or L < 1,
// COMPUTATION_FAILED when a linear system is singular.
int resolution_pde_sigma_uncertain_implicit(const double *x, int N, const double *V_in,
                                            double *V_out, const UncertainRollback &roll);

// A cell [x0, x1] x [y0, y1] and the values at its corners: f00 = f(x0, y0),
// f10 = f(x1, y0), f01 = f(x0, y1), f11 = f(x1, y1).
struct Uvm1dCell {
  double x0, x1, y0, y1;
  double f00, f10, f01, f11;
};

// Bilinear interpolation at (x, y) of the cell's corner values: first along
// x, then along y. A pair of coinciding abscissae gives the average of its
// two values.
double interpolation_xy(const Uvm1dCell &cell, double x, double y);

// For a point on the diagonal (|x - y| < 1e-5 |x|): the linear interpolation
// at y between (y0, f00) and (y1, f11), their average when y0 = y1; 0 off the
// diagonal. x0, x1, f10 and f01 are not used.
double interpolation_diagonal(const Uvm1dCell &cell, double x, double y);

// Price and delta of the cliquet paying at T (a whole number of years, one
// period a year) the sum of the yearly returns each clipped to [Fl, Cl], the
// sum clipped to [Fg, Cg], under the uncertain volatility model: the lowest
// value over every volatility path in [sigma_min, sigma_max] (r continuous).
// Grids: spot levels from "SpaceStep S" (made odd), M running-sum nodes, and
// NT time steps a year (Crank-Nicolson with a constant volatility, NT/2
// policy-iteration steps otherwise). Returns 0; UNTREATED_CASE with a message
// for a spot or maturity that is not positive or a band that is not
// 0 <= sigma_min <= sigma_max; MEMORY_ALLOCATION_FAILURE over the budget;
// COMPUTATION_FAILED when a linear system is singular.
struct Uvm1dCliquetInputs {
  double S0, r, sigma_min, sigma_max, T, Fg, Cg, Fl, Cl;
};
int uvm1d_fd_cliquet(const Uvm1dCliquetInputs &in, int NT, int space_steps, int M, double *price,
                     double *delta);

// The method records, in menu order.
extern PricingMethod UVM1D_PAD_FD_UVM;

#endif
