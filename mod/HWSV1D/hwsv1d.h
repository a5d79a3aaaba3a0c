// The Hull-White stochastic-variance equity model: the spot's variance V
// follows a geometric Brownian motion with drift mu and volatility xi,
// correlated with the spot's noise by rho:
//   dS = S ((r - q) dt + sqrt(V) dW1),  dV = V (mu dt + xi dW2),  d<W1, W2> = rho dt.
// Its sources use the prefix HWSV1D (HW1D_ names the short-rate model
// HULLWHITE1D's parameters); its records keep the identifiers HW1D, HW1D_STD
// and HW1D_VOL that the menus, batch files and help documents name.
#ifndef QUORVEL_MOD_HWSV1D_HWSV1D_H
#define QUORVEL_MOD_HWSV1D_HWSV1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum HwSv1dParam {
  HWSV1D_CURRENT_DATE = 0,
  HWSV1D_SPOT = 1,
  HWSV1D_DIVIDEND = 2,
  HWSV1D_INTEREST = 3,
  HWSV1D_CURRENT_VARIANCE = 4,
  HWSV1D_MEAN = 5,
  HWSV1D_VOL_OF_VOL = 6,
  HWSV1D_RHO = 7,
  HWSV1D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList hwsv1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Current Variance", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Mean", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility of Volatility", QUORVEL_REALTYPE, 0.2),
                  quorvel_real_var("Rho", QUORVEL_PLUSMINUSONETYPE, 0.5)});
static_assert(hwsv1d_model_params.n == HWSV1D_NVAR);
inline constexpr auto kHwsv1dCurrentDate =
    quorvel_param<double>(hwsv1d_model_params, HWSV1D_CURRENT_DATE, "Current Date");
inline constexpr auto kHwsv1dSpot = quorvel_param<double>(hwsv1d_model_params, HWSV1D_SPOT, "Spot");
inline constexpr auto kHwsv1dDividend =
    quorvel_param<double>(hwsv1d_model_params, HWSV1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kHwsv1dInterest =
    quorvel_param<double>(hwsv1d_model_params, HWSV1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kHwsv1dCurrentVariance =
    quorvel_param<double>(hwsv1d_model_params, HWSV1D_CURRENT_VARIANCE, "Current Variance");
inline constexpr auto kHwsv1dMean = quorvel_param<double>(hwsv1d_model_params, HWSV1D_MEAN, "Mean");
inline constexpr auto kHwsv1dVolOfVol =
    quorvel_param<double>(hwsv1d_model_params, HWSV1D_VOL_OF_VOL, "Volatility of Volatility");
inline constexpr auto kHwsv1dRho = quorvel_param<double>(hwsv1d_model_params, HWSV1D_RHO, "Rho");

int HWSV1D_Init(Model *m);
extern Model HWSV1D_model;

#endif
