// Thirty stocks with local volatilities and a random correlation matrix.
#ifndef QUORVEL_MOD_MRC30D_H
#define QUORVEL_MOD_MRC30D_H

#include "common/catalogue.h"

extern Model MRC30D_model;

// Fills the parameters on first use. Returns 0, or 2 when a file-name buffer
// cannot be allocated.
int MRC30D_Init(Model *m);

#endif
