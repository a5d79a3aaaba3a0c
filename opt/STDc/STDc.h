// Credit family STDc: one credit default swap.
#ifndef QUORVEL_OPT_STDC_H
#define QUORVEL_OPT_STDC_H

#include "common/catalogue.h"

extern Option STDc_CreditDefaultSwap;

// Menu order, null-terminated.
extern Option *STDc_family[];

#endif
