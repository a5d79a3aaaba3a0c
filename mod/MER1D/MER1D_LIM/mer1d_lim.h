// The pricing MER1D_LIM: single-barrier options under the Merton model.
#ifndef QUORVEL_MOD_MER1D_MER1D_LIM_MER1D_LIM_H
#define QUORVEL_MOD_MER1D_MER1D_LIM_MER1D_LIM_H

#include "common/catalogue.h"
#include "mod/MER1D/mer1d.h"
#include "opt/LIM/LIM.h"

extern Pricing MER1D_LIM_pricing;
extern PricingMethod *MER1D_LIM_methods[];
extern DynamicTest *MER1D_LIM_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a down barrier above the spot; an up barrier below it.
int MER1D_LIM_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod MER1D_LIM_FD_ImpExpDownOut;
extern PricingMethod MER1D_LIM_FD_ImpExpUpOut;

#endif
