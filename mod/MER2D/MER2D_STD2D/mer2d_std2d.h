// The pricing MER2D_STD2D: the two-asset standard options under the
// two-asset Merton model.
#ifndef QUORVEL_MOD_MER2D_MER2D_STD2D_MER2D_STD2D_H
#define QUORVEL_MOD_MER2D_MER2D_STD2D_MER2D_STD2D_H

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/MER2D/mer2d.h"
#include "opt/STD2D/STD2D.h"

extern Pricing MER2D_STD2D_pricing;
extern PricingMethod *MER2D_STD2D_methods[];
extern DynamicTest *MER2D_STD2D_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int MER2D_STD2D_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod MER2D_STD2D_AP_FourierCosine_Merton2d;

#endif
