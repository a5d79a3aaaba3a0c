// The pricing RSTEMPEREDSTABLE1D_LIM and its method records, in menu order.
#ifndef QUORVEL_MOD_RSTEMPEREDSTABLE1D_RSTEMPEREDSTABLE1D_LIM_RSTEMPEREDSTABLE1D_LIM_H
#define QUORVEL_MOD_RSTEMPEREDSTABLE1D_RSTEMPEREDSTABLE1D_LIM_RSTEMPEREDSTABLE1D_LIM_H

#include "common/catalogue.h"

// Exposes the knock-out pricing record with its method and test tables, which end in a null
// pointer rather than carrying a length, and the option-model check the record points to.
extern Pricing RSTEMPEREDSTABLE1D_LIM_pricing;
extern PricingMethod *RSTEMPEREDSTABLE1D_LIM_methods[];
extern DynamicTest *RSTEMPEREDSTABLE1D_LIM_tests[];
int RSTEMPEREDSTABLE1D_LIM_ChkMix(Option *opt, Model *mod);

extern PricingMethod RSTEMPEREDSTABLE1D_LIM_AP_fastwhdownout_rstemperedstable;

#endif
