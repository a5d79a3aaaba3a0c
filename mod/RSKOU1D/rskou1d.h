// The regime-switching model RSKOU1D: in each regime of a continuous-time
// Markov chain the log-price is a Kou double-exponential jump diffusion; the regimes'
// parameters and transition probabilities are read from the regime file
// at every computation.
#ifndef QUORVEL_MOD_RSKOU1D_RSKOU1D_H
#define QUORVEL_MOD_RSKOU1D_RSKOU1D_H

#include "common/catalogue.h"

int RSKOU1D_Init(Model *m);
extern Model RSKOU1D_model;

#endif
