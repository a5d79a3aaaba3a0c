// The pricing BS1D_LIMDISC: the down-and-out call whose barrier is
// monitored on a grid of dates, under the one-dimensional Black-Scholes
// model, and what its methods share.
#ifndef QUORVEL_MOD_BS1D_BS1D_LIMDISC_BS1D_LIMDISC_H
#define QUORVEL_MOD_BS1D_BS1D_LIMDISC_BS1D_LIMDISC_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_complex.h"
#include "mod/BS1D/bs1d.h"
#include "opt/LIMDISC/LIMDISC.h"

extern Pricing BS1D_LIMDISC_pricing;
extern PricingMethod *BS1D_LIMDISC_methods[];
extern DynamicTest *BS1D_LIMDISC_tests[];

// Number of failed checks: current date not before maturity, current date
// after the first monitoring date, first monitoring date after maturity.
int BS1D_LIMDISC_ChkMix(Option *opt, Model *mod);

// What the methods of the family read: the model's inputs, the maturity
// (a date), the barrier at the current date, the monitoring grid (first
// date and number of intervals), the strike and the rebate at the current
// date (paid at the monitoring date on which the barrier is found
// breached).
struct Bs1dLimdiscInputs {
  double S, sigma, r, q, t, maturity;
  double H, K, starting_date, rebate;
  int intervals;
  int american;
};

inline Bs1dLimdiscInputs bs1d_limdisc_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Bs1dModelInputs m = bs1d_model_inputs(Mod);
  Bs1dLimdiscInputs in;
  in.S = m.S;
  in.sigma = m.sigma;
  in.r = m.r;
  in.q = m.q;
  in.t = m.t0;
  in.maturity = kLimdiscMaturity(opt);
  NumFunc_1 *limit = kLimdiscLimit(opt);
  in.H = limit->Compute(limit->Par, in.t);
  in.starting_date = kLimdiscLimitStartingDate(limit->Par);
  in.intervals = kLimdiscLimitFrequency(limit->Par);
  in.K = kLimdiscPayoffStrike(kLimdiscPayoff(opt)->Par);
  in.american = kLimdiscExercise(opt);
  NumFunc_1 *rebate = kLimdiscRebate(opt);
  in.rebate = rebate->Compute(rebate->Par, in.t);
  return in;
}

// The market of the continuous single-barrier formulas: spot, strike,
// continuous rates, volatility, time to maturity, barrier H and rebate R.
struct Bs1dLimdiscBlockMarket {
  double S, K, r, q, sigma, T, H, R;
};
// Their six building blocks.
struct Bs1dLimdiscBlocks {
  double A, B, C, D, E, F;
};

// The six building blocks of the continuous single-barrier formulas (call
// phi 1 or put -1, down eta 1 or up -1).
int BS1D_LIMDISC_formula_lib(int phi, int eta, const Bs1dLimdiscBlockMarket &m,
                             Bs1dLimdiscBlocks *out);

// Value and spot delta of the rebate paid at the monitoring date on which
// the barrier is found breached, by the continuity correction: the rebate
// paid at the hit of the barrier H e^(-0.5826 sigma sqrt(dt)) monitored
// continuously, dt the length of a monitoring period (no dividend).
void bs1d_limdisc_rebate_corrected(const Bs1dLimdiscInputs &in, double *value, double *delta);

// 1 - q e^(-xi^2).
dcomplex L(dcomplex xi, dcomplex q);

// The method records, in menu order.
extern PricingMethod BS1D_LIMDISC_AP_BroadieGlassermanKou;
extern PricingMethod BS1D_LIMDISC_AP_FusaiAbrahamsSgarra;
extern PricingMethod BS1D_LIMDISC_MC_VarianceReduction;
extern PricingMethod BS1D_LIMDISC_TR_CK;
extern PricingMethod BS1D_LIMDISC_FD_LimDisc;

#endif
