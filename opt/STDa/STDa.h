// Insurance family STDa: variable-annuity and equity-linked guarantees sharing one 24-parameter layout.
#ifndef QUORVEL_OPT_STDA_H
#define QUORVEL_OPT_STDA_H

#include "common/catalogue.h"

extern Option STDa_EquityLinkedSurrenderEndowment;
extern Option STDa_Gap;
extern Option STDa_GLWB;
extern Option STDa_GMWB;
extern Option STDa_iCPPI;
extern Option STDa_GMMB;
extern Option STDa_GMDB;
extern Option STDa_GMIB;

// Menu order, null-terminated.
extern Option *STDa_family[];

#endif
