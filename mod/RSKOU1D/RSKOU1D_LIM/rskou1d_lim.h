// The pricing RSKOU1D_LIM and its method records, in menu order.
#ifndef QUORVEL_MOD_RSKOU1D_RSKOU1D_LIM_RSKOU1D_LIM_H
#define QUORVEL_MOD_RSKOU1D_RSKOU1D_LIM_RSKOU1D_LIM_H

#include "common/catalogue.h"

extern Pricing RSKOU1D_LIM_pricing;
extern PricingMethod *RSKOU1D_LIM_methods[];
extern DynamicTest *RSKOU1D_LIM_tests[];
int RSKOU1D_LIM_ChkMix(Option *opt, Model *mod);

extern PricingMethod RSKOU1D_LIM_AP_fastwhdownout_rskou;

#endif
