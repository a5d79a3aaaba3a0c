// The pricing BS1D_DOUBLIM: double-barrier options under the
// one-dimensional Black-Scholes model, and what its methods share.
#ifndef QUORVEL_MOD_BS1D_BS1D_DOUBLIM_BS1D_DOUBLIM_H
#define QUORVEL_MOD_BS1D_BS1D_DOUBLIM_BS1D_DOUBLIM_H

#include "common/catalogue.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_complex.h"
#include "mod/BS1D/bs1d.h"
#include "opt/DOUBLIM/DOUBLIM.h"

extern Pricing BS1D_DOUBLIM_pricing;
extern PricingMethod *BS1D_DOUBLIM_methods[];
extern DynamicTest *BS1D_DOUBLIM_tests[];

// Number of failed consistency tests (0 to 3): current date not before
// maturity, lower limit above the spot, spot above the upper limit (the
// limit tests not for Parisian options).
int BS1D_DOUBLIM_ChkMix(Option *opt, Model *mod);

// What the methods of the family read: the model's inputs, the time to
// maturity and the option's records and flags.
struct Bs1dDoublimInputs {
  double S, sigma, r, q, t, T;
  NumFunc_1 *payoff, *rebate, *lower, *upper;
  int in, parisian, two_step, rebate_flag, american;

  double K() const { return kDoublimPayoffStrike(payoff->Par); }
};

inline Bs1dDoublimInputs bs1d_doublim_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bs1dModelInputs m = bs1d_model_inputs(Mod);
  Bs1dDoublimInputs in;
  in.S = m.S;
  in.sigma = m.sigma;
  in.r = m.r;
  in.q = m.q;
  in.t = m.t0;
  in.T = kDoublimMaturity(opt) - m.t0;
  in.payoff = kDoublimPayoff(opt);
  in.rebate = kDoublimRebate(opt);
  in.lower = kDoublimLowerLimit(opt);
  in.upper = kDoublimUpperLimit(opt);
  in.in = kDoublimIn(opt);
  in.parisian = kDoublimParisian(opt);
  in.two_step = kDoublimTwoStep(opt);
  in.rebate_flag = kDoublimRebateFlag(opt);
  in.american = kDoublimExercise(opt);
  return in;
}

// Kunitomo-Ikeda series (eleven terms) for the European double knock-out
// call and put of the inputs' payoff with their flat limits read at time 0
// and no rebate (the rebate is not read), at the spot S, the time to
// maturity T, the continuous rates r and q and the volatility sigma (the
// current date t and the flags are not read). The delta output is set to 0.
int BS1D_DOUBLIM_CallOut_KunitomoIkeda_91_lib(const Bs1dDoublimInputs &in, double *price,
                                              double *delta);
int BS1D_DOUBLIM_PutOut_KunitomoIkeda_91_lib(const Bs1dDoublimInputs &in, double *price,
                                             double *delta);

// European vanilla value of a double-barrier option's payoff: the
// Black-Scholes call or put at the payoff's strike, 0 for other payoffs.
double BS1D_DOUBLIM_Boundary_lib(NumFunc_1 *payoff, double s, double t, double r, double divid,
                                 double sigma);

// Laplace transform (in the scaled time sigma^2 t) of the knocked-out part
// of a double knock-out call, x = ln(S/L), y = ln(U/S), k = K/S.
dcomplex fnRf_3(dcomplex lambda, double x, double y, double k, double nu);

// Further test of the Kunitomo-Ikeda closed forms, besides the option's
// name (a European double barrier): 0 for a non-Parisian option without
// rebate.
int bs1d_doublim_closed_form_flags(Option *opt, Model *mod);

// The method records, in menu order.
extern PricingMethod BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda;
extern PricingMethod BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda;
extern PricingMethod BS1D_DOUBLIM_CF_CallIn_KunitomoIkeda;
extern PricingMethod BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda;
extern PricingMethod BS1D_DOUBLIM_AP_Out_Laplace;
extern PricingMethod BS1D_DOUBLIM_FD_Psor_Out;
extern PricingMethod BS1D_DOUBLIM_FD_Psor_In;
extern PricingMethod BS1D_DOUBLIM_FD_Cryer_Out;
extern PricingMethod BS1D_DOUBLIM_FD_Cryer_In;
extern PricingMethod BS1D_DOUBLIM_FD_Gauss_In;
extern PricingMethod BS1D_DOUBLIM_FD_Gauss_Out;
extern PricingMethod BS1D_DOUBLIM_FD_Fem_Out;
extern PricingMethod BS1D_DOUBLIM_TR_Ritchken_In;
extern PricingMethod BS1D_DOUBLIM_TR_Ritchken_Out;
extern PricingMethod BS1D_DOUBLIM_MC_OutBaldi;
extern PricingMethod BS1D_DOUBLIM_MC_InBaldi;
extern PricingMethod BS1D_DOUBLIM_MC_ParisianOut;
extern PricingMethod BS1D_DOUBLIM_MC_ParisianIn;
extern PricingMethod BS1D_DOUBLIM_AP_LaplaceDoubleParisian;
extern PricingMethod BS1D_DOUBLIM_TR_AGZ;

#endif
