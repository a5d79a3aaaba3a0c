// Two-asset spread option family STD2Dg of the energy class.
#ifndef QUORVEL_OPT_STD2DG_H
#define QUORVEL_OPT_STD2DG_H

#include "common/catalogue.h"

extern Option STD2Dg_CallSpread2dEuro;
extern Option STD2Dg_PutSpread2dEuro;

// Menu order, null-terminated.
extern Option *STD2Dg_family[];

#endif
