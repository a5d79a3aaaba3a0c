// The pricing FPS1D_STD: European options under the FPS1D model by Monte
// Carlo with Richardson extrapolation in the time step.
#ifndef QUORVEL_MOD_FPS1D_FPS1D_STD_FPS1D_STD_H
#define QUORVEL_MOD_FPS1D_FPS1D_STD_FPS1D_STD_H

#include "common/catalogue.h"

extern Pricing FPS1D_STD_pricing;
extern PricingMethod *FPS1D_STD_methods[];
int FPS1D_STD_ChkMix(Option *opt, Model *mod);

// The model's parameters of one estimate (r and q continuous, T the time to
// maturity).
struct Fps1dParams {
  double S0, r, q, T, Y0, alpha, nu, rho, sigma_F;
};

// One extrapolated estimate with n coarse and 2n fine steps over N paths:
// price, delta (spot bump 1e-4 S0) and twice their standard errors.
struct Fps1dEstimate {
  double price = 0, delta = 0, err_price = 0, err_delta = 0;
};
Fps1dEstimate prix_es_delta(int generator, NumFunc_1 *payoff, int n, long N, const Fps1dParams &p);

// The step-doubling run of the method: n = 1, 2, then 4, 8 up to 16 while
// |(4/3)(P_prev - P_last)| > tol; the last estimate and its n.
Fps1dEstimate fps1d_refined(int generator, NumFunc_1 *payoff, long N, const Fps1dParams &p,
                            double tol, int *last_n);

extern PricingMethod FPS1D_STD_MC_FPS;

#endif
