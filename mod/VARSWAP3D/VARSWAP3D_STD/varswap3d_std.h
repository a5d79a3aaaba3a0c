// The pricing VARSWAP3D_STD: European calls and puts in the variance-swap
// model, priced as the Black-Scholes price at sigma0 plus a correction for
// the stochastic volatility, and what its methods share.
#ifndef QUORVEL_MOD_VARSWAP3D_STD_H
#define QUORVEL_MOD_VARSWAP3D_STD_H

#include "common/catalogue.h"
#include "mod/VARSWAP3D/varswap3d.h"

extern Pricing VARSWAP3D_STD_pricing;
extern PricingMethod *VARSWAP3D_STD_methods[];
extern DynamicTest *VARSWAP3D_STD_tests[];

// 1 after printing "Current date greater than maturity!" on the screen and
// in the results file when the current date is not before the maturity; 1
// (with the reason) when the two vector parameters are missing or differ in
// length; 0 otherwise.
int VARSWAP3D_STD_ChkMix(Option *opt, Model *mod);

// 0 when the option is "CallEuro" or "PutEuro", 1 otherwise.
int varswap3d_std_accepts(const Option *opt);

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
