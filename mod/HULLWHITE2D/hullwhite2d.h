// The two-factor Hull-White short-rate model HullWhite2D:
//   dr = (theta(t) + u - a r) dt + sigma dW1,  du = -b u dt + eta dW2,
// d<W1, W2> = rho dt, theta fitted to an initial zero-coupon curve, flat or
// read from a file.
#ifndef QUORVEL_MOD_HULLWHITE2D_HULLWHITE2D_H
#define QUORVEL_MOD_HULLWHITE2D_HULLWHITE2D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum HullWhite2dParam {
  HW2D_CURRENT_DATE = 0,
  HW2D_INITIAL_YIELD_CURVE = 1,
  HW2D_INITIAL_U = 2,
  HW2D_SPEED_R = 3,
  HW2D_VOLATILITY_R = 4,
  HW2D_SPEED_U = 5,
  HW2D_VOLATILITY_U = 6,
  HW2D_RHO = 7,
  HW2D_NVAR = 8
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum HullWhite2dCurveKey { HW2D_FLAT_CURVE = 0, HW2D_FILE_CURVE = 1 };

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList hullwhite2d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Initial Yield Curve", &QuorvelEnumFlat, HW2D_FLAT_CURVE),
                  quorvel_real_var("Initial u", QUORVEL_NONNEGTYPE, 0.0),
                  quorvel_real_var("Mean Reversion of r", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_real_var("Volatility of r", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Mean Reversion of u", QUORVEL_NONNEGTYPE, 0.1),
                  quorvel_real_var("Volatility of u", QUORVEL_NONNEGTYPE, 0.0145),
                  quorvel_real_var("Rho", QUORVEL_REALTYPE, 0.6)});
static_assert(hullwhite2d_model_params.n == HW2D_NVAR);
inline constexpr auto kHw2dCurrentDate =
    quorvel_param<double>(hullwhite2d_model_params, HW2D_CURRENT_DATE, "Current Date");
inline constexpr auto kHw2dInitialYieldCurve =
    quorvel_param<int>(hullwhite2d_model_params, HW2D_INITIAL_YIELD_CURVE, "Initial Yield Curve");
inline constexpr auto kHw2dInitialU =
    quorvel_param<double>(hullwhite2d_model_params, HW2D_INITIAL_U, "Initial u");
inline constexpr auto kHw2dSpeedR =
    quorvel_param<double>(hullwhite2d_model_params, HW2D_SPEED_R, "Mean Reversion of r");
inline constexpr auto kHw2dVolatilityR =
    quorvel_param<double>(hullwhite2d_model_params, HW2D_VOLATILITY_R, "Volatility of r");
inline constexpr auto kHw2dSpeedU =
    quorvel_param<double>(hullwhite2d_model_params, HW2D_SPEED_U, "Mean Reversion of u");
inline constexpr auto kHw2dVolatilityU =
    quorvel_param<double>(hullwhite2d_model_params, HW2D_VOLATILITY_U, "Volatility of u");
inline constexpr auto kHw2dRho = quorvel_param<double>(hullwhite2d_model_params, HW2D_RHO, "Rho");

int HullWhite2D_Init(Model *m);
// The flat yield ("Initial r") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen.
double HullWhite2D_GetYield(const VAR *model_params);
char *HullWhite2D_GetCurve(const VAR *model_params);
extern Model HullWhite2D_model;

#endif
