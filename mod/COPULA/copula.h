// Factor-copula model of a portfolio of reference names (CDO tranches).
#ifndef QUORVEL_MOD_COPULA_H
#define QUORVEL_MOD_COPULA_H

#include "common/catalogue.h"

extern Model COPULA_model;

// Fills the parameters on first use; at every call re-creates the uniform
// recovery vector and the intensity file name when missing. Returns 0, 1
// when a vector cannot be created, 2 when the file-name buffer cannot be
// allocated.
int COPULA_Init(Model *m);

#endif
