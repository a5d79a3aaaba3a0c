// Trading family STDt: one optimal-execution problem.
#ifndef QUORVEL_OPT_STDT_H
#define QUORVEL_OPT_STDT_H

#include "common/catalogue.h"

extern Option STDt_OptimalExecution;

// Menu order, null-terminated.
extern Option *STDt_family[];

#endif
