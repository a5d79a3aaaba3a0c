// N-dimensional Black-Scholes model: a basket of assets with their own spots,
// volatilities and dividend yields, one correlation and one interest rate.
#ifndef QUORVEL_MOD_BSND_H
#define QUORVEL_MOD_BSND_H

#include "common/catalogue.h"

extern Model BSND_model;

int BSND_Init(Model *m);
// Setter of "Model Size": resizes the three per-asset vectors to the new
// size and refills them with their defaults.
void set_Model_Size(VAR *params);

#endif
