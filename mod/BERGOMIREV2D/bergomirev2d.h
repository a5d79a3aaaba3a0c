// The BERGOMIREV2D model: a two-factor forward-variance model (weights
// 1 - theta and theta, speeds k1 and k2, correlations rho1 and rho2 with
// the spot) whose initial forward variance and vol of vol are piecewise
// constant in time, read from a forward-variance data file.
#ifndef QUORVEL_MOD_BERGOMIREV2D_BERGOMIREV2D_H
#define QUORVEL_MOD_BERGOMIREV2D_BERGOMIREV2D_H

#include <vector>

#include "common/catalogue.h"

// Positions of the model parameters.
enum BergomiRev2dParam {
  BERGOMIREV2D_CURRENT_DATE = 0,
  BERGOMIREV2D_SPOT = 1,
  BERGOMIREV2D_DIVIDEND = 2,
  BERGOMIREV2D_INTEREST = 3,
  BERGOMIREV2D_THETA = 4,
  BERGOMIREV2D_K1 = 5,
  BERGOMIREV2D_K2 = 6,
  BERGOMIREV2D_RHO1 = 7,
  BERGOMIREV2D_RHO2 = 8,
  BERGOMIREV2D_DATA = 9,
  BERGOMIREV2D_NVAR = 10
};

int BERGOMIREV2D_Init(Model *m);
extern Model BERGOMIREV2D_model;

// One line of the forward-variance file: a time in years, the vol of vol
// and the forward variance in force from that time.
struct ForwardVarianceLine {
  double t, omega, xi;
};

// Reads the forward-variance file: a count n >= 1 on the first line, then n
// lines of three tab-separated numbers with increasing times. Returns 0;
// UNABLE_TO_OPEN_FILE when the file cannot be opened, UNTREATED_CASE when
// it is malformed (each with its message printed).
int read_forward_variance(const char *path, std::vector<ForwardVarianceLine> *lines);

#endif
