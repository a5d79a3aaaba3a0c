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

// Fills A with dt times minus the operator 1/2 s^2 x^2 d2/dx2 + r x d/dx - r
// on the nodes x_0 < ... < x_{N-1} for the vector U: at each interior node
// s is sigma_min where the discrete second derivative of U is positive and
// sigma_max elsewhere; the drift is central where sigma_min^2 x_j/h- >= r
// and upwind otherwise. Row 0 only discounts. The last row is the boundary
// row of the explicit level (flag -1) or of the implicit level (flag +1)
// of the theta-scheme, scaled so that the assembled equation keeps linear
// functions; any other flag leaves it as it is.
void matrix_of_newton_system_new(const double *x, int N, const double *U, int flag, Uvm1dTridiag *A,
                                 double dt, double r, double sigma_min, double sigma_max,
                                 double theta);

// Rolls V_in (values on the nodes x) back over tau in L equal steps of the
// uncertain-volatility equation by a policy iteration: from U = b =
// (I - theta A(V)) V, solve (I + (1 - theta) A(U)) U' = b, the right-hand
// side rebuilt as (I - theta A(U)) V from the second solve on, until the
// relative change is at most tol or max_iter solves were made. theta is 1
// (one explicit step with the volatilities of V) when L < 2. V_out may be
// V_in. Returns 0, COMPUTATION_FAILED when a linear system is singular.
int resolution_pde_sigma_uncertain_implicit(const double *x, int N, const double *V_in, int L,
                                            double *V_out, double tau, double r, double sigma_min,
                                            double sigma_max, double theta, int max_iter,
                                            double tol);

// Bilinear interpolation at (x, y) of f00 = f(x0, y0), f10 = f(x1, y0),
// f01 = f(x0, y1), f11 = f(x1, y1): first along x, then along y. A pair of
// coinciding abscissae gives the average of its two values.
double interpolation_xy(double x0, double x1, double y0, double y1, double f00, double f10,
                        double f01, double f11, double x, double y);

// For a point on the diagonal (|x - y| < 1e-5 |x|): the linear interpolation
// at y between (y0, f00) and (y1, f11), their average when y0 = y1; 0 off the
// diagonal. x0, x1, f10 and f01 are not used.
double interpolation_diagonal(double x0, double x1, double y0, double y1, double f00, double f10,
                              double f01, double f11, double x, double y);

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
