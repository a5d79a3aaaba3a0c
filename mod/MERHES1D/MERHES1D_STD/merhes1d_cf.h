// The compute body of the two closed forms "CF_Call_MerHes" and
// "CF_Put_MerHes".
#ifndef QUORVEL_MOD_MERHES1D_MERHES1D_STD_MERHES1D_CF_H
#define QUORVEL_MOD_MERHES1D_MERHES1D_STD_MERHES1D_CF_H

#include "common/catalogue.h"

// Builds the two-probability record of calc_price_svj from the option and
// the model (phi +1 call, -1 put), prices and writes "Price" and "Delta".
// Returns 0 or an error index after a message.
int merhes1d_std_cf(void *Opt, void *Mod, PricingMethod *met, double phi);

#endif
