// The pricing HES1D_LIM: knock-out single-barrier options under the Heston
// model, and what its methods share.
#ifndef QUORVEL_MOD_HES1D_HES1D_LIM_HES1D_LIM_H
#define QUORVEL_MOD_HES1D_HES1D_LIM_HES1D_LIM_H

#include <vector>

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"
#include "mod/HES1D/hes1d.h"
#include "opt/LIM/LIM.h"

extern Pricing HES1D_LIM_pricing;
extern PricingMethod *HES1D_LIM_methods[];
extern DynamicTest *HES1D_LIM_tests[];

// 1 after a message when the current date is not before maturity, else 0.
int HES1D_LIM_ChkMix(Option *opt, Model *mod);

// What the methods read: the model's inputs with the time to maturity and
// the payoff (the exercise flag is the option's American flag), the limit
// L and the rebate R evaluated at the current date, and the option's flags.
struct Hes1dLimInputs {
  Hes1dInputs m;
  double L, R;
  int in, parisian, up;
};

inline Hes1dLimInputs hes1d_lim_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hes1dModelInputs mi = hes1d_model_inputs(Mod);
  Hes1dLimInputs in;
  in.m.S = mi.S;
  in.m.r = mi.r;
  in.m.q = mi.q;
  in.m.V0 = mi.V0;
  in.m.kappa = mi.kappa;
  in.m.theta = mi.theta;
  in.m.sigma = mi.sigma;
  in.m.rho = mi.rho;
  in.m.T = kLimMaturity(opt) - mi.t0;
  in.m.payoff = kLimPayoff(opt);
  in.m.american = kLimExercise(opt);
  NumFunc_1 *limit = kLimLimit(opt);
  NumFunc_1 *rebate = kLimRebate(opt);
  in.L = limit->Compute(limit->Par, mi.t0);
  in.R = rebate->Compute(rebate->Par, mi.t0);
  in.in = kLimIn(opt);
  in.parisian = kLimParisian(opt);
  in.up = kLimUp(opt);
  return in;
}

// Option checks: 0 accepts. Every plain (not Parisian) knock-out option; the
// European ones only.
int hes1d_lim_knock_out(const Option *opt);
int hes1d_lim_knock_out_euro(const Option *opt);

// European knock-out call or put of in's payoff, barrier L and rebate,
// up-and-out when is_up, by the Wiener-Hopf barrier pricer on the Heston
// volatility chain of the sizes s (as the American chain method); price and
// delta of the state of sqrt(V0). The
// inputs must pass hes1d_wh_chain_check. Returns the pricer's status.
int wh_hes_bar(const Hes1dInputs &in, bool is_up, double L, double rebate, const Hes1dWhGrid &s,
               double *ptprice, double *ptdelta);

// European knock-out call or put monitored at the end of every step of the
// Alfonsi scheme (the draws of MCAlfonsi, path by path). A track knocked out
// at step j pays R e^(-r j h); a track already beyond the barrier at the
// start pays R. The delta comes from the track started at S0 e^delta_rel on
// the same draws. The inputs give the payoff, the model, the limit L, the
// rebate R and the direction; c the M paths of N steps and the generator.
// Returns the generator's initialisation status.
int MCAlfonsiOut(const Hes1dLimInputs &in, const Hes1dMcCommon &c, int order, double alpha,
                 double delta_rel, Hes1dMcOut *out);

// True when the spot is at or beyond the barrier at the current date: the
// option is already knocked out and worth the rebate.
inline bool hes1d_lim_spot_knocked_out(const Hes1dLimInputs &in) {
  return in.up ? in.m.S >= in.L : in.m.S <= in.L;
}

// The hybrid tree's grid of a variance node with variance v: N + 1 equal
// steps in X = log S - (rho/sigma) v from the barrier (down) or to it (up),
// across the spot to the half-width hes1d_lim_hybrid_width on the far side.
double hes1d_lim_hybrid_width(double S0, double T, double r, double q);
void hes1d_lim_hybrid_grid(const Hes1dLimInputs &in, double v, int N, double *y);

// Value at x of the grid function P over the increasing points y_0 .. y_N:
// P_0 below y_0, P_N above y_N, else the quadratic through the nodes m - 1,
// m, m + 1 around x (linear in the last cell but one and the last). The
// search starts at *current_index and leaves it where it stopped, so that a
// sweep over increasing points is one pass.
double hes1d_lim_quadratic_interpolation(const double *y, const double *P, int N, double x,
                                         int *current_index);

// Hybrid tree price and delta of a knock-out option (n time steps, N space
// steps; sigma != 0, n >= 1, N >= 3, spot inside the barrier). Returns 0 or
// COMPUTATION_FAILED when a result is not finite.
int FDHybridTreeBarrierHeston(const Hes1dLimInputs &in, int n, int N, double *ptprice,
                              double *ptdelta);

// The spot grid of the method of lines: NS intervals in four uniform
// segments 0.6 S0 .. 0.95 S0 .. min(1.05 K, 0.98 B) .. max(1.05 K, 0.98 B)
// .. B. hes1d_lim_chiarella_segments writes the four interval counts and
// returns 1 when one of them is 0; the grid returns 1 as well when its
// segment ends do not increase.
int hes1d_lim_chiarella_segments(int NS, int seg[4]);
int hes1d_lim_chiarella_grid(double S0, double K, double B, int NS, std::vector<double> *S);

// Method-of-lines price and delta of an up-and-out option (Nt time steps, NS
// spot intervals on the grid above, Nv variance intervals; sigma != 0,
// Nv >= 3, a grid that the grid function accepts). Returns 0 or
// COMPUTATION_FAILED when a result is not finite.
int FDChiarellaBarrierHeston(const Hes1dLimInputs &in, int Nt, int NS, int Nv, double *ptprice,
                             double *ptdelta);

// The method records, in menu order.
extern PricingMethod HES1D_LIM_AP_fastwhbar_hes;
extern PricingMethod HES1D_LIM_FD_HYBRIDTREE_BarrierHeston;
extern PricingMethod HES1D_LIM_FD_CHIARELLA_BarrierHeston;
extern PricingMethod HES1D_LIM_MC_Alfonsi_HestonOut;

#endif
