// The pricing MER1D_PAD: European Asian and lookback options under the
// Merton model.
#ifndef QUORVEL_MOD_MER1D_MER1D_PAD_MER1D_PAD_H
#define QUORVEL_MOD_MER1D_MER1D_PAD_MER1D_PAD_H

#include "common/catalogue.h"
#include "common/record_builder.h"
#include "mod/MER1D/mer1d.h"
#include "mod/jump_path_methods/pad_option.h"
#include "opt/PAD/PAD.h"

extern Pricing MER1D_PAD_pricing;
extern PricingMethod *MER1D_PAD_methods[];
extern DynamicTest *MER1D_PAD_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a running minimum above the spot; a spot above the
// running maximum.
int MER1D_PAD_ChkMix(Option *opt, Model *mod);

// The lookback Monte Carlo of the Merton model, fixed or floating strike:
// normal log-jumps of mean m and variance v.
int mer1d_pad_lookback_mc(void *Opt, void *Mod, PricingMethod *met, bool fixed);

// The method records, in menu order.
extern PricingMethod MER1D_PAD_AP_Asian_FMMMER;
extern PricingMethod MER1D_PAD_AP_FixedAsian_FusaiMeucciMER;
extern PricingMethod MER1D_PAD_MC_Merton_FixedLookback;
extern PricingMethod MER1D_PAD_MC_Merton_FloatingLookback;

#endif
