// The two-factor CIR++ credit model CirPP2D: a short rate and a default
// intensity, each a CIR factor plus a deterministic shift fitted to a curve
// (zero-coupon prices, and default intensities read or calibrated from CDS
// quotes), driven by correlated Brownian motions.
#ifndef QUORVEL_MOD_CIRPP2D_CIRPP2D_H
#define QUORVEL_MOD_CIRPP2D_CIRPP2D_H

#include "common/catalogue.h"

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

int CirPP2D_Init(Model *m);
extern Model CirPP2D_model;

#endif
