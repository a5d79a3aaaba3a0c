// The pricing NIG1FACT1D_STD: the European call on the forward of the
// one-factor NIG energy model.
#ifndef QUORVEL_MOD_NIG1FACT1D_NIG1FACT1D_STD_NIG1FACT1D_STD_H
#define QUORVEL_MOD_NIG1FACT1D_NIG1FACT1D_STD_NIG1FACT1D_STD_H

#include "common/catalogue.h"
#include "mod/NIG1FACT1D/nig1fact1d.h"

extern Pricing NIG1FACT1D_STD_pricing;
extern PricingMethod *NIG1FACT1D_STD_methods[];
extern DynamicTest *NIG1FACT1D_STD_tests[];

// Accepts every option and model (returns 0).
int NIG1FACT1D_STD_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod NIG1FACT1D_STD_AP_GOR;

#endif
