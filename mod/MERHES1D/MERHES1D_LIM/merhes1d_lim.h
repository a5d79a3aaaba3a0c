// The pricing MERHES1D_LIM: knock-out barrier options under the Bates
// model, and what its methods share.
#ifndef QUORVEL_MOD_MERHES1D_MERHES1D_LIM_MERHES1D_LIM_H
#define QUORVEL_MOD_MERHES1D_MERHES1D_LIM_MERHES1D_LIM_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_mc.h"
#include "mod/MERHES1D/merhes1d.h"
#include "opt/LIM/LIM.h"

extern Pricing MERHES1D_LIM_pricing;
extern PricingMethod *MERHES1D_LIM_methods[];
extern DynamicTest *MERHES1D_LIM_tests[];

// 1 after a message when the current date is not before maturity, else 0
// (the barrier is not compared with the spot).
int MERHES1D_LIM_ChkMix(Option *opt, Model *mod);

// What the methods read: the model's inputs, the time to maturity, the
// payoff, the limit L and the rebate R evaluated at the current date, and
// the option's flags.
struct Merhes1dLimInputs {
  Merhes1dModelInputs m;
  double T, L, R;
  NumFunc_1 *payoff;
  int in, parisian, up, american;
};

inline Merhes1dLimInputs merhes1d_lim_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Merhes1dLimInputs in;
  in.m = merhes1d_model_inputs(Mod);
  in.T = kLimMaturity(opt) - in.m.t0;
  in.payoff = kLimPayoff(opt);
  NumFunc_1 *limit = kLimLimit(opt);
  NumFunc_1 *rebate = kLimRebate(opt);
  in.L = limit->Compute(limit->Par, in.m.t0);
  in.R = rebate->Compute(rebate->Par, in.m.t0);
  in.in = kLimIn(opt);
  in.parisian = kLimParisian(opt);
  in.up = kLimUp(opt);
  in.american = kLimExercise(opt);
  return in;
}

// Knock-out engine: each path carries itself and a copy whose log-spot is
// shifted by delta_rel at every grid time (same draws). After each step the
// living copies are tested against the barrier (down: log S < log L, up:
// log S > log L; the start is not tested); a copy knocked out at step j is
// worth R e^(-r t_j), one alive at maturity payoff(S_T) e^(-rT) (shifted:
// payoff(S_T e^delta_rel) e^(-rT)). A path stops once both copies are out.
// Price = mean value, delta = mean (shifted - value)/(S0 delta_rel), with
// errors and confidence bounds. Initialises the generator; returns its
// non-zero status unchanged (nothing written), else 0.
// The option (up or down, payoff, limit L, rebate R, maturity T) and the
// model come from in, the simulation's sizes and confidence from s.
int MCAlfonsi_BatesOut(const Merhes1dLimInputs &in, const Merhes1dMcSettings &s, double delta_rel,
                       Hes1dMcOut *out);

// The method records, in menu order.
extern PricingMethod MERHES1D_LIM_MC_Alfonsi_Bates_Out;

#endif
