// The pricing DYNAMIC_STDc: the spread of a credit default swap on the
// homogeneous portfolio of the dynamic credit model.
#ifndef QUORVEL_MOD_DYNAMIC_DYNAMIC_STDC_DYNAMIC_STDC_H
#define QUORVEL_MOD_DYNAMIC_DYNAMIC_STDC_DYNAMIC_STDC_H

#include "common/catalogue.h"
#include "mod/DYNAMIC/dynamic.h"

extern Pricing DYNAMIC_STDc_pricing;
extern PricingMethod *DYNAMIC_STDc_methods[];
extern DynamicTest *DYNAMIC_STDc_tests[];
// Every option of the family fits the model: 0.
int DYNAMIC_STDc_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod DYNAMIC_STDc_Herbertsson;
int CALC_DYNAMIC_STDc_Herbertsson(void *Opt, void *Mod, PricingMethod *met);
int CHK_OPT_DYNAMIC_STDc_Herbertsson(Option *opt, Model *mod);

#endif
