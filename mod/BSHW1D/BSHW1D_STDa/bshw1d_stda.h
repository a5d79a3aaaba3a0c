// The pricing BSHW1D_STDa: the insurance options under Black-Scholes with
// Hull-White rates.
#ifndef QUORVEL_MOD_BSHW1D_STDA_H
#define QUORVEL_MOD_BSHW1D_STDA_H

#include "common/catalogue.h"
#include "mod/BSHW1D/bshw1d.h"

extern Pricing BSHW1D_STDa_pricing;
extern PricingMethod *BSHW1D_STDa_methods[];
extern DynamicTest *BSHW1D_STDa_tests[];
// Accepts every option of the family.
int BSHW1D_STDa_ChkMix(Option *opt, Model *mod);

#endif
