// Insurance risk family STDz: risk measures of two annuity guarantees.
#ifndef QUORVEL_OPT_STDZ_H
#define QUORVEL_OPT_STDZ_H

#include "common/catalogue.h"

extern Option STDz_GMDB_RISK;
extern Option STDz_GMMB_RISK;

// Menu order, null-terminated.
extern Option *STDz_family[];

#endif
