// The pricing HHW4D_STDx: the FX call under the four-factor Heston-Hull-White
// model.
#ifndef QUORVEL_MOD_HHW4D_HHW4D_STDX_HHW4D_STDX_H
#define QUORVEL_MOD_HHW4D_HHW4D_STDX_HHW4D_STDX_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/HHW4D/hhw4d.h"
#include "opt/STDx/STDx.h"

extern Pricing HHW4D_STDx_pricing;
extern PricingMethod *HHW4D_STDx_methods[];
extern DynamicTest *HHW4D_STDx_tests[];
// Refuses a current date at or after the option's maturity.
int HHW4D_STDx_ChkMix(Option *opt, Model *mod);

// The FX call of moneyness delta (strike F0 exp(0.1 delta sqrt(T)), F0 the
// forward rate of exchange) at T years, by 512 terms of the Fourier-cosine
// expansion of the approximate characteristic function, from the model's
// parameters (positions of Hhw4dParam). Returns 0; UNTREATED_CASE when a
// vector is short or kappa, gamma or a rate's mean reversion is 0;
// COMPUTATION_FAILED on a non-finite price.
int hhw4d_fx_call(const VAR *model, double delta, double T, double *price);

// The method records, in menu order.
extern PricingMethod HHW4D_STDx_AP_HHW4D;

// The compute function of "AP_HHW4D": writes "Price" (and returns 0) or
// returns an error index.
int CALC_HHW4D_STDx_AP_HHW4D(void *Opt, void *Mod, PricingMethod *met);

#endif
