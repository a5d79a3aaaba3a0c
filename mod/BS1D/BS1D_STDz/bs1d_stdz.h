// The pricing BS1D_STDz: the insurance risk options under the
// one-dimensional Black-Scholes model. It offers no method.
#ifndef QUORVEL_MOD_BS1D_BS1D_STDZ_BS1D_STDZ_H
#define QUORVEL_MOD_BS1D_BS1D_STDZ_BS1D_STDZ_H

#include "common/catalogue.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STDz/STDz.h"

extern Pricing BS1D_STDz_pricing;
extern PricingMethod *BS1D_STDz_methods[];
extern DynamicTest *BS1D_STDz_tests[];
int BS1D_STDz_ChkMix(Option *opt, Model *mod);

#endif
