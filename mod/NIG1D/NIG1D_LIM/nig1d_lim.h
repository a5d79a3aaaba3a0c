// The pricing NIG1D_LIM: single-barrier options under the normal inverse Gaussian model.
#ifndef QUORVEL_MOD_NIG1D_NIG1D_LIM_NIG1D_LIM_H
#define QUORVEL_MOD_NIG1D_NIG1D_LIM_NIG1D_LIM_H

#include "common/catalogue.h"
#include "mod/NIG1D/nig1d.h"

extern Pricing NIG1D_LIM_pricing;
extern PricingMethod *NIG1D_LIM_methods[];
extern DynamicTest *NIG1D_LIM_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a down barrier above the spot; an up barrier below it.
int NIG1D_LIM_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod NIG1D_LIM_AP_fastwhdownout_nig;
extern PricingMethod NIG1D_LIM_FD_ImpExpDownOut;
extern PricingMethod NIG1D_LIM_FD_ImpExpUpOut;

#endif
