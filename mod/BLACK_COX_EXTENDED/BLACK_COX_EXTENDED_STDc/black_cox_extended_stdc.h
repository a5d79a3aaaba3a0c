// The pricing BLACK_COX_EXTENDED_STDc: credit default swaps under the
// extended first-passage model with zone intensities.
#ifndef QUORVEL_MOD_BLACK_COX_EXTENDED_BLACK_COX_EXTENDED_STDC_BLACK_COX_EXTENDED_STDC_H
#define QUORVEL_MOD_BLACK_COX_EXTENDED_BLACK_COX_EXTENDED_STDC_BLACK_COX_EXTENDED_STDC_H

#include <vector>

#include "common/catalogue.h"
#include "kova/kova_complex.h"
#include "kova/kova_vector.h"
#include "mod/BLACK_COX_EXTENDED/black_cox_extended.h"

extern Pricing BLACK_COX_EXTENDED_STDc_pricing;
extern PricingMethod *BLACK_COX_EXTENDED_STDc_methods[];
extern DynamicTest *BLACK_COX_EXTENDED_STDc_tests[];
// Every option of the family fits the model: 0.
int BLACK_COX_EXTENDED_STDc_ChkMix(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod BLACK_COX_EXTENDED_STDc_AP_Alfonsi_Davure;
int CALC_BLACK_COX_EXTENDED_STDc_AP_Alfonsi_Davure(void *Opt, void *Mod, PricingMethod *met);
int CHK_OPT_BLACK_COX_EXTENDED_STDc_AP_Alfonsi_Davure(Option *opt, Model *mod);

// Keys of the method's "Inversion method".
enum BlackCoxInversion { BLACK_COX_EULER = 1, BLACK_COX_FFT = 2 };

// The default-time law in units of the volatility: the log firm value
// relative to the moving levels is a Brownian motion with drift theta
// started at 0, the levels sit at x(0) > x(1) > ..., zone i lies between
// x(i) and x(i - 1) and has the default intensity intensities[i].
struct BlackCoxTransformParams {
  int n;                        // number of zones
  const KovaVect *intensities;  // n entries
  double theta, theta2;         // (r - b - sigma^2/2) / sigma and its square
  std::vector<double> x;        // n - 1 levels ln(L(i)/S0) / sigma
};

// The Laplace transform, integral over t >= 0 of e^{-pt} F(t) dt, of the
// distribution function F of the default time; params is a
// BlackCoxTransformParams.
dcomplex laplace_ext_parasian_cdf(dcomplex p, void *params);

#endif
