// The pricing HES1D_MULTIFACTOR_STD: European calls and puts under the
// multifactor Heston model.
#ifndef QUORVEL_MOD_HES1D_MULTIFACTOR_HES1D_MULTIFACTOR_STD_HES1D_MULTIFACTOR_STD_H
#define QUORVEL_MOD_HES1D_MULTIFACTOR_HES1D_MULTIFACTOR_STD_HES1D_MULTIFACTOR_STD_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "kova/kova_matrix.h"
#include "mod/HES1D_MULTIFACTOR/hes1d_multifactor.h"
#include "opt/STD/STD.h"

extern Pricing HES1D_MULTIFACTOR_STD_pricing;
extern PricingMethod *HES1D_MULTIFACTOR_STD_methods[];
extern DynamicTest *HES1D_MULTIFACTOR_STD_tests[];
int HES1D_MULTIFACTOR_STD_ChkMix(Option *opt, Model *mod);

// The model's matrices and scalars as the pricing reads them.
struct Hes1dMultifactorInputs {
  double S0, r;
  const KovaMat *sigma0, *R, *Q, *M;
  double beta;
};

// European call (payoff Compute Call) or put (by parity, without dividends)
// of strike K and maturity T by the Carr-Madan transform of the exact
// characteristic function: 4096 Simpson-weighted samples of step
// 100 * 2 pi / 4096 with damping 1.1, on a log-strike grid of step 0.01
// placed so that ln K is one of its points. Returns 0; UNTREATED_CASE with a
// message when the matrices are not all d x d, K is not positive and finite,
// or a matrix inverse or logarithm fails.
int ApFftWishart(const Hes1dMultifactorInputs &in, double K, double T, bool call, double *price);

extern PricingMethod HES1D_MULTIFACTOR_STD_AP_FFT_Wishart;

#endif
