// The pricing DYNAMIC_STDNDc: CDO tranches on the homogeneous portfolio of
// the dynamic credit model.
#ifndef QUORVEL_MOD_DYNAMIC_STDNDC_H
#define QUORVEL_MOD_DYNAMIC_STDNDC_H

#include "common/catalogue.h"
#include "mod/DYNAMIC/dynamic.h"

extern Pricing DYNAMIC_STDNDc_pricing;
extern PricingMethod *DYNAMIC_STDNDc_methods[];
extern DynamicTest *DYNAMIC_STDNDc_tests[];
// Every option of the family fits the model: 0.
int DYNAMIC_STDNDc_ChkMix(Option *opt, Model *mod);

// The option check of the tranche methods that price homogeneous pools
// only: 0 for the option "CDO" with homogeneous nominals; 1 for any other
// option (silently) and for "CDO" with other nominals, after the line "Only
// homogeneous nominals are accepted" on the standard output.
int DYNAMIC_STDNDc_homogeneous_cdo(Option *opt);

// The method records, in menu order.
extern PricingMethod DYNAMIC_STDNDc_Herbertsson;
int CALC_DYNAMIC_STDNDc_Herbertsson(void *Opt, void *Mod, PricingMethod *met);
int CHK_OPT_DYNAMIC_STDNDc_Herbertsson(Option *opt, Model *mod);
int DYNAMIC_STDNDc_Init(PricingMethod *met, Option *opt);

#endif
