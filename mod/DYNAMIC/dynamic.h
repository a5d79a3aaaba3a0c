// Homogeneous credit portfolio described by its size, rate and recovery.
#ifndef QUORVEL_MOD_DYNAMIC_H
#define QUORVEL_MOD_DYNAMIC_H

#include "common/catalogue.h"

extern Model DYNAMIC_model;
int DYNAMIC_Init(Model *m);

#endif
