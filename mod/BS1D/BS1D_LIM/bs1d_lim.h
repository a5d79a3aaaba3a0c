// The pricing BS1D_LIM: continuously monitored single-barrier options under
// the one-dimensional Black-Scholes model, and what its methods share.
#ifndef QUORVEL_MOD_BS1D_BS1D_LIM_BS1D_LIM_H
#define QUORVEL_MOD_BS1D_BS1D_LIM_BS1D_LIM_H

#include "common/catalogue.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/BS1D/bs1d.h"
#include "opt/LIM/LIM.h"

extern Pricing BS1D_LIM_pricing;
extern PricingMethod *BS1D_LIM_methods[];
extern DynamicTest *BS1D_LIM_tests[];

// Number of failed consistency tests (0: the option and the model may be
// priced together): current date not before maturity, a down limit above the
// spot, an up limit below the spot (the last two not for Parisian options).
int BS1D_LIM_ChkMix(Option *opt, Model *mod);

// What the methods of the family read: the model's inputs, the time to
// maturity, the strike of the payoff, the limit and the rebate evaluated at
// the current date, and the option's flags.
struct Bs1dLimInputs {
  double S, sigma, r, q, t, T, tau;
  double K, L, R;
  NumFunc_1 *payoff;
  int in, parisian, up, american;
};

inline Bs1dLimInputs bs1d_lim_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bs1dModelInputs m = bs1d_model_inputs(Mod);
  Bs1dLimInputs in;
  in.S = m.S;
  in.sigma = m.sigma;
  in.r = m.r;
  in.q = m.q;
  in.t = m.t0;
  in.T = kLimMaturity(opt);
  in.tau = in.T - in.t;
  in.payoff = kLimPayoff(opt);
  in.K = kLimPayoffStrike(in.payoff->Par);
  NumFunc_1 *limit = kLimLimit(opt);
  NumFunc_1 *rebate = kLimRebate(opt);
  in.L = limit->Compute(limit->Par, in.t);
  in.R = rebate->Compute(rebate->Par, in.t);
  in.in = kLimIn(opt);
  in.parisian = kLimParisian(opt);
  in.up = kLimUp(opt);
  in.american = kLimExercise(opt);
  return in;
}

// The eight European single-barrier options of the closed forms.
enum Bs1dLimBarrierKind {
  BS1D_LIM_CALL_DOWN_IN,
  BS1D_LIM_CALL_DOWN_OUT,
  BS1D_LIM_CALL_UP_IN,
  BS1D_LIM_CALL_UP_OUT,
  BS1D_LIM_PUT_DOWN_IN,
  BS1D_LIM_PUT_DOWN_OUT,
  BS1D_LIM_PUT_UP_IN,
  BS1D_LIM_PUT_UP_OUT,
};

// Reiner-Rubinstein price and exact spot delta of a European single-barrier
// option with a flat limit L and a rebate R (paid at maturity by a knock-in
// never activated, at the hit by a knock-out). Expects tau > 0, sigma > 0 and
// positive S, K, L; the spot is not compared with the limit.
void bs1d_lim_reiner_rubinstein(Bs1dLimBarrierKind kind, double S, double K, double L, double R,
                                double tau, double r, double q, double sigma, double *price,
                                double *delta);

// Further test of the closed forms and of the name-checked methods, besides
// the option's name: 0 when the option is not Parisian.
int bs1d_lim_not_parisian(Option *opt, Model *mod);
// The declaration of those methods: exactly the option named accepted, not
// Parisian.
constexpr QuorvelAccepts bs1d_lim_accepts_named(const char *accepted) {
  return quorvel_accepts_also(quorvel_accepts({accepted}), bs1d_lim_not_parisian);
}

// Option check of the flag-checked methods: accepts a non-Parisian option
// with the given In and Up flags (European or American).
int bs1d_lim_check_flags(const Option *opt, int in, int up);

// Option check of the American-only methods: accepts exactly the American
// call and put of the given barrier kind (not Parisian).
int bs1d_lim_check_american(const Option *opt, bool up, bool in);

// The method records, in menu order.
extern PricingMethod BS1D_LIM_CF_CallDownIn;
extern PricingMethod BS1D_LIM_CF_CallDownOut;
extern PricingMethod BS1D_LIM_CF_CallUpIn;
extern PricingMethod BS1D_LIM_CF_CallUpOut;
extern PricingMethod BS1D_LIM_CF_PutDownIn;
extern PricingMethod BS1D_LIM_CF_PutDownOut;
extern PricingMethod BS1D_LIM_CF_PutUpIn;
extern PricingMethod BS1D_LIM_CF_PutUpOut;
extern PricingMethod BS1D_LIM_FD_Psor_DownOut;
extern PricingMethod BS1D_LIM_FD_Psor_UpOut;
extern PricingMethod BS1D_LIM_FD_Psor_DownIn;
extern PricingMethod BS1D_LIM_FD_Psor_UpIn;
extern PricingMethod BS1D_LIM_FD_Cryer_DownOut;
extern PricingMethod BS1D_LIM_FD_Cryer_DownIn;
extern PricingMethod BS1D_LIM_FD_Cryer_UpOut;
extern PricingMethod BS1D_LIM_FD_Cryer_UpIn;
extern PricingMethod BS1D_LIM_FD_Gauss_DownIn;
extern PricingMethod BS1D_LIM_FD_Gauss_DownOut;
extern PricingMethod BS1D_LIM_FD_Gauss_UpIn;
extern PricingMethod BS1D_LIM_FD_Gauss_UpOut;
extern PricingMethod BS1D_LIM_FD_Fem_Out;
extern PricingMethod BS1D_LIM_TR_Ritchken_UpOut;
extern PricingMethod BS1D_LIM_TR_Ritchken_UpIn;
extern PricingMethod BS1D_LIM_TR_Ritchken_DownOut;
extern PricingMethod BS1D_LIM_TR_Ritchken_DownIn;
extern PricingMethod BS1D_LIM_TR_DermanKani;
extern PricingMethod BS1D_LIM_TR_RogersStapleton_DownOut;
extern PricingMethod BS1D_LIM_TR_RogersStapleton_UpOut;
extern PricingMethod BS1D_LIM_MC_OutBaldi;
extern PricingMethod BS1D_LIM_MC_InBaldi;
extern PricingMethod BS1D_LIM_MC_ParisianOut;
extern PricingMethod BS1D_LIM_MC_ParisianIn;
extern PricingMethod BS1D_LIM_AP_LaplaceParisian;

#endif
