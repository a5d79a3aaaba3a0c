// The pricing VARIANCEGAMMA1D_PAD: path-dependent (lookback and Asian)
// options under the Variance Gamma model.
#ifndef QUORVEL_MOD_VARIANCEGAMMA1D_VARIANCEGAMMA1D_PAD_VARIANCEGAMMA1D_PAD_H
#define QUORVEL_MOD_VARIANCEGAMMA1D_VARIANCEGAMMA1D_PAD_VARIANCEGAMMA1D_PAD_H

#include "common/catalogue.h"
#include "mod/VARIANCEGAMMA1D/variancegamma1d.h"
#include "opt/PAD/PAD.h"

extern Pricing VARIANCEGAMMA1D_PAD_pricing;
extern PricingMethod *VARIANCEGAMMA1D_PAD_methods[];
extern DynamicTest *VARIANCEGAMMA1D_PAD_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a running minimum above the spot; a running maximum
// below it. Averages are checked for the date only.
int VARIANCEGAMMA1D_PAD_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Fixed;
extern PricingMethod VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Floating;
extern PricingMethod VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian;
extern PricingMethod VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FloatingAsian;

#endif
