// Homogeneous credit portfolio described by its size, rate and recovery.
#ifndef QUORVEL_MOD_DYNAMIC_DYNAMIC_H
#define QUORVEL_MOD_DYNAMIC_DYNAMIC_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum DynamicParam {
  DYNAMIC_COMPANIES = 0,
  DYNAMIC_INTEREST = 1,
  DYNAMIC_RECOVERY = 2,
  DYNAMIC_NVAR = 3
};

extern Model DYNAMIC_model;
int DYNAMIC_Init(Model *m);

#endif
