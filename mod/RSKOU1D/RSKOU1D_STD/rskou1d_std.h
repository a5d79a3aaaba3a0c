// The pricing RSKOU1D_STD and its method records, in menu order.
#ifndef QUORVEL_MOD_RSKOU1D_RSKOU1D_STD_RSKOU1D_STD_H
#define QUORVEL_MOD_RSKOU1D_RSKOU1D_STD_RSKOU1D_STD_H

#include "common/catalogue.h"

extern Pricing RSKOU1D_STD_pricing;
extern PricingMethod *RSKOU1D_STD_methods[];
extern DynamicTest *RSKOU1D_STD_tests[];
int RSKOU1D_STD_ChkMix(Option *opt, Model *mod);

extern PricingMethod RSKOU1D_STD_AP_fastwhamer_rskou;
extern PricingMethod RSKOU1D_STD_AP_fastwhamerdig_rskou;

#endif
