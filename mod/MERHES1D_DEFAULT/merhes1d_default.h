// The Bates model with an issuer that defaults at a constant intensity
// (risk class): the twelve Bates parameters, at the positions of MERHES1D,
// then the default intensity and the recovery rate.
#ifndef QUORVEL_MOD_MERHES1D_DEFAULT_MERHES1D_DEFAULT_H
#define QUORVEL_MOD_MERHES1D_DEFAULT_MERHES1D_DEFAULT_H

#include "common/catalogue.h"
#include "mod/MERHES1D/merhes1d.h"

// Positions of the model parameters after the Bates ones.
enum Merhes1dDefaultParam {
  MERHES1D_DEFAULT_INTENSITY = MERHES1D_NVAR,
  MERHES1D_DEFAULT_RECOVERY,
  MERHES1D_DEFAULT_NVAR
};

extern Model MERHES1D_DEFAULT_model;

int MERHES1D_DEFAULT_Init(Model *m);

#endif
