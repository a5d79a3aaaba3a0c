// The pricing KOU1D_LIM: single-barrier options under the Kou model.
#ifndef QUORVEL_MOD_KOU1D_LIM_H
#define QUORVEL_MOD_KOU1D_LIM_H

#include "common/catalogue.h"
#include "mod/KOU1D/kou1d.h"
#include "opt/LIM/LIM.h"

extern Pricing KOU1D_LIM_pricing;
extern PricingMethod *KOU1D_LIM_methods[];
extern DynamicTest *KOU1D_LIM_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a down barrier above the spot; an up barrier below it.
int KOU1D_LIM_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod KOU1D_LIM_FD_ImpExpDownOut;
extern PricingMethod KOU1D_LIM_FD_ImpExpUpOut;

#endif
