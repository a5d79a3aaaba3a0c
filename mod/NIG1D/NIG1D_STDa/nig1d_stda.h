// The pricing NIG1D_STDa: insurance contracts under the normal inverse Gaussian model.
#ifndef QUORVEL_MOD_NIG1D_NIG1D_STDA_NIG1D_STDA_H
#define QUORVEL_MOD_NIG1D_NIG1D_STDA_NIG1D_STDA_H

#include "common/catalogue.h"
#include "mod/NIG1D/nig1d.h"

extern Pricing NIG1D_STDa_pricing;
extern PricingMethod *NIG1D_STDa_methods[];
extern DynamicTest *NIG1D_STDa_tests[];

// 1 after a message when the current date is not before the contract's
// maturity, else 0.
int NIG1D_STDa_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod NIG1D_STDa_AP_GAP_NIG;

#endif
