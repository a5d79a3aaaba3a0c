// The one-factor Heath-Jarrow-Morton model of Li, Ritchken and
// Sankarasubramanian, LRSHJM1D: forward-rate volatility
// sigma r(t)^gamma exp(-kappa (T - t)), Markovian in the short rate r and
// the accumulated variance phi, fitted to an initial zero-coupon curve.
#ifndef QUORVEL_MOD_LRSHJM1D_LRSHJM1D_H
#define QUORVEL_MOD_LRSHJM1D_LRSHJM1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Lrshjm1dParam {
  LRS1D_CURRENT_DATE = 0,
  LRS1D_INITIAL_YIELDS_CURVE = 1,
  LRS1D_SIGMA = 2,
  LRS1D_KAPPA = 3,
  LRS1D_GAMMA = 4,   // "Rho Parameter", the exponent of r
  LRS1D_LAMBDA = 5,  // the tree's space-step factor
  LRS1D_NVAR = 6
};

// Keys of the "Initial Yields Curve" choice: a flat yield, or the short rate
// at the current date with a curve file.
enum Lrshjm1dCurveKey { LRS1D_FLAT_CURVE = 0, LRS1D_FILE_CURVE = 1 };
// Position of the yield inside the flat curve member.
enum Lrshjm1dFlatMember { LRS1D_YIELD_VALUE = 0 };
// Positions of the parameters inside the curve file member.
enum Lrshjm1dFileMember { LRS1D_INITIAL_R0 = 0, LRS1D_YIELD_CURVE = 1 };

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList lrshjm1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Initial Yields Curve", &QuorvelEnumFlat2, LRS1D_FLAT_CURVE),
                  quorvel_real_var("Sigma Parameter", QUORVEL_NONNEGTYPE, 0.1),
                  quorvel_real_var("Kappa Parameter", QUORVEL_NONNEGTYPE, 0.02),
                  quorvel_real_var("Rho Parameter", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_real_var("Lambda Parameter", QUORVEL_NONNEGTYPE, 1.224744871)});
static_assert(lrshjm1d_model_params.n == LRS1D_NVAR);
inline constexpr auto kLrs1dCurrentDate =
    quorvel_param<double>(lrshjm1d_model_params, LRS1D_CURRENT_DATE, "Current Date");
inline constexpr auto kLrs1dInitialYieldsCurve =
    quorvel_param<int>(lrshjm1d_model_params, LRS1D_INITIAL_YIELDS_CURVE, "Initial Yields Curve");
inline constexpr auto kLrs1dSigma =
    quorvel_param<double>(lrshjm1d_model_params, LRS1D_SIGMA, "Sigma Parameter");
inline constexpr auto kLrs1dKappa =
    quorvel_param<double>(lrshjm1d_model_params, LRS1D_KAPPA, "Kappa Parameter");
inline constexpr auto kLrs1dGamma =
    quorvel_param<double>(lrshjm1d_model_params, LRS1D_GAMMA, "Rho Parameter");
inline constexpr auto kLrs1dLambda =
    quorvel_param<double>(lrshjm1d_model_params, LRS1D_LAMBDA, "Lambda Parameter");

int LRSHJM1D_Init(Model *m);
// The short rate at the current date: the flat yield for key 0, "Initial r0"
// for key 1.
double LRSHJM1D_GetYield(const VAR *model_params);
// The curve file path (second parameter of the file member).
char *LRSHJM1D_GetCurve(const VAR *model_params);
extern Model LRSHJM1D_model;

#endif
