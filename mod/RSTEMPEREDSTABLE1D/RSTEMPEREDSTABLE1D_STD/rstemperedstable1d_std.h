// The pricing RSTEMPEREDSTABLE1D_STD and its method records, in menu order.
#ifndef QUORVEL_MOD_RSTEMPEREDSTABLE1D_RSTEMPEREDSTABLE1D_STD_RSTEMPEREDSTABLE1D_STD_H
#define QUORVEL_MOD_RSTEMPEREDSTABLE1D_RSTEMPEREDSTABLE1D_STD_RSTEMPEREDSTABLE1D_STD_H

#include "common/catalogue.h"

// Exposes the standard-option pricing record, the null-terminated tables it points to and its
// option-model check. The two method records are declared here so that the table can take their
// addresses from other source files.
extern Pricing RSTEMPEREDSTABLE1D_STD_pricing;
extern PricingMethod *RSTEMPEREDSTABLE1D_STD_methods[];
extern DynamicTest *RSTEMPEREDSTABLE1D_STD_tests[];
int RSTEMPEREDSTABLE1D_STD_ChkMix(Option *opt, Model *mod);

extern PricingMethod RSTEMPEREDSTABLE1D_STD_AP_fastwhamer_rstemperedstable;
extern PricingMethod RSTEMPEREDSTABLE1D_STD_AP_fastwhamerdig_rstemperedstable;

#endif
