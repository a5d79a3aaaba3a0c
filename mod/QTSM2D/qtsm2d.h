// The two-factor quadratic term-structure model QTSM2D: the short rate is
// r = d0 + d.y + y' Gamma y / 2 of a two-dimensional Gaussian state y with
// drift vector theta, mean-reversion matrix K and volatility matrix Sigma
// (in the unit-volatility state x = Sigma^-1 y, dx = (Sigma^-1 theta - K x) dt
// + dW); the
// vectors and matrices are entered as vectors (Gamma and Sigma by their
// entries 11, 12, 22, K row by row).
#ifndef QUORVEL_MOD_QTSM2D_QTSM2D_H
#define QUORVEL_MOD_QTSM2D_QTSM2D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

enum Qtsm2dParam {
  QTSM2D_CURRENT_DATE = 0,
  QTSM2D_INITIAL_X = 1,  // vector of 2
  QTSM2D_D0 = 2,
  QTSM2D_INITIAL_D = 3,  // vector of 2
  QTSM2D_THETA = 4,      // vector of 2
  QTSM2D_GAMMA = 5,      // vector of 3: 11, 12, 22
  QTSM2D_SIGMA = 6,      // vector of 3: 11, 12, 22
  QTSM2D_KAPPA = 7,      // vector of 4, row by row
  QTSM2D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList qtsm2d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_storage_var("Initial x", QUORVEL_VECTORTYPE),
                  quorvel_real_var("d0", QUORVEL_NONNEGTYPE, 0.0088),
                  quorvel_storage_var("Initial d", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("Theta", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("Gamma11 Gamma12 Gamma22", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("Sigma11 Sigma12 Sigma22", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("Kappa11 Kappa12 Kappa21 Kappa22", QUORVEL_VECTORTYPE)});
static_assert(qtsm2d_model_params.n == QTSM2D_NVAR);
inline constexpr auto kQtsm2dCurrentDate =
    quorvel_param<double>(qtsm2d_model_params, QTSM2D_CURRENT_DATE, "Current Date");
inline constexpr auto kQtsm2dInitialX =
    quorvel_param<KovaVect *>(qtsm2d_model_params, QTSM2D_INITIAL_X, "Initial x");
inline constexpr auto kQtsm2dD0 = quorvel_param<double>(qtsm2d_model_params, QTSM2D_D0, "d0");
inline constexpr auto kQtsm2dInitialD =
    quorvel_param<KovaVect *>(qtsm2d_model_params, QTSM2D_INITIAL_D, "Initial d");
inline constexpr auto kQtsm2dTheta =
    quorvel_param<KovaVect *>(qtsm2d_model_params, QTSM2D_THETA, "Theta");
inline constexpr auto kQtsm2dGamma =
    quorvel_param<KovaVect *>(qtsm2d_model_params, QTSM2D_GAMMA, "Gamma11 Gamma12 Gamma22");
inline constexpr auto kQtsm2dSigma =
    quorvel_param<KovaVect *>(qtsm2d_model_params, QTSM2D_SIGMA, "Sigma11 Sigma12 Sigma22");
inline constexpr auto kQtsm2dKappa =
    quorvel_param<KovaVect *>(qtsm2d_model_params, QTSM2D_KAPPA, "Kappa11 Kappa12 Kappa21 Kappa22");

int QTSM2D_Init(Model *m);
extern Model QTSM2D_model;

// The model's values as the pricer uses them (copies: the pricer never
// writes to the model's vectors).
struct Qtsm2dInputs {
  double y[2], d0, d[2], theta[2];
  double Gamma[2][2], Sigma[2][2], K[2][2];
};

// Reads the model; 0, or COMPUTATION_FAILED with a message when a vector has
// the wrong number of entries.
int qtsm2d_model_inputs(const void *Mod, Qtsm2dInputs *in);

#endif
