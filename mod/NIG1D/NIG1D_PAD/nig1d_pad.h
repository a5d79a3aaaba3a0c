// The pricing NIG1D_PAD: lookback and Asian options under the normal inverse Gaussian model.
#ifndef QUORVEL_MOD_NIG1D_PAD_H
#define QUORVEL_MOD_NIG1D_PAD_H

#include "common/catalogue.h"
#include "mod/NIG1D/nig1d.h"

extern Pricing NIG1D_PAD_pricing;
extern PricingMethod *NIG1D_PAD_methods[];
extern DynamicTest *NIG1D_PAD_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a running minimum above the spot; a spot above the
// running maximum (averages: the date only).
int NIG1D_PAD_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod NIG1D_PAD_MC_Nig_Fixed;
extern PricingMethod NIG1D_PAD_MC_Nig_Floating;
extern PricingMethod NIG1D_PAD_MC_NIG_FixedAsian;
extern PricingMethod NIG1D_PAD_MC_NIG_FloatingAsian;

#endif
