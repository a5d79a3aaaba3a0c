// The FPS2D model: the volatility of the asset is e^(Y + Z), the exponential
// of a fast and a slow mean-reverting factor,
//   dS = (r - q) S dt + e^(Y + Z) S dW0,
//   dY = kappa_f (m_f - Y) dt + sigma_Y sqrt(2 kappa_f) dW1   (fast),
//   dZ = kappa_s (m_s - Z) dt + sigma_Z sqrt(2 kappa_s) dW2   (slow),
// corr(W0, W1) = rho1, corr(W0, W2) = rho2,
// corr(W1, W2) = rho1 rho2 + rho12 sqrt(1 - rho1^2).
#ifndef QUORVEL_MOD_FPS2D_FPS2D_H
#define QUORVEL_MOD_FPS2D_FPS2D_H

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// Positions of the model parameters.
enum Fps2dParam {
  FPS2D_CURRENT_DATE = 0,
  FPS2D_SPOT = 1,
  FPS2D_DIVIDEND = 2,
  FPS2D_INTEREST = 3,
  FPS2D_CURRENT_Y = 4,
  FPS2D_CURRENT_Z = 5,
  FPS2D_SIGMA_Y = 6,
  FPS2D_SIGMA_Z = 7,
  FPS2D_KAPPA_SLOW = 8,
  FPS2D_KAPPA_FAST = 9,
  FPS2D_MEAN_SLOW = 10,
  FPS2D_MEAN_FAST = 11,
  FPS2D_RHO1 = 12,
  FPS2D_RHO2 = 13,
  FPS2D_RHO12 = 14,
  FPS2D_NVAR = 15
};

// The model's parameter list (as many entries as a list holds at most: a
// plain array), and a slot for each of its entries.
inline constexpr VAR kFps2dParams[FPS2D_NVAR] = {
    quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
    quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
    quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
    quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
    quorvel_real_var("Current Y", QUORVEL_REALTYPE, -1.0),
    quorvel_real_var("Current Z", QUORVEL_REALTYPE, -1.0),
    quorvel_real_var("Sigma Y", QUORVEL_REALTYPE, 0.8),
    quorvel_real_var("Sigma Z", QUORVEL_REALTYPE, 0.5),
    quorvel_real_var("Speed of Mean Reversion Slow", QUORVEL_REALTYPE, 0.01),
    quorvel_real_var("Speed of Mean Reversion Fast", QUORVEL_REALTYPE, 100.0),
    quorvel_real_var("Long-Run Term Slow", QUORVEL_REALTYPE, -0.8),
    quorvel_real_var("Long-Run Term Fast", QUORVEL_REALTYPE, -0.8),
    quorvel_real_var("Rho 1", QUORVEL_PLUSMINUSONETYPE, -0.2),
    quorvel_real_var("Rho 2", QUORVEL_PLUSMINUSONETYPE, -0.2),
    quorvel_real_var("Rho 12", QUORVEL_PLUSMINUSONETYPE, 0.0),
};
inline constexpr auto kFps2dCurrentDate =
    quorvel_param<double>(kFps2dParams, FPS2D_CURRENT_DATE, "Current Date");
inline constexpr auto kFps2dSpot = quorvel_param<double>(kFps2dParams, FPS2D_SPOT, "Spot");
inline constexpr auto kFps2dDividend =
    quorvel_param<double>(kFps2dParams, FPS2D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kFps2dInterest =
    quorvel_param<double>(kFps2dParams, FPS2D_INTEREST, "Annual Interest Rate");
inline constexpr auto kFps2dCurrentY =
    quorvel_param<double>(kFps2dParams, FPS2D_CURRENT_Y, "Current Y");
inline constexpr auto kFps2dCurrentZ =
    quorvel_param<double>(kFps2dParams, FPS2D_CURRENT_Z, "Current Z");
inline constexpr auto kFps2dSigmaY = quorvel_param<double>(kFps2dParams, FPS2D_SIGMA_Y, "Sigma Y");
inline constexpr auto kFps2dSigmaZ = quorvel_param<double>(kFps2dParams, FPS2D_SIGMA_Z, "Sigma Z");
inline constexpr auto kFps2dKappaSlow =
    quorvel_param<double>(kFps2dParams, FPS2D_KAPPA_SLOW, "Speed of Mean Reversion Slow");
inline constexpr auto kFps2dKappaFast =
    quorvel_param<double>(kFps2dParams, FPS2D_KAPPA_FAST, "Speed of Mean Reversion Fast");
inline constexpr auto kFps2dMeanSlow =
    quorvel_param<double>(kFps2dParams, FPS2D_MEAN_SLOW, "Long-Run Term Slow");
inline constexpr auto kFps2dMeanFast =
    quorvel_param<double>(kFps2dParams, FPS2D_MEAN_FAST, "Long-Run Term Fast");
inline constexpr auto kFps2dRho1 = quorvel_param<double>(kFps2dParams, FPS2D_RHO1, "Rho 1");
inline constexpr auto kFps2dRho2 = quorvel_param<double>(kFps2dParams, FPS2D_RHO2, "Rho 2");
inline constexpr auto kFps2dRho12 = quorvel_param<double>(kFps2dParams, FPS2D_RHO12, "Rho 12");

int FPS2D_Init(Model *m);
extern Model FPS2D_model;

#endif
