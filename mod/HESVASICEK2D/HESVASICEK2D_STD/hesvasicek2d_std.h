// The pricing HESVASICEK2D_STD: European calls under the Heston model with
// a Vasicek interest rate and a Vasicek dividend rate.
#ifndef QUORVEL_MOD_HESVASICEK2D_HESVASICEK2D_STD_HESVASICEK2D_STD_H
#define QUORVEL_MOD_HESVASICEK2D_HESVASICEK2D_STD_HESVASICEK2D_STD_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_vector.h"
#include "mod/HESVASICEK2D/hesvasicek2d.h"
#include "opt/STD/STD.h"

extern Pricing HESVASICEK2D_STD_pricing;
extern PricingMethod *HESVASICEK2D_STD_methods[];
extern DynamicTest *HESVASICEK2D_STD_tests[];
// Refuses a current date at or after the option's maturity.
int HESVASICEK2D_STD_ChkMix(Option *opt, Model *mod);

// European call with the payoff's strike (the payoff's kind is not looked
// at) by N terms of the Fourier-cosine expansion of the approximate
// characteristic function of the Heston model with two Gaussian rates, the
// interest rate as the domestic and the dividend rate as the foreign one,
// both fitted to flat curves at their current levels r0 and q0 (their
// long-run levels enter no price). The vectors are those of the model:
// (V0, r0, q0), (kappa, kappa_r, kappa_q), (theta, theta_r, theta_q),
// (gamma, eta_r, eta_q) and the six correlations. Returns 0; UNTREATED_CASE
// when a vector is short, a speed or gamma is 0, or N < 2;
// COMPUTATION_FAILED on a non-finite price.
struct Hesvas2dVectors {
  const KovaVect *initial, *speeds, *levels, *sigmas, *correlations;
};
int AP_FourierCosin_HesVas2d(NumFunc_1 *payoff, const Hesvas2dVectors &vectors, double S0, double T,
                             int N, double *price);

// The method records, in menu order.
extern PricingMethod HESVASICEK2D_STD_AP_FOURIERCOSINE_HESVAS2D;

// The compute function of "AP_FOURIERCOSINE_HESVAS2D": writes "Price" (and
// returns 0) or returns an error index.
int CALC_HESVASICEK2D_STD_AP_FOURIERCOSINE_HESVAS2D(void *Opt, void *Mod, PricingMethod *met);

#endif
