// One path of the d-dimensional Black-Scholes model with correlated assets,
// built from a matrix of standard Gaussian draws, optionally under an added
// constant drift of the driving Brownian motion (a change of measure).
#ifndef QUORVEL_COMMON_MATH_MC_PATHS_BS_PATH_H
#define QUORVEL_COMMON_MATH_MC_PATHS_BS_PATH_H

#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// Filled by the caller, who keeps ownership of every member.
typedef struct BsPathModel {
  KovaVect *spot;        // d initial asset values
  KovaMat *corr_factor;  // d x d lower Cholesky factor L of the correlation
                         // matrix (entries above the diagonal are not read)
  KovaVect *sigma;       // d volatilities
  double r;              // continuously compounded interest rate
  KovaVect *divid;       // d continuously compounded dividend rates
  int d;                 // number of assets
  int N;                 // number of time steps
} BsPathModel;

// path := (N + 1) x d matrix, row 0 the spots and row j + 1 the assets after
// step j of length T/N:
//   S_i <- S_i exp(sigma_i sqrt(dt) (L G_j)_i + dt (sigma_i (L theta)_i + r - q_i - sigma_i^2/2)),
// G_j being row j of gaussians (N rows, at least d columns) and theta the
// drift (d entries; null for none). The assets are filled column by column.
// Returns 0, MEMORY_ALLOCATION_FAILURE (2) when path cannot be resized, or
// COMPUTATION_FAILED (1) when the model's vectors, the factor, the Gaussian
// matrix or the drift are smaller than d and N ask (nothing is written then).
// A dimension below 1 writes an empty row 0.
int quorvel_bs_path(KovaMat *path, const BsPathModel *model, const KovaMat *gaussians,
                    const KovaVect *drift, double T);

#endif
