// The regime-switching model RSTEMPEREDSTABLE1D: in each regime of a continuous-time
// Markov chain the log-price is a tempered stable pure-jump process; the regimes'
// parameters and transition probabilities are read from the regime file
// at every computation.
#ifndef QUORVEL_MOD_RSTEMPEREDSTABLE1D_RSTEMPEREDSTABLE1D_H
#define QUORVEL_MOD_RSTEMPEREDSTABLE1D_RSTEMPEREDSTABLE1D_H

#include "common/catalogue.h"

int RSTEMPEREDSTABLE1D_Init(Model *m);
extern Model RSTEMPEREDSTABLE1D_model;

#endif
