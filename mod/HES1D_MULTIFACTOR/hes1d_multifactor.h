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
#include "common/param_binder.h"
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

void set_vol_size(VAR *params);

// The model's parameter list ("Mean reversion" defaults to d + 1 with the
// default d = 2), and a slot for each of its entries.
inline constexpr QuorvelVarList kHes1dMultifactorParams = quorvel_list(
    {quorvel_with_setter(quorvel_int_var("Volatility size", QUORVEL_POSINTTYPE, 2), set_vol_size),
     quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0, QUORVEL_FIXED),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
     quorvel_storage_var("Initial Volatility", QUORVEL_MATRIXTYPE),
     quorvel_storage_var("Correlation", QUORVEL_MATRIXTYPE),
     quorvel_real_var("Mean reversion", QUORVEL_REALTYPE, 3.0, QUORVEL_FIXED),
     quorvel_storage_var("Volatility of variance", QUORVEL_MATRIXTYPE),
     quorvel_storage_var("Long run variance", QUORVEL_MATRIXTYPE)});
static_assert(kHes1dMultifactorParams.n == HES1D_MULTIFACTOR_NVAR);
inline constexpr auto kHes1dMultifactorVolSize =
    quorvel_param<int>(kHes1dMultifactorParams, HES1D_MULTIFACTOR_VOL_SIZE, "Volatility size");
inline constexpr auto kHes1dMultifactorCurrentDate =
    quorvel_param<double>(kHes1dMultifactorParams, HES1D_MULTIFACTOR_CURRENT_DATE, "Current Date");
inline constexpr auto kHes1dMultifactorSpot =
    quorvel_param<double>(kHes1dMultifactorParams, HES1D_MULTIFACTOR_SPOT, "Spot");
inline constexpr auto kHes1dMultifactorInterest = quorvel_param<double>(
    kHes1dMultifactorParams, HES1D_MULTIFACTOR_INTEREST, "Annual Interest Rate");
inline constexpr auto kHes1dMultifactorSigma0 =
    quorvel_param<KovaMat *>(kHes1dMultifactorParams, HES1D_MULTIFACTOR_SIGMA0, "Initial Volatility");
inline constexpr auto kHes1dMultifactorCorrelation =
    quorvel_param<KovaMat *>(kHes1dMultifactorParams, HES1D_MULTIFACTOR_CORRELATION, "Correlation");
inline constexpr auto kHes1dMultifactorBeta =
    quorvel_param<double>(kHes1dMultifactorParams, HES1D_MULTIFACTOR_BETA, "Mean reversion");
inline constexpr auto kHes1dMultifactorVolOfVariance = quorvel_param<KovaMat *>(
    kHes1dMultifactorParams, HES1D_MULTIFACTOR_VOL_OF_VARIANCE, "Volatility of variance");
inline constexpr auto kHes1dMultifactorDrift =
    quorvel_param<KovaMat *>(kHes1dMultifactorParams, HES1D_MULTIFACTOR_DRIFT, "Long run variance");

// Brings a matrix parameter to d x d: creates a zero matrix with the value on
// its diagonal when the parameter holds none (nothing more when the creation
// fails); resets a matrix of another size to that shape; leaves a d x d
// matrix untouched.
void adjust_matrix_size(VAR *matrix, int d, double diagonal);

// Setter of "Volatility size": sizes the four matrices to d with their
// defaults, and sets beta = d + 1 when beta < d - 1 (declared above the
// list that names it).

int HES1D_MULTIFACTOR_Init(Model *m);
extern Model HES1D_MULTIFACTOR_model;

#endif
