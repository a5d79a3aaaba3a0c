// The pricing CGMY1D_LIM: single-barrier options under the CGMY model.
#ifndef QUORVEL_MOD_CGMY1D_CGMY1D_LIM_CGMY1D_LIM_H
#define QUORVEL_MOD_CGMY1D_CGMY1D_LIM_CGMY1D_LIM_H

#include "common/catalogue.h"
#include "mod/CGMY1D/cgmy1d.h"

extern Pricing CGMY1D_LIM_pricing;
extern PricingMethod *CGMY1D_LIM_methods[];
extern DynamicTest *CGMY1D_LIM_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a down barrier above the spot; an up barrier below it.
int CGMY1D_LIM_ChkMix(Option *opt, Model *mod);

#endif
