// The affine three-factor short-rate model: r = x1 + x2 + x3 + phi, a
// constant shift plus three correlated Ornstein-Uhlenbeck factors
// dx_d = -k_d x_d dt + sigma_d dW_d with d<W_d, W_e> = rho_de dt.
#ifndef QUORVEL_MOD_AFFINE3D_AFFINE3D_H
#define QUORVEL_MOD_AFFINE3D_AFFINE3D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Affine3dParam {
  // These positions index both the list below and the parameter array the slots read, so an entry
  // moves in the enum and in the list together.
  AFFINE3D_CURRENT_DATE = 0,
  // The current factors may be negative, but the finite-difference method refuses zero, since each
  // grid's width is a multiple of its factor's size.
  AFFINE3D_X1 = 1,
  AFFINE3D_X2 = 2,
  AFFINE3D_X3 = 3,
  // The speeds divide in the bond formula; the finite-difference method therefore refuses a zero
  // speed.
  AFFINE3D_SPEED1 = 4,
  AFFINE3D_SPEED2 = 5,
  AFFINE3D_SPEED3 = 6,
  // A single volatility may be zero, which drops that factor's diffusion, but the
  // finite-difference method needs at least one positive.
  AFFINE3D_SIGMA1 = 7,
  AFFINE3D_SIGMA2 = 8,
  AFFINE3D_SIGMA3 = 9,
  // Added to the three factors to give the short rate: the defaults make 0.01 + 0.005 - 0.02 +
  // 0.06 = 0.055.
  AFFINE3D_SHIFT = 10,
  AFFINE3D_RHO12 = 11,
  AFFINE3D_RHO13 = 12,
  AFFINE3D_RHO23 = 13,
  // Also sizes the parameter array in affine3d.cpp, so it must stay last and equal to the number
  // of positions.
  AFFINE3D_NVAR = 14
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList affine3d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Current X1", QUORVEL_REALTYPE, 0.01),
                  quorvel_real_var("Current X2", QUORVEL_REALTYPE, 0.005),
                  quorvel_real_var("Current X3", QUORVEL_REALTYPE, -0.02),
                  quorvel_real_var("Speed of Mean Reversion 1", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_real_var("Speed of Mean Reversion 2", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Speed of Mean Reversion 3", QUORVEL_NONNEGTYPE, 0.5),
                  quorvel_real_var("Volatility 1", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Volatility 2", QUORVEL_NONNEGTYPE, 0.005),
                  quorvel_real_var("Volatility 3", QUORVEL_NONNEGTYPE, 0.002),
                  quorvel_real_var("Initial Shift", QUORVEL_NONNEGTYPE, 0.06),
                  quorvel_real_var("Rho 12", QUORVEL_PLUSMINUSONETYPE, -0.2),
                  quorvel_real_var("Rho 13", QUORVEL_PLUSMINUSONETYPE, -0.1),
                  quorvel_real_var("Rho 23", QUORVEL_PLUSMINUSONETYPE, 0.3)});
// Stops the build when an entry is added to the list or the enum alone; the count cannot show two
// entries swapped.
static_assert(affine3d_model_params.n == AFFINE3D_NVAR);
// The pricing subtracts this date from the option maturity, so the model itself works in times
// from zero.
inline constexpr auto kAffine3dCurrentDate =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_CURRENT_DATE, "Current Date");
inline constexpr auto kAffine3dX1 =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_X1, "Current X1");
inline constexpr auto kAffine3dX2 =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_X2, "Current X2");
inline constexpr auto kAffine3dX3 =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_X3, "Current X3");
// affine3d_model_inputs gathers the slots of each numbered trio into an array indexed from 0, so
// Speed 1 becomes k[0].
inline constexpr auto kAffine3dSpeed1 =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_SPEED1, "Speed of Mean Reversion 1");
inline constexpr auto kAffine3dSpeed2 =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_SPEED2, "Speed of Mean Reversion 2");
inline constexpr auto kAffine3dSpeed3 =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_SPEED3, "Speed of Mean Reversion 3");
inline constexpr auto kAffine3dSigma1 =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_SIGMA1, "Volatility 1");
inline constexpr auto kAffine3dSigma2 =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_SIGMA2, "Volatility 2");
inline constexpr auto kAffine3dSigma3 =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_SIGMA3, "Volatility 3");
inline constexpr auto kAffine3dShift =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_SHIFT, "Initial Shift");
// The three correlations are stored once per pair; f_P mirrors them into a symmetric matrix.
inline constexpr auto kAffine3dRho12 =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_RHO12, "Rho 12");
inline constexpr auto kAffine3dRho13 =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_RHO13, "Rho 13");
inline constexpr auto kAffine3dRho23 =
    quorvel_param<double>(affine3d_model_params, AFFINE3D_RHO23, "Rho 23");

int Affine3D_Init(Model *m);
extern Model Affine3D_model;

#endif
