// The multifactor Heston model HES1D_MULTIFACTOR: one asset whose variance is
// the trace of a d x d matrix factor Sigma of Wishart type,
//   dS = S (r dt + Tr(sqrt(Sigma) dZ)),
//   dSigma = (beta Q^T Q + M Sigma + Sigma M^T) dt
//            + sqrt(Sigma) dW Q + Q^T dW^T sqrt(Sigma),
// with dZ = dW R^T + dB sqrt(I - R R^T). With d = 1 it is the Heston model
// with V = Sigma, kappa = -2M, kappa theta = beta Q^2, sigma = 2Q, rho = R.
#ifndef QUORVEL_MOD_HES1D_MULTIFACTOR_HES1D_MULTIFACTOR_H
#define QUORVEL_MOD_HES1D_MULTIFACTOR_HES1D_MULTIFACTOR_H

#include "common/catalogue.h"
#include "kova/kova_matrix.h"

// Positions of the model parameters.
enum Hes1dMultifactorParam {
  HES1D_MULTIFACTOR_VOL_SIZE = 0,  // d
  HES1D_MULTIFACTOR_CURRENT_DATE = 1,
  HES1D_MULTIFACTOR_SPOT = 2,
  HES1D_MULTIFACTOR_DIVIDEND = 3,  // read, not used by the pricing
  HES1D_MULTIFACTOR_INTEREST = 4,
  HES1D_MULTIFACTOR_SIGMA0 = 5,           // initial matrix factor
  HES1D_MULTIFACTOR_CORRELATION = 6,      // R
  HES1D_MULTIFACTOR_BETA = 7,             // beta
  HES1D_MULTIFACTOR_VOL_OF_VARIANCE = 8,  // Q
  HES1D_MULTIFACTOR_DRIFT = 9,            // M
  HES1D_MULTIFACTOR_NVAR = 10
};

// Diagonal defaults of the four matrices (off-diagonal entries are 0).
inline constexpr double kHes1dMultifactorSigma0Diag = 0.01;
inline constexpr double kHes1dMultifactorCorrelationDiag = -0.7;
inline constexpr double kHes1dMultifactorQDiag = 0.25;
inline constexpr double kHes1dMultifactorDriftDiag = -3.0;

// Brings a matrix parameter to d x d: creates a zero matrix with the value on
// its diagonal when the parameter holds none (nothing more when the creation
// fails); resets a matrix of another size to that shape; leaves a d x d
// matrix untouched.
void adjust_matrix_size(VAR *matrix, int d, double diagonal);

// Setter of "Volatility size": sizes the four matrices to d with their
// defaults, and sets beta = d + 1 when beta < d - 1.
void set_vol_size(VAR *params);

int HES1D_MULTIFACTOR_Init(Model *m);
extern Model HES1D_MULTIFACTOR_model;

#endif
