// The pricing TWOHYPERGEOMETRIC1D_STD: European calls and puts by the
// second-order expansion in eps around the deterministic volatility path.
#ifndef QUORVEL_MOD_TWOHYPERGEOMETRIC1D_TWOHYPERGEOMETRIC1D_STD_TWOHYPERGEOMETRIC1D_STD_H
#define QUORVEL_MOD_TWOHYPERGEOMETRIC1D_TWOHYPERGEOMETRIC1D_STD_TWOHYPERGEOMETRIC1D_STD_H

#include "common/catalogue.h"
#include "mod/TWOHYPERGEOMETRIC1D/twohypergeometric1d.h"

extern Pricing TWOHYPERGEOMETRIC1D_STD_pricing;
extern PricingMethod *TWOHYPERGEOMETRIC1D_STD_methods[];
extern DynamicTest *TWOHYPERGEOMETRIC1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int TWOHYPERGEOMETRIC1D_STD_ChkMix(Option *opt, Model *mod);

struct TwoHyperGeometricInputs {
  double S0, K, tau, y0, a, c, eps, eta, rho;
  bool put;
};

struct TwoHyperGeometricResults {
  double price, implied_vol, delta;
};

// The expansion to second order in eps around the deterministic volatility
// path: price, implied volatility and delta (the delta is the derivative in
// S0 of the price expansion). At eps = 0 it is Black-Scholes at the
// deterministic integrated variance. Inputs for which the expansion is not
// defined (tau, S0 or K not positive, c = 0, a deterministic integrated
// variance that is not positive and finite) are refused with a message
// (code 1).
int two_hypergeometric_expansion(const TwoHyperGeometricInputs &in, TwoHyperGeometricResults *out);

// Reads the model's and the option's parameter arrays.
TwoHyperGeometricInputs two_hypergeometric_inputs(void *Opt, void *Mod);

// The method records, in menu order.
extern PricingMethod TWOHYPERGEOMETRIC1D_STD_AP_CALLPRIVAULTSHE;
extern PricingMethod TWOHYPERGEOMETRIC1D_STD_AP_PUTPRIVAULTSHE;

#endif
