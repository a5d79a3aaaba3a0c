// The pricing SCHWARTZ_STDi: payer swaptions on a commodity swap under the
// two-factor commodity model SCHWARTZ.
#ifndef QUORVEL_MOD_SCHWARTZ_SCHWARTZ_STDI_SCHWARTZ_STDI_H
#define QUORVEL_MOD_SCHWARTZ_SCHWARTZ_STDI_SCHWARTZ_STDI_H

#include "common/catalogue.h"
#include "mod/SCHWARTZ/schwartz.h"

extern Pricing SCHWARTZ_STDi_pricing;
extern PricingMethod *SCHWARTZ_STDi_methods[];
extern DynamicTest *SCHWARTZ_STDi_tests[];

// For a "PayerSwaption" whose option maturity is not before its contract
// maturity: 1 after a message; 0 otherwise and for every other option.
int SCHWARTZ_STDi_ChkMix(Option *opt, Model *mod);

// The lognormal approximation of the payer swaption:
//   Price = N B (Phi(h) - K Phi(h - v)),  h = v/2 - ln(K)/v,
// B the sum of e^(-d T_i) over the payment dates T_i = T0 - t + i tau,
// i = 1..n, n = trunc((Tn - T0)/tau), and v^2 the variance of the log of the
// swap's value accumulated over one reset period, with the weights
// D_i / A, D_i = e^(-r T_i), A = sum of D_i. Fills *price and returns 0;
// COMPUTATION_FAILED after a message when there is no payment date (Tn - T0
// shorter than tau) or the reversion speed is 0. Dates over the memory budget
// throw QuorvelOverBudget: call it under quorvel_guard.
struct SchwartzSwaptionInputs {
  double t, T0, Tn, tau, nominal, strike;  // dates and contract
  double r, d;                             // continuous rates
  double sigma_delta, sigma_s, alpha, rho;
};
int schwartz_payer_swaption(const SchwartzSwaptionInputs &in, double *price, double *stddev);

// The method records, in menu order.
extern PricingMethod SCHWARTZ_STDi_AP_SCHWARTZ;

#endif
