// The pricing CGMY1D_STDr: risk measures under the CGMY model.
#ifndef QUORVEL_MOD_CGMY1D_CGMY1D_STDR_CGMY1D_STDR_H
#define QUORVEL_MOD_CGMY1D_CGMY1D_STDR_CGMY1D_STDR_H

#include "common/catalogue.h"
#include "mod/CGMY1D/cgmy1d.h"

extern Pricing CGMY1D_STDr_pricing;
extern PricingMethod *CGMY1D_STDr_methods[];
extern DynamicTest *CGMY1D_STDr_tests[];

// Every risk option fits the model: always 0.
int CGMY1D_STDr_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod CGMY1D_STDr_AP_VAR_FFT;

#endif
