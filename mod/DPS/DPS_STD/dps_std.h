// The pricing DPS_STD: European calls and puts under the DPS model by the
// pricers of the Fourier kit.
#ifndef QUORVEL_MOD_DPS_DPS_STD_DPS_STD_H
#define QUORVEL_MOD_DPS_DPS_STD_DPS_STD_H

#include <cstring>

#include "common/catalogue.h"

extern Pricing DPS_STD_pricing;
extern PricingMethod *DPS_STD_methods[];
int DPS_STD_ChkMix(Option *opt, Model *mod);

enum DpsFourierPricer { DPS_CARR, DPS_ATTARI };

// Prices the option by the chosen pricer and writes "Price" and "Delta".
// Returns 0 or an error index.
int dps_std_fourier(void *Opt, void *Mod, PricingMethod *met, DpsFourierPricer pricer);

extern PricingMethod DPS_STD_CF_CarrDPS;
extern PricingMethod DPS_STD_CF_AttariDPS;

#endif
