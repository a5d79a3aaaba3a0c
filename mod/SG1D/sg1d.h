// The one-factor squared-Gaussian short-rate model SG1D: r = y^2 / 2 with y a
// Gaussian mean-reverting state (speed a, volatility sigma), shifted in time
// so that the model reprices an initial zero-coupon curve, flat or read from
// a file.
#ifndef QUORVEL_MOD_SG1D_SG1D_H
#define QUORVEL_MOD_SG1D_SG1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Sg1dParam {
  SG1D_CURRENT_DATE = 0,
  SG1D_INITIAL_YIELD_CURVE = 1,
  SG1D_SPEED = 2,
  SG1D_VOLATILITY = 3,
  SG1D_NVAR = 4
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum Sg1dCurveKey { SG1D_FLAT_CURVE = 0, SG1D_FILE_CURVE = 1 };

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList sg1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Initial Yield Curve", &QuorvelEnumFlat, SG1D_FLAT_CURVE),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_REALTYPE, 0.1),
                  quorvel_real_var("Short Rate Volatility", QUORVEL_NONNEGTYPE, 0.05)});
static_assert(sg1d_model_params.n == SG1D_NVAR);
inline constexpr auto kSg1dCurrentDate =
    quorvel_param<double>(sg1d_model_params, SG1D_CURRENT_DATE, "Current Date");
inline constexpr auto kSg1dInitialYieldCurve =
    quorvel_param<int>(sg1d_model_params, SG1D_INITIAL_YIELD_CURVE, "Initial Yield Curve");
inline constexpr auto kSg1dSpeed =
    quorvel_param<double>(sg1d_model_params, SG1D_SPEED, "Speed of Mean Reversion");
inline constexpr auto kSg1dVolatility =
    quorvel_param<double>(sg1d_model_params, SG1D_VOLATILITY, "Short Rate Volatility");

int SG1D_Init(Model *m);
// The flat yield ("Yield Value") and the curve file ("Yield Curve") of the
// model's parameter list.
double SG1D_GetYield(const VAR *model_params);
char *SG1D_GetCurve(const VAR *model_params);
extern Model SG1D_model;

#endif
