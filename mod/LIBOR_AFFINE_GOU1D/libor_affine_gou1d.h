// The affine LIBOR model LIBOR_AFFINE_GOU1D: forward LIBOR rates on a tenor
// grid as ratios of martingales E[exp(u_k X_TN) | X_t], driven by one Gamma
// Ornstein-Uhlenbeck factor X (x0, mean reversion lambda, and the stationary
// Gamma law's rate alpha and shape beta) and fitted to an initial
// zero-coupon curve, flat or read from a file.
#ifndef QUORVEL_MOD_LIBOR_AFFINE_GOU1D_LIBOR_AFFINE_GOU1D_H
#define QUORVEL_MOD_LIBOR_AFFINE_GOU1D_LIBOR_AFFINE_GOU1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum LiborAffineGou1dParam {
  LIBAFFGOU1D_CURRENT_DATE = 0,
  LIBAFFGOU1D_INITIAL_YIELD_CURVE = 1,
  LIBAFFGOU1D_X0 = 2,
  LIBAFFGOU1D_LAMBDA = 3,
  LIBAFFGOU1D_ALPHA = 4,
  LIBAFFGOU1D_BETA = 5,
  LIBAFFGOU1D_NVAR = 6
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum LiborAffineGou1dCurveKey { LIBAFFGOU1D_FLAT_CURVE = 0, LIBAFFGOU1D_FILE_CURVE = 1 };

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList libor_affine_gou1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Initial Yield Curve", &QuorvelEnumFlat, LIBAFFGOU1D_FLAT_CURVE),
                  quorvel_real_var("x0", QUORVEL_NONNEGTYPE, 1.25),
                  quorvel_real_var("lambda", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("alpha", QUORVEL_NONNEGTYPE, 2.0),
                  quorvel_real_var("beta", QUORVEL_NONNEGTYPE, 1.0)});
static_assert(libor_affine_gou1d_model_params.n == LIBAFFGOU1D_NVAR);
inline constexpr auto kLibAffGou1dCurrentDate = quorvel_param<double>(
    libor_affine_gou1d_model_params, LIBAFFGOU1D_CURRENT_DATE, "Current Date");
inline constexpr auto kLibAffGou1dInitialYieldCurve = quorvel_param<int>(
    libor_affine_gou1d_model_params, LIBAFFGOU1D_INITIAL_YIELD_CURVE, "Initial Yield Curve");
inline constexpr auto kLibAffGou1dX0 =
    quorvel_param<double>(libor_affine_gou1d_model_params, LIBAFFGOU1D_X0, "x0");
inline constexpr auto kLibAffGou1dLambda =
    quorvel_param<double>(libor_affine_gou1d_model_params, LIBAFFGOU1D_LAMBDA, "lambda");
inline constexpr auto kLibAffGou1dAlpha =
    quorvel_param<double>(libor_affine_gou1d_model_params, LIBAFFGOU1D_ALPHA, "alpha");
inline constexpr auto kLibAffGou1dBeta =
    quorvel_param<double>(libor_affine_gou1d_model_params, LIBAFFGOU1D_BETA, "beta");

int LIBOR_AFFINE_GOU1D_Init(Model *m);
// The flat yield ("Yield Value") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen.
double LIBOR_AFFINE_GOU1D_GetYield(const VAR *model_params);
char *LIBOR_AFFINE_GOU1D_GetCurve(const VAR *model_params);
extern Model LIBOR_AFFINE_GOU1D_model;

#endif
