// The rough Bergomi model ROUGHBERGOMI2D: one asset whose variance is driven
// by a Riemann-Liouville fractional Brownian motion, with a forward variance,
// a volatility of volatility, a spot-volatility correlation and a Hurst
// parameter.
#ifndef QUORVEL_MOD_ROUGHBERGOMI2D_ROUGHBERGOMI2D_H
#define QUORVEL_MOD_ROUGHBERGOMI2D_ROUGHBERGOMI2D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum RoughBergomi2dParam {
  ROUGHBERGOMI2D_CURRENT_DATE = 0,
  ROUGHBERGOMI2D_SPOT = 1,
  ROUGHBERGOMI2D_FORWARD_VARIANCE = 2,
  ROUGHBERGOMI2D_VOL_OF_VOL = 3,
  ROUGHBERGOMI2D_CORRELATION = 4,
  ROUGHBERGOMI2D_HURST = 5,
  ROUGHBERGOMI2D_NVAR = 6
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList roughbergomi2d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Forward Variance Rate", QUORVEL_NONNEGTYPE, 0.07),
                  quorvel_real_var("Vol of Vol", QUORVEL_NONNEGTYPE, 2.2),
                  quorvel_real_var("Correlation", QUORVEL_PLUSMINUSONETYPE, -0.9),
                  quorvel_real_var("Hurst parameter", QUORVEL_PLUSMINUSONETYPE, 0.07)});
static_assert(roughbergomi2d_model_params.n == ROUGHBERGOMI2D_NVAR);
inline constexpr auto kRoughbergomi2dCurrentDate =
    quorvel_param<double>(roughbergomi2d_model_params, ROUGHBERGOMI2D_CURRENT_DATE, "Current Date");
inline constexpr auto kRoughbergomi2dSpot =
    quorvel_param<double>(roughbergomi2d_model_params, ROUGHBERGOMI2D_SPOT, "Spot");
inline constexpr auto kRoughbergomi2dForwardVariance = quorvel_param<double>(
    roughbergomi2d_model_params, ROUGHBERGOMI2D_FORWARD_VARIANCE, "Forward Variance Rate");
inline constexpr auto kRoughbergomi2dVolOfVol =
    quorvel_param<double>(roughbergomi2d_model_params, ROUGHBERGOMI2D_VOL_OF_VOL, "Vol of Vol");
inline constexpr auto kRoughbergomi2dCorrelation =
    quorvel_param<double>(roughbergomi2d_model_params, ROUGHBERGOMI2D_CORRELATION, "Correlation");
inline constexpr auto kRoughbergomi2dHurst =
    quorvel_param<double>(roughbergomi2d_model_params, ROUGHBERGOMI2D_HURST, "Hurst parameter");

extern Model ROUGHBERGOMI2D_model;

// Writes the defaults on first use; returns 0.
int ROUGHBERGOMI2D_Init(Model *m);

#endif
