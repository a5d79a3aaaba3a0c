// The BERGOMIREV2D model: a two-factor forward-variance model (weights
// 1 - theta and theta, speeds k1 and k2, correlations rho1 and rho2 with
// the spot) whose initial forward variance and vol of vol are piecewise
// constant in time, read from a forward-variance data file.
#ifndef QUORVEL_MOD_BERGOMIREV2D_BERGOMIREV2D_H
#define QUORVEL_MOD_BERGOMIREV2D_BERGOMIREV2D_H

#include <vector>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum BergomiRev2dParam {
  BERGOMIREV2D_CURRENT_DATE = 0,
  BERGOMIREV2D_SPOT = 1,
  BERGOMIREV2D_DIVIDEND = 2,
  BERGOMIREV2D_INTEREST = 3,
  BERGOMIREV2D_THETA = 4,
  BERGOMIREV2D_K1 = 5,
  BERGOMIREV2D_K2 = 6,
  BERGOMIREV2D_RHO1 = 7,
  BERGOMIREV2D_RHO2 = 8,
  BERGOMIREV2D_DATA = 9,
  BERGOMIREV2D_NVAR = 10
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList bergomirev2d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 4.0),
     quorvel_real_var("Theta", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Mean Reversion Speed 1", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Mean Reversion Speed 2", QUORVEL_NONNEGTYPE, 8.0),
     quorvel_real_var("Correlation between stock and factor 1", QUORVEL_PLUSMINUSONETYPE, -0.6),
     quorvel_real_var("Correlation between stock and factor 2", QUORVEL_PLUSMINUSONETYPE, -0.7),
     quorvel_storage_var("ForwardVarianceData", QUORVEL_FILETYPE)});
static_assert(bergomirev2d_model_params.n == BERGOMIREV2D_NVAR);
inline constexpr auto kBergomirev2dCurrentDate =
    quorvel_param<double>(bergomirev2d_model_params, BERGOMIREV2D_CURRENT_DATE, "Current Date");
inline constexpr auto kBergomirev2dSpot =
    quorvel_param<double>(bergomirev2d_model_params, BERGOMIREV2D_SPOT, "Spot");
inline constexpr auto kBergomirev2dDividend =
    quorvel_param<double>(bergomirev2d_model_params, BERGOMIREV2D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kBergomirev2dInterest =
    quorvel_param<double>(bergomirev2d_model_params, BERGOMIREV2D_INTEREST, "Annual Interest Rate");
inline constexpr auto kBergomirev2dTheta =
    quorvel_param<double>(bergomirev2d_model_params, BERGOMIREV2D_THETA, "Theta");
inline constexpr auto kBergomirev2dK1 =
    quorvel_param<double>(bergomirev2d_model_params, BERGOMIREV2D_K1, "Mean Reversion Speed 1");
inline constexpr auto kBergomirev2dK2 =
    quorvel_param<double>(bergomirev2d_model_params, BERGOMIREV2D_K2, "Mean Reversion Speed 2");
inline constexpr auto kBergomirev2dRho1 = quorvel_param<double>(
    bergomirev2d_model_params, BERGOMIREV2D_RHO1, "Correlation between stock and factor 1");
inline constexpr auto kBergomirev2dRho2 = quorvel_param<double>(
    bergomirev2d_model_params, BERGOMIREV2D_RHO2, "Correlation between stock and factor 2");
inline constexpr auto kBergomirev2dData =
    quorvel_param<char *>(bergomirev2d_model_params, BERGOMIREV2D_DATA, "ForwardVarianceData");

int BERGOMIREV2D_Init(Model *m);
extern Model BERGOMIREV2D_model;

// One line of the forward-variance file: a time in years, the vol of vol
// and the forward variance in force from that time.
struct ForwardVarianceLine {
  double t, omega, xi;
};

// Reads the forward-variance file: a count n >= 1 on the first line, then n
// lines of three tab-separated numbers with increasing times. Returns 0;
// UNABLE_TO_OPEN_FILE when the file cannot be opened, UNTREATED_CASE when
// it is malformed (each with its message printed).
int read_forward_variance(const char *path, std::vector<ForwardVarianceLine> *lines);

#endif
