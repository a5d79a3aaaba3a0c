// The pricing JUMP1D_STDg: swing options of the energy family STDg under the
// jump model JUMP1D.
#ifndef QUORVEL_MOD_JUMP1D_JUMP1D_STDG_JUMP1D_STDG_H
#define QUORVEL_MOD_JUMP1D_JUMP1D_STDG_JUMP1D_STDG_H

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/JUMP1D/jump1d.h"
#include "opt/STDg/STDg.h"

extern Pricing JUMP1D_STDg_pricing;
extern PricingMethod *JUMP1D_STDg_methods[];
extern DynamicTest *JUMP1D_STDg_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int JUMP1D_STDg_ChkMix(Option *opt, Model *mod);

// Option check of the swing methods: 0 for the options with early exercise
// (the swing option), 1 for the others (options on futures).
int jump1d_stdg_swing_only(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod JUMP1D_STDg_FD_ImpExpSwing;
extern PricingMethod JUMP1D_STDg_MC_Mnif;

#endif
