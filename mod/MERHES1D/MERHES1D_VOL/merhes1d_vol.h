// The pricing MERHES1D_VOL: volatility products under the Bates model. Its
// method table is empty until the volatility-product methods are built.
#ifndef QUORVEL_MOD_MERHES1D_VOL_H
#define QUORVEL_MOD_MERHES1D_VOL_H

#include "common/catalogue.h"
#include "mod/MERHES1D/merhes1d.h"
#include "opt/VOL/VOL.h"

extern Pricing MERHES1D_VOL_pricing;
extern PricingMethod *MERHES1D_VOL_methods[];
extern DynamicTest *MERHES1D_VOL_tests[];

// 1 after a message when the current date is not before the product's
// maturity, else 0.
int MERHES1D_VOL_ChkMix(Option *opt, Model *mod);

#endif
