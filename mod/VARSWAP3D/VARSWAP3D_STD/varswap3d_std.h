// The pricing VARSWAP3D_STD: European calls and puts in the variance-swap
// model, priced as the Black-Scholes price at sigma0 plus a correction for
// the stochastic volatility, and what its methods share.
#ifndef QUORVEL_MOD_VARSWAP3D_VARSWAP3D_STD_VARSWAP3D_STD_H
#define QUORVEL_MOD_VARSWAP3D_VARSWAP3D_STD_VARSWAP3D_STD_H

#include "common/catalogue.h"
#include "kova/kova_vector.h"
#include "mod/VARSWAP3D/varswap3d.h"

extern Pricing VARSWAP3D_STD_pricing;
extern PricingMethod *VARSWAP3D_STD_methods[];
extern DynamicTest *VARSWAP3D_STD_tests[];

// 1 after printing "Current date greater than maturity!" on the screen and
// in the results file when the current date is not before the maturity; 1
// (with the reason) when the two vector parameters are missing or differ in
// length; 0 otherwise.
int VARSWAP3D_STD_ChkMix(Option *opt, Model *mod);

// Checks shared by the compute functions on a completed working record:
// vectors of equal length, every kappa_k > 0, sigma0 >= 0, a positive spot,
// a non-negative strike and a positive time to maturity. Returns 0, or
// UNTREATED_CASE with the reason printed.
int varswap3d_std_check(const svs_model *m, const char *method);

// Sparse-grid finite differences for the correction (one or three factors):
// L the grid level, N the time steps. Writes price and delta. Returns 0,
// UNTREATED_CASE for another factor count or bad inputs,
// COMPUTATION_FAILED when an implicit step does not converge or a value is
// not finite, MEMORY_ALLOCATION_FAILURE over the memory budget.
int varswap3d_fd(const svs_model *m, int L, int N, double *price, double *delta);

// The operator of the sparse-grid scheme: the grid of dimension n + 1 over
// x in [-2, 2] and y_k in [-A_k, A_k], its stencils, the volatility factor
// f at every point, the preconditioner and the work vectors, for the
// working record m (not owned) and N implicit steps.
struct svs_sparse_operator;
// Builds the operator of level L (bounds, grid, stencils, zero vectors and
// f). Returns null (after a message) when the grid is too large or cannot
// be built.
svs_sparse_operator *svs_sparse_operator_create(int L, int N, const svs_model *m);
// Zero work vectors and preconditioner, then f.
void initialise_svs_sparse_operator(svs_sparse_operator *op);
// Frees the operator (not the working record) and nulls the pointer.
void svs_sparse_operator_free(svs_sparse_operator **op);
// f(i) = min(exp(1/2 sum_k y_k(i) nu_k / sqrt(2 kappa_k)), 10) at every point
// i >= 1, f(0) = 0; Get_Local_Volatility gives f(i) and f(i)^2.
void Get_Local_Volatility_init(svs_sparse_operator *op);
void Get_Local_Volatility(const svs_sparse_operator *op, int i, double *v, double *v2);
// P(i) = 1/sqrt(1 + dt (sigma0^2 f^2 2^(l0 + 2)/2 + sum_k kappa_k 2^(lk + 2)))
// from the levels l of point i per direction; y := P .* x.
void GridSparse_preconditioner_svs_init(svs_sparse_operator *op);
void GridSparse_apply_svs_PC(svs_sparse_operator *op, const KovaVect *x, KovaVect *y);
// b := b + dt sigma0^2/2 times the surpluses of (f^2 - 1) S^2 Gamma of the
// Black-Scholes option at the end of the current step.
void GridSparse_add_rhs_svs(svs_sparse_operator *op, KovaVect *b);
// y := a x + b y + a theta dt L x (theta 0 for a right side, -1 in a solve).
void GridSparse_apply_svs(svs_sparse_operator *op, const KovaVect *x, KovaVect *y, double a,
                          double b);
// y := y + a theta dt L x on grids of dimension 2 (one factor) and 4 (three
// factors); 1 at once, nothing added, for another dimension.
int Operator_SVS_X1F(const KovaVect *x, KovaVect *y, svs_sparse_operator *op, double a);
int Operator_SVS_X3F(const KovaVect *x, KovaVect *y, svs_sparse_operator *op, double a);
// The products f x and f^2 x (x surpluses, made nodal in the factor
// directions for the products) into the operator's work vectors.
void Operator_Initialisation_Log1F(const KovaVect *x, svs_sparse_operator *op);
void Operator_Initialisation_Log3F(const KovaVect *x, svs_sparse_operator *op);
// The time loop from u (the correction at maturity): N implicit steps by
// BiCGStab; leaves in u the nodal discounted correction, u(0) replaced by
// its x-derivative at the centre. Returns 0, COMPUTATION_FAILED when a step
// does not converge, or MEMORY_ALLOCATION_FAILURE.
int GridSparse_Solve_svs(svs_sparse_operator *op, KovaVect *u);

// Euler Monte Carlo with the Black-Scholes path at sigma0 on the same draws
// as control variate: N paths of M steps from generator gen. Writes price
// and delta and, when not null, the standard errors of the two corrections.
// Returns 0, or UNTREATED_CASE for a quasi-random generator or bad inputs.
struct Varswap3dMcResult {
  double price, delta, price_error, delta_error;
};
int varswap3d_mc(const svs_model *m, long N, int M, int gen, Varswap3dMcResult *out);

// The method records, in menu order.
extern PricingMethod VARSWAP3D_STD_FD_AchdouPommier;
extern PricingMethod VARSWAP3D_STD_MC_VARSWAP3D;

#endif
