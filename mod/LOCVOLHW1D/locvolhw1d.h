// The model LOCVOLHW1D: a power-law local volatility for the stock and a
// mean-reverting Gaussian short rate on a flat forward curve,
//   dS = S (r dt + v S^(beta - 1) dW_S),
//   dr = kappa (theta(t) - r) dt + xi dW_r,  d<W_S, W_r> = rho dt,
// with theta fitted to the flat instantaneous forward rate f.
#ifndef QUORVEL_MOD_LOCVOLHW1D_LOCVOLHW1D_H
#define QUORVEL_MOD_LOCVOLHW1D_LOCVOLHW1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Locvolhw1dParam {
  LOCVOLHW1D_CURRENT_DATE = 0,
  LOCVOLHW1D_SPOT = 1,
  LOCVOLHW1D_CSI = 2,
  LOCVOLHW1D_KAPPA = 3,
  LOCVOLHW1D_V = 4,
  LOCVOLHW1D_BETA = 5,
  LOCVOLHW1D_RHO = 6,
  LOCVOLHW1D_FORWARD_RATE = 7,
  LOCVOLHW1D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList locvolhw1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("csi", QUORVEL_NONNEGTYPE, 0.007),
                  quorvel_real_var("kappa", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("v", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("beta", QUORVEL_NONNEGTYPE, 0.8),
                  quorvel_real_var("rho", QUORVEL_PLUSMINUSONETYPE, 0.15),
                  quorvel_real_var("Forward rate", QUORVEL_NONNEGTYPE, 0.02)});
static_assert(locvolhw1d_model_params.n == LOCVOLHW1D_NVAR);
inline constexpr auto kLocvolhw1dCurrentDate =
    quorvel_param<double>(locvolhw1d_model_params, LOCVOLHW1D_CURRENT_DATE, "Current Date");
inline constexpr auto kLocvolhw1dSpot =
    quorvel_param<double>(locvolhw1d_model_params, LOCVOLHW1D_SPOT, "Spot");
inline constexpr auto kLocvolhw1dCsi =
    quorvel_param<double>(locvolhw1d_model_params, LOCVOLHW1D_CSI, "csi");
inline constexpr auto kLocvolhw1dKappa =
    quorvel_param<double>(locvolhw1d_model_params, LOCVOLHW1D_KAPPA, "kappa");
inline constexpr auto kLocvolhw1dV =
    quorvel_param<double>(locvolhw1d_model_params, LOCVOLHW1D_V, "v");
inline constexpr auto kLocvolhw1dBeta =
    quorvel_param<double>(locvolhw1d_model_params, LOCVOLHW1D_BETA, "beta");
inline constexpr auto kLocvolhw1dRho =
    quorvel_param<double>(locvolhw1d_model_params, LOCVOLHW1D_RHO, "rho");
inline constexpr auto kLocvolhw1dForwardRate =
    quorvel_param<double>(locvolhw1d_model_params, LOCVOLHW1D_FORWARD_RATE, "Forward rate");

extern Model LOCVOLHW1D_model;

#endif
