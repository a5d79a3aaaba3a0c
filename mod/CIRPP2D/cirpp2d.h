// The two-factor CIR++ credit model CirPP2D: a short rate and a default
// intensity, each a CIR factor plus a deterministic shift fitted to a curve
// (zero-coupon prices, and default intensities read or calibrated from CDS
// quotes), driven by correlated Brownian motions.
#ifndef QUORVEL_MOD_CIRPP2D_CIRPP2D_H
#define QUORVEL_MOD_CIRPP2D_CIRPP2D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum CirPP2dParam {
  CIRPP2D_CURRENT_DATE = 0,
  CIRPP2D_CALIBRATION = 1,
  CIRPP2D_R0 = 2,
  CIRPP2D_SPEED_R = 3,
  CIRPP2D_MEAN_R = 4,
  CIRPP2D_VOLATILITY_R = 5,
  CIRPP2D_I0 = 6,
  CIRPP2D_SPEED_I = 7,
  CIRPP2D_MEAN_I = 8,
  CIRPP2D_VOLATILITY_I = 9,
  CIRPP2D_RHO = 10,
  CIRPP2D_NVAR = 11
};

// Keys of the "Calibration" choice: the intensity curve read from
// "intensity.txt", or calibrated to the CDS quotes of "cds.txt".
enum CirPP2dCalibrationKey { CIRPP2D_INTENSITY_FILE = 0, CIRPP2D_CDS_QUOTES = 1 };
// The "Calibration" choice.
extern QuorvelEnum cirpp2d_calibration_choice;

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList cirpp2d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_enum_var("Calibration", &cirpp2d_calibration_choice, CIRPP2D_INTENSITY_FILE),
     quorvel_real_var("Initial R0", QUORVEL_NONNEGTYPE, 0.05),
     quorvel_real_var("Speed of Mean Reversion Interest Rate", QUORVEL_NONNEGTYPE, 0.15),
     quorvel_real_var("Long Term Mean Interest Rate", QUORVEL_NONNEGTYPE, 0.05),
     quorvel_real_var("Volatility Interest Rate", QUORVEL_NONNEGTYPE, 0.1),
     quorvel_real_var("Initial I0", QUORVEL_NONNEGTYPE, 0.05),
     quorvel_real_var("Speed of Mean Reversion Intensity", QUORVEL_NONNEGTYPE, 0.15),
     quorvel_real_var("Long Term Mean Interest Intensity", QUORVEL_NONNEGTYPE, 0.05),
     quorvel_real_var("Volatility Intensity", QUORVEL_NONNEGTYPE, 0.1),
     quorvel_real_var("Rho", QUORVEL_REALTYPE, 0.5)});
static_assert(cirpp2d_model_params.n == CIRPP2D_NVAR);
inline constexpr auto kCirpp2dCurrentDate =
    quorvel_param<double>(cirpp2d_model_params, CIRPP2D_CURRENT_DATE, "Current Date");
inline constexpr auto kCirpp2dCalibration =
    quorvel_param<int>(cirpp2d_model_params, CIRPP2D_CALIBRATION, "Calibration");
inline constexpr auto kCirpp2dR0 = quorvel_param<double>(cirpp2d_model_params, CIRPP2D_R0, "Initial R0");
inline constexpr auto kCirpp2dSpeedR = quorvel_param<double>(
    cirpp2d_model_params, CIRPP2D_SPEED_R, "Speed of Mean Reversion Interest Rate");
inline constexpr auto kCirpp2dMeanR =
    quorvel_param<double>(cirpp2d_model_params, CIRPP2D_MEAN_R, "Long Term Mean Interest Rate");
inline constexpr auto kCirpp2dVolatilityR =
    quorvel_param<double>(cirpp2d_model_params, CIRPP2D_VOLATILITY_R, "Volatility Interest Rate");
inline constexpr auto kCirpp2dI0 = quorvel_param<double>(cirpp2d_model_params, CIRPP2D_I0, "Initial I0");
inline constexpr auto kCirpp2dSpeedI = quorvel_param<double>(
    cirpp2d_model_params, CIRPP2D_SPEED_I, "Speed of Mean Reversion Intensity");
inline constexpr auto kCirpp2dMeanI = quorvel_param<double>(
    cirpp2d_model_params, CIRPP2D_MEAN_I, "Long Term Mean Interest Intensity");
inline constexpr auto kCirpp2dVolatilityI =
    quorvel_param<double>(cirpp2d_model_params, CIRPP2D_VOLATILITY_I, "Volatility Intensity");
inline constexpr auto kCirpp2dRho = quorvel_param<double>(cirpp2d_model_params, CIRPP2D_RHO, "Rho");

int CirPP2D_Init(Model *m);
extern Model CirPP2D_model;

#endif
