// The pricing BNS_STD: European calls and puts under the BNS model by the
// Carr-Madan and Attari pricers of the Fourier kit and by an
// importance-sampled Monte Carlo of the Monte Carlo framework.
#ifndef QUORVEL_MOD_BNS_BNS_STD_BNS_STD_H
#define QUORVEL_MOD_BNS_BNS_STD_BNS_STD_H

#include <cstring>

#include "common/catalogue.h"

extern Pricing BNS_STD_pricing;
extern PricingMethod *BNS_STD_methods[];
int BNS_STD_ChkMix(Option *opt, Model *mod);

// Refuses, with a message and COMPUTATION_FAILED, parameters for which the
// model has no finite transform: a negative "Current Variance", a "Lambda"
// that is not positive, a negative "Alpha", or a "Beta" not above "Rho"
// (the leverage jumps then have no exponential moment).
int bns_std_guard(const VAR *mod);

enum BnsFourierPricer { BNS_CARR, BNS_ATTARI };

// The compute body of the two Fourier methods.
int bns_std_fourier(void *Opt, void *Mod, PricingMethod *met, BnsFourierPricer pricer);

extern PricingMethod BNS_STD_CF_CarrBNS;
extern PricingMethod BNS_STD_CF_AttariBNS;
extern PricingMethod BNS_STD_MC_Davure_IS;

#endif
