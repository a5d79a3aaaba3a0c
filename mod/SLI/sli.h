// Credit-portfolio model whose default intensity follows a jumping factor.
#ifndef QUORVEL_MOD_SLI_SLI_H
#define QUORVEL_MOD_SLI_SLI_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum SliParam {
  SLI_COMPANIES = 0,
  SLI_INTEREST = 1,
  SLI_RECOVERY = 2,
  SLI_INTENSITY = 3,
  SLI_Y0 = 4,
  SLI_Y_DRIFT = 5,
  SLI_Y_VOLATILITY = 6,
  SLI_Y_JUMP = 7,
  SLI_NVAR = 8
};

extern Model SLI_model;
int SLI_Init(Model *m);

#endif
