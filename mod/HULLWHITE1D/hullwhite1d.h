// The one-factor Hull-White short-rate model HullWhite1D:
// dr = (theta(t) - a r) dt + sigma dW, theta fitted to an initial
// zero-coupon curve, flat or read from a file.
#ifndef QUORVEL_MOD_HULLWHITE1D_HULLWHITE1D_H
#define QUORVEL_MOD_HULLWHITE1D_HULLWHITE1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum HullWhite1dParam {
  HW1D_CURRENT_DATE = 0,
  HW1D_INITIAL_YIELD_CURVE = 1,
  HW1D_SPEED = 2,
  HW1D_VOLATILITY = 3,
  HW1D_NVAR = 4
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum HullWhite1dCurveKey { HW1D_FLAT_CURVE = 0, HW1D_FILE_CURVE = 1 };

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList hullwhite1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Initial Yield Curve", &QuorvelEnumFlat, HW1D_FLAT_CURVE),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_REALTYPE, 0.1),
                  quorvel_real_var("Short Rate Volatility", QUORVEL_NONNEGTYPE, 0.01)});
static_assert(hullwhite1d_model_params.n == HW1D_NVAR);
inline constexpr auto kHw1dCurrentDate =
    quorvel_param<double>(hullwhite1d_model_params, HW1D_CURRENT_DATE, "Current Date");
inline constexpr auto kHw1dInitialYieldCurve =
    quorvel_param<int>(hullwhite1d_model_params, HW1D_INITIAL_YIELD_CURVE, "Initial Yield Curve");
inline constexpr auto kHw1dSpeed =
    quorvel_param<double>(hullwhite1d_model_params, HW1D_SPEED, "Speed of Mean Reversion");
inline constexpr auto kHw1dVolatility =
    quorvel_param<double>(hullwhite1d_model_params, HW1D_VOLATILITY, "Short Rate Volatility");

int HullWhite1D_Init(Model *m);
// The flat yield ("Yield Value") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen.
double HullWhite1D_GetYield(const VAR *model_params);
char *HullWhite1D_GetCurve(const VAR *model_params);
extern Model HullWhite1D_model;

#endif
