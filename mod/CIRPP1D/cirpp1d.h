// The one-factor CIR++ short-rate model CirPP1D: r(t) = x(t) + phi(t), x a
// square-root process dx = k (theta - x) dt + sigma sqrt(x) dW and phi the
// deterministic shift that makes the model reproduce an initial zero-coupon
// curve, flat or read from a file. Dates are absolute: time 0 is the curve's
// origin and the current date a point on the same axis; the flat yield is
// also the short rate at the current date.
#ifndef QUORVEL_MOD_CIRPP1D_CIRPP1D_H
#define QUORVEL_MOD_CIRPP1D_CIRPP1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum CirPP1dParam {
  CIRPP1D_CURRENT_DATE = 0,
  CIRPP1D_INITIAL_YIELD_CURVE = 1,
  CIRPP1D_SPEED = 2,
  CIRPP1D_LONG_TERM_MEAN = 3,
  CIRPP1D_VOLATILITY = 4,
  CIRPP1D_NVAR = 5
};

// Keys of the "Initial Yields Curve" choice: a flat yield, or a curve file.
enum CirPP1dCurveKey { CIRPP1D_FLAT_CURVE = 0, CIRPP1D_FILE_CURVE = 1 };

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList cirpp1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_enum_var("Initial Yields Curve", &QuorvelEnumFlat, CIRPP1D_FLAT_CURVE),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_NONNEGTYPE, 0.15),
                  quorvel_real_var("Long Term Mean", QUORVEL_NONNEGTYPE, 0.05),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.1)});
static_assert(cirpp1d_model_params.n == CIRPP1D_NVAR);
inline constexpr auto kCirpp1dCurrentDate =
    quorvel_param<double>(cirpp1d_model_params, CIRPP1D_CURRENT_DATE, "Current Date");
inline constexpr auto kCirpp1dInitialYieldCurve =
    quorvel_param<int>(cirpp1d_model_params, CIRPP1D_INITIAL_YIELD_CURVE, "Initial Yields Curve");
inline constexpr auto kCirpp1dSpeed =
    quorvel_param<double>(cirpp1d_model_params, CIRPP1D_SPEED, "Speed of Mean Reversion");
inline constexpr auto kCirpp1dLongTermMean =
    quorvel_param<double>(cirpp1d_model_params, CIRPP1D_LONG_TERM_MEAN, "Long Term Mean");
inline constexpr auto kCirpp1dVolatility =
    quorvel_param<double>(cirpp1d_model_params, CIRPP1D_VOLATILITY, "Volatility");

int CirPP1D_Init(Model *m);
// The flat yield ("Yield Value") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen.
double CirPP1D_GetYield(const VAR *model_params);
char *CirPP1D_GetCurve(const VAR *model_params);
extern Model CirPP1D_model;

#endif
