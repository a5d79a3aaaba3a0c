// The pricing SLI_STDNDc: CDO tranches under the "sli" model. Its method
// table is empty.
#ifndef QUORVEL_MOD_SLI_SLI_STDNDC_SLI_STDNDC_H
#define QUORVEL_MOD_SLI_SLI_STDNDC_SLI_STDNDC_H

#include "common/catalogue.h"
#include "mod/SLI/sli.h"

extern Pricing SLI_STDNDc_pricing;
extern PricingMethod *SLI_STDNDc_methods[];
extern DynamicTest *SLI_STDNDc_tests[];

// Every CDO fits the model: always 0.
int SLI_STDNDc_ChkMix(Option *opt, Model *mod);

#endif
