// The one-factor Black-Karasinski short-rate model BlackKarasinski1D:
// r = exp(x + alpha(t)), dx = -a x dt + sigma dW from 0, alpha fitted to an
// initial zero-coupon curve, flat or read from a file.
#ifndef QUORVEL_MOD_BLACKKARASINSKI1D_BLACKKARASINSKI1D_H
#define QUORVEL_MOD_BLACKKARASINSKI1D_BLACKKARASINSKI1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum BlackKarasinski1dParam {
  BK1D_CURRENT_DATE = 0,
  BK1D_INITIAL_YIELD_CURVE = 1,
  BK1D_CURRENT_RATE = 2,  // shown only: the tree takes its first rate from the curve
  BK1D_SPEED = 3,
  BK1D_VOLATILITY = 4,
  BK1D_NVAR = 5
};

// Keys of the "Initial Yields Curve" choice: a flat yield, or a curve file.
enum BlackKarasinski1dCurveKey { BK1D_FLAT_CURVE = 0, BK1D_FILE_CURVE = 1 };

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList blackkarasinski1d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_enum_var("Initial Yields Curve", &QuorvelEnumFlat, BK1D_FLAT_CURVE, QUORVEL_FIXED),
     quorvel_real_var("Current Rate", QUORVEL_NONNEGTYPE, 0.05),
     quorvel_real_var("Speed of Mean Reversion", QUORVEL_REALTYPE, 0.15),
     quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.1)});
static_assert(blackkarasinski1d_model_params.n == BK1D_NVAR);
inline constexpr auto kBk1dCurrentDate =
    quorvel_param<double>(blackkarasinski1d_model_params, BK1D_CURRENT_DATE, "Current Date");
inline constexpr auto kBk1dInitialYieldCurve = quorvel_param<int>(
    blackkarasinski1d_model_params, BK1D_INITIAL_YIELD_CURVE, "Initial Yields Curve");
inline constexpr auto kBk1dCurrentRate =
    quorvel_param<double>(blackkarasinski1d_model_params, BK1D_CURRENT_RATE, "Current Rate");
inline constexpr auto kBk1dSpeed =
    quorvel_param<double>(blackkarasinski1d_model_params, BK1D_SPEED, "Speed of Mean Reversion");
inline constexpr auto kBk1dVolatility =
    quorvel_param<double>(blackkarasinski1d_model_params, BK1D_VOLATILITY, "Volatility");

int BlackKarasinski1D_Init(Model *m);
// The flat yield ("Yield Value") and the curve file ("Yield Curve").
double BlackKarasinski1D_GetYield(const VAR *model_params);
char *BlackKarasinski1D_GetCurve(const VAR *model_params);
extern Model BlackKarasinski1D_model;

#endif
