// The pricing HESVASICEK1D_STD: European calls and puts under the Heston
// model with a Vasicek short rate.
#ifndef QUORVEL_MOD_HESVASICEK1D_HESVASICEK1D_STD_HESVASICEK1D_STD_H
#define QUORVEL_MOD_HESVASICEK1D_HESVASICEK1D_STD_HESVASICEK1D_STD_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/HESVASICEK1D/hesvasicek1d.h"
#include "opt/STD/STD.h"

extern Pricing HESVASICEK1D_STD_pricing;
extern PricingMethod *HESVASICEK1D_STD_methods[];
extern DynamicTest *HESVASICEK1D_STD_tests[];
// Refuses a current date at or after the option's maturity.
int HESVASICEK1D_STD_ChkMix(Option *opt, Model *mod);

// The model's values over the maturity T: spot, dividend yield, the rate
// (current r0, speed a, mean b, volatility sigma_r), the variance (current
// V0, speed kappa, mean theta, volatility gamma) and the spot's correlations
// with the rate and the variance.
struct HesVasInputs {
  double S0 = 0, T = 0, q = 0, r0 = 0, a = 0, b = 0, sigma_r = 0;
  double V0 = 0, kappa = 0, theta = 0, gamma = 0, rho_Sr = 0, rho_SV = 0;
};

// European call (is_call non-zero) or put with the payoff's strike, by N
// terms of the Fourier-cosine expansion of the discounted characteristic
// function of ln(S_T/K). The function is closed-form but approximate where
// the spot-rate correlation meets the square root of the variance: there
// E[sqrt(V_s)] is replaced by beta1 + beta2 exp(-beta3 s). The rate-variance
// correlation is taken as 0. Returns 0; UNTREATED_CASE when kappa or gamma
// is 0, or a is 0 with sigma_r non-zero, or N < 2; COMPUTATION_FAILED when
// the price is not a finite number (as when theta < gamma^2/(8 kappa) makes
// the square-root proxy undefined while rho_Sr sigma_r is non-zero).
int AP_FourierCosine_HesVas(int is_call, NumFunc_1 *payoff, const HesVasInputs &p, int N,
                            double *price);

// The method records, in menu order.
extern PricingMethod HESVASICEK1D_STD_AP_FOURIERCOSINE_HESVAS;

// The compute function of "AP_FOURIERCOSINE_HESVAS": writes "Price" (and
// returns 0) or returns an error index.
int CALC_HESVASICEK1D_STD_AP_FOURIERCOSINE_HESVAS(void *Opt, void *Mod, PricingMethod *met);

#endif
