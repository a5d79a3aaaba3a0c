// The Heston model with a counterparty that defaults at a constant intensity
// (counterparty-risk class): the nine Heston parameters, at the positions of
// HES1D, then the default intensity lambda and the recovery rate R.
#ifndef QUORVEL_MOD_HES1D_DEFAULT_HES1D_DEFAULT_H
#define QUORVEL_MOD_HES1D_DEFAULT_HES1D_DEFAULT_H

#include "common/catalogue.h"
#include "mod/HES1D/hes1d.h"

// Positions of the model parameters after the Heston ones.
enum Hes1dDefaultParam {
  HES1D_DEFAULT_INTENSITY = HES1D_NVAR,
  HES1D_DEFAULT_RECOVERY,
  HES1D_DEFAULT_NVAR
};

extern Model HES1D_DEFAULT_model;

int HES1D_DEFAULT_Init(Model *m);

#endif
