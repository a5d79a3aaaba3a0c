// The pricing VARIANCEGAMMA1D_STDa: insurance contracts under the Variance
// Gamma model.
#ifndef QUORVEL_MOD_VARIANCEGAMMA1D_VARIANCEGAMMA1D_STDA_VARIANCEGAMMA1D_STDA_H
#define QUORVEL_MOD_VARIANCEGAMMA1D_VARIANCEGAMMA1D_STDA_VARIANCEGAMMA1D_STDA_H

#include "common/catalogue.h"
#include "mod/VARIANCEGAMMA1D/variancegamma1d.h"

extern Pricing VARIANCEGAMMA1D_STDa_pricing;
extern PricingMethod *VARIANCEGAMMA1D_STDa_methods[];
extern DynamicTest *VARIANCEGAMMA1D_STDa_tests[];

// 1 after a message when the current date is not before the contract's
// maturity, else 0.
int VARIANCEGAMMA1D_STDa_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA;

#endif
