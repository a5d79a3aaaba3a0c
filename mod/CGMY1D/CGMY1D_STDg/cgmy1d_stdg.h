// The pricing CGMY1D_STDg: swing options and options on futures under the CGMY model.
#ifndef QUORVEL_MOD_CGMY1D_CGMY1D_STDG_CGMY1D_STDG_H
#define QUORVEL_MOD_CGMY1D_CGMY1D_STDG_CGMY1D_STDG_H

#include "common/catalogue.h"
#include "mod/CGMY1D/cgmy1d.h"

extern Pricing CGMY1D_STDg_pricing;
extern PricingMethod *CGMY1D_STDg_methods[];
extern DynamicTest *CGMY1D_STDg_tests[];

// 1 after a message when the current date is not before maturity, else 0.
int CGMY1D_STDg_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod CGMY1D_STDg_AP_CGMY_SWING_WIENERHOPF;

#endif
