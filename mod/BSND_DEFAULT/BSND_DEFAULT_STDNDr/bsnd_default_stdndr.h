// The pricing BSND_DEFAULT_STDNDr: counterparty-risk adjustments of the
// N-asset basket options under the N-dimensional Black-Scholes model with
// a default intensity and a recovery rate.
#ifndef QUORVEL_MOD_BSND_DEFAULT_BSND_DEFAULT_STDNDR_BSND_DEFAULT_STDNDR_H
#define QUORVEL_MOD_BSND_DEFAULT_BSND_DEFAULT_STDNDR_BSND_DEFAULT_STDNDR_H

#include "common/catalogue.h"
#include "mod/BSND_DEFAULT/bsnd_default.h"
#include "opt/STDNDr/STDNDr.h"

extern Pricing BSND_DEFAULT_STDNDr_pricing;
extern PricingMethod *BSND_DEFAULT_STDNDr_methods[];
extern DynamicTest *BSND_DEFAULT_STDNDr_tests[];
int BSND_DEFAULT_STDNDr_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA;

#endif
