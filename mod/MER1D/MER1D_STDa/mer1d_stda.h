// The pricing MER1D_STDa: portfolio-insurance options under the Merton
// jump-diffusion model.
#ifndef QUORVEL_MOD_MER1D_MER1D_STDA_MER1D_STDA_H
#define QUORVEL_MOD_MER1D_MER1D_STDA_MER1D_STDA_H

#include "common/catalogue.h"
#include "mod/MER1D/mer1d.h"
#include "opt/STDa/STDa.h"

extern Pricing MER1D_STDa_pricing;
extern PricingMethod *MER1D_STDa_methods[];
extern DynamicTest *MER1D_STDa_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int MER1D_STDa_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod MER1D_STDa_AP_GAP_MERTON;

#endif
