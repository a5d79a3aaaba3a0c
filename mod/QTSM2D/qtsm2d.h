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
