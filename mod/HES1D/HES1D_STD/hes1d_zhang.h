// The Zhang methods' shared compute body.
#ifndef QUORVEL_MOD_HES1D_HES1D_STD_HES1D_ZHANG_H
#define QUORVEL_MOD_HES1D_HES1D_STD_HES1D_ZHANG_H

#include "common/catalogue.h"

// The results of the Zhang methods.
enum ZhangResult { ZHANG_PRICE = 0, ZHANG_IMPLIED_VOL = 1, ZHANG_DELTA = 2 };

// Runs the call (is_call true) or put expansion and writes the three
// results; refuses, with a message, rates that are not zero.
int hes1d_std_zhang(void *Opt, void *Mod, PricingMethod *met, bool is_call);

#endif
