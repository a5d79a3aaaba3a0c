// The pricing MERHES1D_DEFAULT_STDr: the defaultable Bates model paired with
// the STDr family. It offers no method yet; its mixing check accepts every
// pairing.
#ifndef QUORVEL_MOD_MERHES1D_DEFAULT_MERHES1D_DEFAULT_STDR_MERHES1D_DEFAULT_STDR_H
#define QUORVEL_MOD_MERHES1D_DEFAULT_MERHES1D_DEFAULT_STDR_MERHES1D_DEFAULT_STDR_H

#include "common/catalogue.h"
#include "mod/MERHES1D_DEFAULT/merhes1d_default.h"

extern Pricing MERHES1D_DEFAULT_STDr_pricing;
extern PricingMethod *MERHES1D_DEFAULT_STDr_methods[];
extern DynamicTest *MERHES1D_DEFAULT_STDr_tests[];
int MERHES1D_DEFAULT_STDr_ChkMix(Option *opt, Model *mod);

#endif
