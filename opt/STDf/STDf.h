// Inflation option family STDf: inflation-indexed cap and caplet, year-on-year swap.
#ifndef QUORVEL_OPT_STDF_H
#define QUORVEL_OPT_STDF_H

#include "common/catalogue.h"

extern Option STDf_InflationIndexedCap;
extern Option STDf_InflationIndexedCaplet;
extern Option STDf_YearOnYearInflationIndexedSwap;

// Menu order, null-terminated.
extern Option *STDf_family[];

#endif
