// The pricing WISHART2D_VOL: the correlation swap under the Wishart model.
#ifndef QUORVEL_MOD_WISHART2D_WISHART2D_VOL_WISHART2D_VOL_H
#define QUORVEL_MOD_WISHART2D_WISHART2D_VOL_WISHART2D_VOL_H

#include "common/catalogue.h"
#include "mod/WISHART2D/wishart2d.h"
#include "opt/VOL/VOL.h"

extern Pricing WISHART2D_VOL_pricing;
extern PricingMethod *WISHART2D_VOL_methods[];
extern DynamicTest *WISHART2D_VOL_tests[];

// Refuses a current date at or after the option's maturity.
int WISHART2D_VOL_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod WISHART2D_VOL_MC_WISHARTVOL;

#endif
