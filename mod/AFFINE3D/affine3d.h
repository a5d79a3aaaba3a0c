// The affine three-factor short-rate model: r = x1 + x2 + x3 + phi, a
// constant shift plus three correlated Ornstein-Uhlenbeck factors
// dx_d = -k_d x_d dt + sigma_d dW_d with d<W_d, W_e> = rho_de dt.
#ifndef QUORVEL_MOD_AFFINE3D_AFFINE3D_H
#define QUORVEL_MOD_AFFINE3D_AFFINE3D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Affine3dParam {
  AFFINE3D_CURRENT_DATE = 0,
  AFFINE3D_X1 = 1,
  AFFINE3D_X2 = 2,
  AFFINE3D_X3 = 3,
  AFFINE3D_SPEED1 = 4,
  AFFINE3D_SPEED2 = 5,
  AFFINE3D_SPEED3 = 6,
  AFFINE3D_SIGMA1 = 7,
  AFFINE3D_SIGMA2 = 8,
  AFFINE3D_SIGMA3 = 9,
  AFFINE3D_SHIFT = 10,
  AFFINE3D_RHO12 = 11,
  AFFINE3D_RHO13 = 12,
  AFFINE3D_RHO23 = 13,
  AFFINE3D_NVAR = 14
};

int Affine3D_Init(Model *m);
extern Model Affine3D_model;

#endif
