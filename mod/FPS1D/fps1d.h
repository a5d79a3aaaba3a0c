// The FPS1D model: the volatility of the asset is an exponential of a
// mean-reverting Ornstein-Uhlenbeck factor Y,
//   dS = (r - q) S dt + f(Y) S (sqrt(1 - rho^2) dW + rho dB),  f(y) = sigma_F e^y,
//   dY = -alpha Y dt + nu sqrt(2 alpha) dB,
// W and B independent; nu is the stationary standard deviation of Y.
#ifndef QUORVEL_MOD_FPS1D_FPS1D_H
#define QUORVEL_MOD_FPS1D_FPS1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Fps1dParam {
  FPS1D_CURRENT_DATE = 0,
  FPS1D_SPOT = 1,
  FPS1D_DIVIDEND = 2,
  FPS1D_INTEREST = 3,
  FPS1D_CURRENT_Y = 4,
  FPS1D_ALPHA = 5,
  FPS1D_NU = 6,
  FPS1D_RHO = 7,
  FPS1D_SIGMA_F = 8,
  FPS1D_NVAR = 9
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList fps1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Current Y", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Long-Run Standard Deviation", QUORVEL_REALTYPE, 0.5),
                  quorvel_real_var("Rho", QUORVEL_REALTYPE, -0.15),
                  quorvel_real_var("Sigma F", QUORVEL_REALTYPE, 0.2)});
static_assert(fps1d_model_params.n == FPS1D_NVAR);
inline constexpr auto kFps1dCurrentDate =
    quorvel_param<double>(fps1d_model_params, FPS1D_CURRENT_DATE, "Current Date");
inline constexpr auto kFps1dSpot = quorvel_param<double>(fps1d_model_params, FPS1D_SPOT, "Spot");
inline constexpr auto kFps1dDividend =
    quorvel_param<double>(fps1d_model_params, FPS1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kFps1dInterest =
    quorvel_param<double>(fps1d_model_params, FPS1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kFps1dCurrentY =
    quorvel_param<double>(fps1d_model_params, FPS1D_CURRENT_Y, "Current Y");
inline constexpr auto kFps1dAlpha =
    quorvel_param<double>(fps1d_model_params, FPS1D_ALPHA, "Speed of Mean Reversion");
inline constexpr auto kFps1dNu =
    quorvel_param<double>(fps1d_model_params, FPS1D_NU, "Long-Run Standard Deviation");
inline constexpr auto kFps1dRho = quorvel_param<double>(fps1d_model_params, FPS1D_RHO, "Rho");
inline constexpr auto kFps1dSigmaF =
    quorvel_param<double>(fps1d_model_params, FPS1D_SIGMA_F, "Sigma F");

int FPS1D_Init(Model *m);
extern Model FPS1D_model;

#endif
