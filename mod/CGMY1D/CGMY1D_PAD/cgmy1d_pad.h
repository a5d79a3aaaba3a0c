// The pricing CGMY1D_PAD: lookback and Asian options under the CGMY model.
#ifndef QUORVEL_MOD_CGMY1D_PAD_H
#define QUORVEL_MOD_CGMY1D_PAD_H

#include "common/catalogue.h"
#include "mod/CGMY1D/cgmy1d.h"

extern Pricing CGMY1D_PAD_pricing;
extern PricingMethod *CGMY1D_PAD_methods[];
extern DynamicTest *CGMY1D_PAD_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a running minimum above the spot; a spot above the
// running maximum (averages: the date only).
int CGMY1D_PAD_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod CGMY1D_PAD_AP_WH_Lookback;

#endif
