// The model BSHW1D: one equity under Black-Scholes dynamics with a
// continuous dividend yield, and a Hull-White short rate fitted to an
// initial zero-coupon curve (flat or read from a file), the equity and rate
// Brownian motions being correlated.
#ifndef QUORVEL_MOD_BSHW1D_BSHW1D_H
#define QUORVEL_MOD_BSHW1D_BSHW1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// Positions of the model parameters.
enum Bshw1dParam {
  BSHW1D_CURRENT_DATE = 0,
  BSHW1D_SPOT = 1,
  BSHW1D_DIVIDEND = 2,
  BSHW1D_VOLATILITY = 3,
  BSHW1D_INITIAL_YIELD_CURVE = 4,
  BSHW1D_SPEED = 5,
  BSHW1D_RATE_VOLATILITY = 6,
  BSHW1D_RHO = 7,
  BSHW1D_NVAR = 8
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum Bshw1dCurveKey { BSHW1D_FLAT_CURVE = 0, BSHW1D_FILE_CURVE = 1 };

// The model's parameter list, and a slot for each entry the methods read.
inline constexpr QuorvelVarList kBshw1dModelParams = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Annual Dividend Rate", QUORVEL_NONNEGTYPE, 0.0),
     quorvel_real_var("Volatility", QUORVEL_REALTYPE, 0.2),
     quorvel_enum_var("Initial Yield Curve", &QuorvelEnumFlat, BSHW1D_FLAT_CURVE),
     quorvel_real_var("Interest Rate Speed of Mean Reversion", QUORVEL_NONNEGTYPE, 1.0),
     quorvel_real_var("Interest Rate Volatility", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Rho S r", QUORVEL_PLUSMINUSONETYPE, 0.0)});
static_assert(kBshw1dModelParams.n == BSHW1D_NVAR);
inline constexpr auto kBshw1dCurrentDate =
    quorvel_param<double>(kBshw1dModelParams, BSHW1D_CURRENT_DATE, "Current Date");
inline constexpr auto kBshw1dSpot = quorvel_param<double>(kBshw1dModelParams, BSHW1D_SPOT, "Spot");
inline constexpr auto kBshw1dDividend =
    quorvel_param<double>(kBshw1dModelParams, BSHW1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kBshw1dVolatility =
    quorvel_param<double>(kBshw1dModelParams, BSHW1D_VOLATILITY, "Volatility");
inline constexpr auto kBshw1dYieldCurve =
    quorvel_param<int>(kBshw1dModelParams, BSHW1D_INITIAL_YIELD_CURVE, "Initial Yield Curve");
inline constexpr auto kBshw1dSpeed = quorvel_param<double>(kBshw1dModelParams, BSHW1D_SPEED,
                                                           "Interest Rate Speed of Mean Reversion");
inline constexpr auto kBshw1dRateVolatility =
    quorvel_param<double>(kBshw1dModelParams, BSHW1D_RATE_VOLATILITY, "Interest Rate Volatility");
inline constexpr auto kBshw1dRho = quorvel_param<double>(kBshw1dModelParams, BSHW1D_RHO, "Rho S r");
// The curve choice's members are single records: their value sits at 0.
inline constexpr QuorvelParam<double> kBshw1dYieldValue{0, "Yield Value"};
inline constexpr QuorvelParam<char *> kBshw1dCurveFile{0, "Yield Curve"};

// The model's values as the pricing methods read them. q_percent is the
// "Annual Dividend Rate" as entered; the methods use the continuous rate
// log(1 + q_percent/100).
struct Bshw1dModelInputs {
  double t0, S0, q_percent, sigma;
  int curve_key;
  double r0;               // "Yield Value"
  const char *curve_path;  // "Yield Curve" (may be null)
  double a, sigma_r, rho;
};

Bshw1dModelInputs bshw1d_model_inputs(const VAR *model_params);

int BSHW1D_Init(Model *m);
// The flat yield ("Yield Value") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen.
double BSHW1D_GetYield(const VAR *model_params);
char *BSHW1D_GetCurve(const VAR *model_params);
extern Model BSHW1D_model;

#endif
