// The double Heston model DOUBLEHES1D: the variance of the asset is the sum
// of two independent square-root factors,
//   dS/S = (r - q) dt + sqrt(V1) dW1 + sqrt(V2) dW2,
//   dVj = kappa_j (theta_j - Vj) dt + sigma_j sqrt(Vj) dZj,  d<Wj, Zj> = rho_j dt,
// the pairs (W1, Z1) and (W2, Z2) independent.
#ifndef QUORVEL_MOD_DOUBLEHES1D_DOUBLEHES1D_H
#define QUORVEL_MOD_DOUBLEHES1D_DOUBLEHES1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum DoubleHes1dParam {
  DOUBLEHES1D_CURRENT_DATE = 0,
  DOUBLEHES1D_SPOT = 1,
  DOUBLEHES1D_DIVIDEND = 2,
  DOUBLEHES1D_INTEREST = 3,
  DOUBLEHES1D_V1 = 4,
  DOUBLEHES1D_KAPPA1 = 5,
  DOUBLEHES1D_THETA1 = 6,
  DOUBLEHES1D_SIGMA1 = 7,
  DOUBLEHES1D_V2 = 8,
  DOUBLEHES1D_KAPPA2 = 9,
  DOUBLEHES1D_THETA2 = 10,
  DOUBLEHES1D_SIGMA2 = 11,
  DOUBLEHES1D_RHO1 = 12,
  DOUBLEHES1D_RHO2 = 13,
  DOUBLEHES1D_NVAR = 14
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList doublehes1d_model_params = quorvel_list({
    quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
    quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
    quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
    quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 3.0),
    quorvel_real_var("Current Variance 1", QUORVEL_REALTYPE, 0.36),
    quorvel_real_var("Mean Reversion of Variance 1", QUORVEL_REALTYPE, 0.9),
    quorvel_real_var("Long-Run of Variance 1", QUORVEL_REALTYPE, 0.1),
    quorvel_real_var("Volatility of Variance 1", QUORVEL_REALTYPE, 0.1),
    quorvel_real_var("Current Variance 2", QUORVEL_REALTYPE, 0.49),
    // Two blanks after "Reversion": the name batch files match.
    quorvel_real_var("Mean Reversion  of Variance 2", QUORVEL_REALTYPE, 1.2),
    quorvel_real_var("Long-Run of Variance 2", QUORVEL_REALTYPE, 0.15),
    quorvel_real_var("Volatility of Variance 2", QUORVEL_REALTYPE, 0.2),
    quorvel_real_var("Rho Spot-Variance 1", QUORVEL_REALTYPE, -0.5),
    quorvel_real_var("Rho Spot-Variance 2", QUORVEL_REALTYPE, -0.5),
});
static_assert(doublehes1d_model_params.n == DOUBLEHES1D_NVAR);
inline constexpr auto kDoublehes1dCurrentDate =
    quorvel_param<double>(doublehes1d_model_params, DOUBLEHES1D_CURRENT_DATE, "Current Date");
inline constexpr auto kDoublehes1dSpot =
    quorvel_param<double>(doublehes1d_model_params, DOUBLEHES1D_SPOT, "Spot");
inline constexpr auto kDoublehes1dDividend =
    quorvel_param<double>(doublehes1d_model_params, DOUBLEHES1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kDoublehes1dInterest =
    quorvel_param<double>(doublehes1d_model_params, DOUBLEHES1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kDoublehes1dV1 =
    quorvel_param<double>(doublehes1d_model_params, DOUBLEHES1D_V1, "Current Variance 1");
inline constexpr auto kDoublehes1dKappa1 = quorvel_param<double>(
    doublehes1d_model_params, DOUBLEHES1D_KAPPA1, "Mean Reversion of Variance 1");
inline constexpr auto kDoublehes1dTheta1 =
    quorvel_param<double>(doublehes1d_model_params, DOUBLEHES1D_THETA1, "Long-Run of Variance 1");
inline constexpr auto kDoublehes1dSigma1 =
    quorvel_param<double>(doublehes1d_model_params, DOUBLEHES1D_SIGMA1, "Volatility of Variance 1");
inline constexpr auto kDoublehes1dV2 =
    quorvel_param<double>(doublehes1d_model_params, DOUBLEHES1D_V2, "Current Variance 2");
inline constexpr auto kDoublehes1dKappa2 = quorvel_param<double>(
    doublehes1d_model_params, DOUBLEHES1D_KAPPA2, "Mean Reversion  of Variance 2");
inline constexpr auto kDoublehes1dTheta2 =
    quorvel_param<double>(doublehes1d_model_params, DOUBLEHES1D_THETA2, "Long-Run of Variance 2");
inline constexpr auto kDoublehes1dSigma2 =
    quorvel_param<double>(doublehes1d_model_params, DOUBLEHES1D_SIGMA2, "Volatility of Variance 2");
inline constexpr auto kDoublehes1dRho1 =
    quorvel_param<double>(doublehes1d_model_params, DOUBLEHES1D_RHO1, "Rho Spot-Variance 1");
inline constexpr auto kDoublehes1dRho2 =
    quorvel_param<double>(doublehes1d_model_params, DOUBLEHES1D_RHO2, "Rho Spot-Variance 2");

// One square-root variance factor: current value, mean reversion, long-run
// level, volatility of variance and correlation with the asset.
struct DoubleHes1dFactor {
  double V0, kappa, theta, sigma, rho;
};

// The model's inputs as the methods use them: spot, continuous rates
// r = ln(1 + R/100) and q = ln(1 + D/100), the two factors, current date.
struct DoubleHes1dModelInputs {
  double S, r, q;
  DoubleHes1dFactor f1, f2;
  double t0;
};

inline DoubleHes1dModelInputs doublehes1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  DoubleHes1dModelInputs in;
  in.S = kDoublehes1dSpot(mod);
  in.r = std::log(1.0 + kDoublehes1dInterest(mod) / 100.0);
  in.q = std::log(1.0 + kDoublehes1dDividend(mod) / 100.0);
  in.f1 = {kDoublehes1dV1(mod), kDoublehes1dKappa1(mod), kDoublehes1dTheta1(mod),
           kDoublehes1dSigma1(mod), kDoublehes1dRho1(mod)};
  in.f2 = {kDoublehes1dV2(mod), kDoublehes1dKappa2(mod), kDoublehes1dTheta2(mod),
           kDoublehes1dSigma2(mod), kDoublehes1dRho2(mod)};
  in.t0 = kDoublehes1dCurrentDate(mod);
  return in;
}

int DOUBLEHES1D_Init(Model *m);
extern Model DOUBLEHES1D_model;

#endif
