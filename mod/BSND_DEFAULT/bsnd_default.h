// N-dimensional Black-Scholes model with a default intensity and a recovery
// rate (counterparty-risk class).
#ifndef QUORVEL_MOD_BSND_DEFAULT_H
#define QUORVEL_MOD_BSND_DEFAULT_H

#include "common/catalogue.h"

extern Model BSND_DEFAULT_model;

int BSND_DEFAULT_Init(Model *m);

#endif
