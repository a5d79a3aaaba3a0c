// The pricing ROUGHBERGOMI2D_STD: the standard one-asset options under the
// rough Bergomi model (no method yet).
#ifndef QUORVEL_MOD_ROUGHBERGOMI2D_ROUGHBERGOMI2D_STD_ROUGHBERGOMI2D_STD_H
#define QUORVEL_MOD_ROUGHBERGOMI2D_ROUGHBERGOMI2D_STD_ROUGHBERGOMI2D_STD_H

#include "common/catalogue.h"
#include "mod/ROUGHBERGOMI2D/roughbergomi2d.h"
#include "opt/STD/STD.h"

extern Pricing ROUGHBERGOMI2D_STD_pricing;
extern PricingMethod *ROUGHBERGOMI2D_STD_methods[];
extern DynamicTest *ROUGHBERGOMI2D_STD_tests[];

// Refuses a current date at or after the option's maturity.
int ROUGHBERGOMI2D_STD_ChkMix(Option *opt, Model *mod);

#endif
