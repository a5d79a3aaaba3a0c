// The pricing BS2D_STD2Dg: European spread options under the two-asset
// Black-Scholes model.
#ifndef QUORVEL_MOD_BS2D_BS2D_STD2DG_BS2D_STD2DG_H
#define QUORVEL_MOD_BS2D_BS2D_STD2DG_BS2D_STD2DG_H

#include "common/method_accepts.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "opt/STD2Dg/STD2Dg.h"

extern Pricing BS2D_STD2Dg_pricing;
extern PricingMethod *BS2D_STD2Dg_methods[];
extern DynamicTest *BS2D_STD2Dg_tests[];
int BS2D_STD2Dg_ChkMix(Option *opt, Model *mod);

// Whether the option is the put spread max(X - S1 + S2, 0) rather than the
// call spread max(S1 - S2 - X, 0).
bool bs2d_is_put_spread(const Bs2dInputs &in);

// Both spread options are accepted by every method.
inline constexpr QuorvelAccepts bs2d_spread_options =
    quorvel_accepts({"CallSpread2dEuro", "PutSpread2dEuro"});

// Spread kernels: price and deltas in S1, S2 of max(S1 - S2 - K, 0).
using Bs2dSpreadKernel = int (*)(const Bs2dPairInputs &in, double *price, double *delta1,
                                 double *delta2);
//  - lower bound of Carmona and Durrleman;
int Spread_CarmonaAn(const Bs2dPairInputs &in, double *price, double *delta1, double *delta2);
//  - approximation of Bjerksund and Stensland;
int Spread_BjerksundAn(const Bs2dPairInputs &in, double *price, double *delta1, double *delta2);
//  - two-dimensional Fourier sum of Hurd and Zhou.
int Spread_HurdZhou_bsAn(const Bs2dPairInputs &in, double *price, double *delta1, double *delta2);

// Runs a kernel on the option and model and writes the method's results:
// the call spread of strike X directly, the put spread of strike X as the
// call spread of the swapped assets with strike -X.
int bs2d_spread_compute(void *Opt, void *Mod, PricingMethod *met, Bs2dSpreadKernel kernel);

// The method records, in menu order.
extern PricingMethod BS2D_STD2Dg_AP_Spread_Carmona;
extern PricingMethod BS2D_STD2Dg_AP_Spread_Bjerksund;
extern PricingMethod BS2D_STD2Dg_AP_Spread_HurdZhou_bs;

#endif
