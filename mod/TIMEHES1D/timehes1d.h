// The time-dependent Heston model TIMEHES1D:
//   dS = (r - q) S dt + sqrt(V) S dW1,
//   dV = kappa (theta(t) - V) dt + xi(t) sqrt(V) dW2,  d<W1, W2> = rho(t) dt,
// with theta, xi and rho constant on the intervals [i D, (i + 1) D) and read
// from a data file (row i: theta_i, xi_i, rho_i; further columns ignored).
#ifndef QUORVEL_MOD_TIMEHES1D_TIMEHES1D_H
#define QUORVEL_MOD_TIMEHES1D_TIMEHES1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum TimeHes1dParam {
  TIMEHES1D_CURRENT_DATE = 0,
  TIMEHES1D_SPOT = 1,
  TIMEHES1D_DIVIDEND = 2,
  TIMEHES1D_INTEREST = 3,
  TIMEHES1D_CURRENT_VARIANCE = 4,
  TIMEHES1D_MEAN_REVERSION = 5,
  TIMEHES1D_PARAMETER_FILE = 6,
  TIMEHES1D_INTERVAL = 7,
  TIMEHES1D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList timehes1d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.0),
     quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.04),
     quorvel_real_var("Mean Reversion", QUORVEL_REALTYPE, 3.0),
     quorvel_storage_var("Piecewise Constant Parameters", QUORVEL_FILETYPE),
     quorvel_real_var("Interval of constance", QUORVEL_NONNEGTYPE, 0.25, QUORVEL_FIXED)});
static_assert(timehes1d_model_params.n == TIMEHES1D_NVAR);
inline constexpr auto kTimehes1dCurrentDate =
    quorvel_param<double>(timehes1d_model_params, TIMEHES1D_CURRENT_DATE, "Current Date");
inline constexpr auto kTimehes1dSpot =
    quorvel_param<double>(timehes1d_model_params, TIMEHES1D_SPOT, "Spot");
inline constexpr auto kTimehes1dDividend =
    quorvel_param<double>(timehes1d_model_params, TIMEHES1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kTimehes1dInterest =
    quorvel_param<double>(timehes1d_model_params, TIMEHES1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kTimehes1dCurrentVariance =
    quorvel_param<double>(timehes1d_model_params, TIMEHES1D_CURRENT_VARIANCE, "Current Variance");
inline constexpr auto kTimehes1dMeanReversion =
    quorvel_param<double>(timehes1d_model_params, TIMEHES1D_MEAN_REVERSION, "Mean Reversion");
inline constexpr auto kTimehes1dParameterFile = quorvel_param<char *>(
    timehes1d_model_params, TIMEHES1D_PARAMETER_FILE, "Piecewise Constant Parameters");
inline constexpr auto kTimehes1dInterval =
    quorvel_param<double>(timehes1d_model_params, TIMEHES1D_INTERVAL, "Interval of constance");

// Returns 0, or MEMORY_ALLOCATION_FAILURE when the file-name buffer cannot
// be allocated.
int TIMEHES1D_Init(Model *m);
extern Model TIMEHES1D_model;

#endif
