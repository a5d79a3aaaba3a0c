// The one-factor Markov-functional short-rate model HK1D: a Gaussian driver
// x with x(0) = 0 and variance s^2 (exp(2 a t) - 1) / (2 a) at t, and
// discount factors that are functions of x, built date by date on a grid so
// that the model reproduces the initial zero-coupon curve and, period by
// period, the bond-price law of the one-factor Hull-White model of speed a
// and volatility sigma.
#ifndef QUORVEL_MOD_HK1D_HK1D_H
#define QUORVEL_MOD_HK1D_HK1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Hk1dParam {
  HK1D_CURRENT_DATE = 0,
  HK1D_INITIAL_YIELD_CURVE = 1,
  HK1D_SPEED = 2,
  HK1D_VOLATILITY = 3,
  HK1D_NVAR = 4
};

// Keys of the "Initial Yields Curve" choice: a flat yield, or a curve file.
enum Hk1dCurveKey { HK1D_FLAT_CURVE = 0, HK1D_FILE_CURVE = 1 };

// Slots of the model's entries (the model's source checks them against its
// list), and of the curve choice's members, a yield and a curve file.
inline constexpr QuorvelParam<double> kHk1dCurrentDate{HK1D_CURRENT_DATE, "Current Date"};
inline constexpr QuorvelParam<double> kHk1dSpeed{HK1D_SPEED,
                                                 "Speed of Mean Reversion for HW and HK"};
inline constexpr QuorvelParam<double> kHk1dVolatility{HK1D_VOLATILITY, "Volatility for HW"};
inline constexpr QuorvelParam<double> kHk1dFlatYield{0, "Initial Yields Curve for HW"};
inline constexpr QuorvelParam<char *> kHk1dCurveFile{0, "Yields Curve for HW"};

int HK1D_Init(Model *m);
// The flat yield and the curve file of the curve choice, whichever key is
// chosen.
double HK1D_GetYield(const VAR *model_params);
char *HK1D_GetCurve(const VAR *model_params);
extern Model HK1D_model;

#endif
