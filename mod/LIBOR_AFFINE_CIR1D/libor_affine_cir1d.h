// The affine LIBOR model LIBOR_AFFINE_CIR1D: forward LIBOR rates on a tenor
// grid as ratios of martingales E[exp(u_k X_TN) | X_t], driven by one CIR
// factor X (x0, mean reversion lambda, level theta, volatility eta) and fitted
// to an initial zero-coupon curve, flat or read from a file.
#ifndef QUORVEL_MOD_LIBOR_AFFINE_CIR1D_LIBOR_AFFINE_CIR1D_H
#define QUORVEL_MOD_LIBOR_AFFINE_CIR1D_LIBOR_AFFINE_CIR1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum LiborAffineCir1dParam {
  LIBAFFCIR1D_CURRENT_DATE = 0,
  LIBAFFCIR1D_INITIAL_YIELD_CURVE = 1,
  LIBAFFCIR1D_X0 = 2,
  LIBAFFCIR1D_LAMBDA = 3,
  LIBAFFCIR1D_THETA = 4,
  LIBAFFCIR1D_ETA = 5,
  LIBAFFCIR1D_NVAR = 6
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum LiborAffineCir1dCurveKey { LIBAFFCIR1D_FLAT_CURVE = 0, LIBAFFCIR1D_FILE_CURVE = 1 };

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList libor_affine_cir1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Initial Yield Curve", &QuorvelEnumFlat, LIBAFFCIR1D_FLAT_CURVE),
                  quorvel_real_var("x0", QUORVEL_NONNEGTYPE, 1.25),
                  quorvel_real_var("lambda", QUORVEL_NONNEGTYPE, 0.0125),
                  quorvel_real_var("theta", QUORVEL_NONNEGTYPE, 0.5),
                  quorvel_real_var("eta", QUORVEL_NONNEGTYPE, 0.7071067811865476)});
static_assert(libor_affine_cir1d_model_params.n == LIBAFFCIR1D_NVAR);
inline constexpr auto kLibAffCir1dCurrentDate = quorvel_param<double>(
    libor_affine_cir1d_model_params, LIBAFFCIR1D_CURRENT_DATE, "Current Date");
inline constexpr auto kLibAffCir1dInitialYieldCurve = quorvel_param<int>(
    libor_affine_cir1d_model_params, LIBAFFCIR1D_INITIAL_YIELD_CURVE, "Initial Yield Curve");
inline constexpr auto kLibAffCir1dX0 =
    quorvel_param<double>(libor_affine_cir1d_model_params, LIBAFFCIR1D_X0, "x0");
inline constexpr auto kLibAffCir1dLambda =
    quorvel_param<double>(libor_affine_cir1d_model_params, LIBAFFCIR1D_LAMBDA, "lambda");
inline constexpr auto kLibAffCir1dTheta =
    quorvel_param<double>(libor_affine_cir1d_model_params, LIBAFFCIR1D_THETA, "theta");
inline constexpr auto kLibAffCir1dEta =
    quorvel_param<double>(libor_affine_cir1d_model_params, LIBAFFCIR1D_ETA, "eta");

int LIBOR_AFFINE_CIR1D_Init(Model *m);
// The flat yield ("Initial Yield") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen.
double LIBOR_AFFINE_CIR1D_GetYield(const VAR *model_params);
char *LIBOR_AFFINE_CIR1D_GetCurve(const VAR *model_params);
extern Model LIBOR_AFFINE_CIR1D_model;

#endif
