// The pricing PUREJUMP1D_PAD: the fixed-strike Asian call under the
// pure-jump model.
#ifndef QUORVEL_MOD_PUREJUMP1D_PUREJUMP1D_PAD_PUREJUMP1D_PAD_H
#define QUORVEL_MOD_PUREJUMP1D_PUREJUMP1D_PAD_PUREJUMP1D_PAD_H

#include "common/catalogue.h"
#include "mod/PUREJUMP1D/purejump1d.h"
#include "opt/PAD/PAD.h"

extern Pricing PUREJUMP1D_PAD_pricing;
extern PricingMethod *PUREJUMP1D_PAD_methods[];
extern DynamicTest *PUREJUMP1D_PAD_tests[];

// The number of failed checks, each with its message (see
// pad_date_extreme_chkmix).
int PUREJUMP1D_PAD_ChkMix(Option *opt, Model *mod);

// Delta estimators of the Asian Monte Carlo.
enum PureJumpDeltaMethod { PJ_FINITE_DIFFERENCE = 1, PJ_MALLIAVIN_PRIVAULT = 2 };

// The method records, in menu order.
extern PricingMethod PUREJUMP1D_PAD_MC_FixedAsian_Privault;

#endif
