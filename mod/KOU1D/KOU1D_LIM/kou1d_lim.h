// The pricing KOU1D_LIM: single-barrier options under the Kou model, and
// what its methods share.
#ifndef QUORVEL_MOD_KOU1D_KOU1D_LIM_KOU1D_LIM_H
#define QUORVEL_MOD_KOU1D_KOU1D_LIM_KOU1D_LIM_H

#include <vector>

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/KOU1D/kou1d.h"
#include "opt/LIM/LIM.h"

extern Pricing KOU1D_LIM_pricing;
extern PricingMethod *KOU1D_LIM_methods[];
extern DynamicTest *KOU1D_LIM_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a down barrier above the spot; an up barrier below it.
int KOU1D_LIM_ChkMix(Option *opt, Model *mod);

// What the barrier methods read: the model's inputs, the time to maturity,
// the payoff record, the barrier H and the rebate Rb evaluated at the
// current date, and the option's flags.
struct Kou1dLimInputs {
  double S, r, d, sigma, lambda, eta1, eta2, p, T;
  double H, Rb;
  NumFunc_1 *payoff;
  int in, parisian, up, american;

  double K() const { return kLimPayoffStrike(payoff->Par); }
  bool is_call() const { return payoff->Compute == Call; }
};

inline Kou1dLimInputs kou1d_lim_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Kou1dModelInputs mi = kou1d_model_inputs(Mod);
  Kou1dLimInputs in;
  in.S = mi.S;
  in.r = mi.r;
  in.d = mi.d;
  in.sigma = mi.sigma;
  in.lambda = mi.lambda;
  in.eta1 = mi.eta1;
  in.eta2 = mi.eta2;
  in.p = mi.p;
  in.T = kLimMaturity(opt) - mi.t0;
  in.payoff = kLimPayoff(opt);
  NumFunc_1 *limit = kLimLimit(opt);
  NumFunc_1 *rebate = kLimRebate(opt);
  in.H = limit->Compute(limit->Par, mi.t0);
  in.Rb = rebate->Compute(rebate->Par, mi.t0);
  in.in = kLimIn(opt);
  in.parisian = kLimParisian(opt);
  in.up = kLimUp(opt);
  in.american = kLimExercise(opt);
  return in;
}

// Option checks (0 accepts): plain (not Parisian) European knock-out, or
// knock-in, options.
int kou1d_lim_knock_out_euro(const Option *opt);
int kou1d_lim_knock_in_euro(const Option *opt);

// Knock-out (in = false) or knock-in (in = true) call or put under the Kou
// model from first-passage probabilities, evaluated at the spot x. A
// knock-out pays the rebate at the first touch, a knock-in pays it at
// maturity when the barrier was never reached. A spot at or beyond the
// barrier counts as a barrier already reached. Returns 0, or
// COMPUTATION_FAILED when a probability cannot be computed.
int kou_barrier_value(const Kou1dLimInputs &in, bool knock_in, double x, long double *value);

// The barrier and the simulation of the Monte Carlo methods below: an up
// barrier when up is non-zero, else down, at H, the rebate Rb, the maturity
// T; N paths of n monitoring dates (Wiener-Hopf: exponential periods) from
// the generator.
struct KouBarrierMcRun {
  int up = 0;
  double H = 0, Rb = 0, T = 0;
  int generator = 0;
  long n = 0, N = 0;
};

// The model values of in, and its barrier simulated on N paths of n dates
// (or periods) from the generator.
inline Kou1dModelInputs kou1d_lim_model(const Kou1dLimInputs &in) {
  return {.S = in.S,
          .r = in.r,
          .d = in.d,
          .sigma = in.sigma,
          .lambda = in.lambda,
          .eta1 = in.eta1,
          .eta2 = in.eta2,
          .p = in.p,
          .t0 = 0.0};
}
inline KouBarrierMcRun kou1d_lim_mc_run(const Kou1dLimInputs &in, int generator, long n, long N) {
  return {.up = in.up, .H = in.H, .Rb = in.Rb, .T = in.T, .generator = generator, .n = n, .N = N};
}

// Monte Carlo of a knock-out or knock-in call or put on a grid of n
// monitoring dates with exact jumps between them, the barrier shifted by
// 0.5826 sigma sqrt(T/n) for discrete monitoring, and a likelihood-ratio
// delta. A knock-out pays Rb at the touch (not discounted), a knock-in pays
// Rb at maturity when the barrier was never reached.
struct KouBarrierMcResult {
  double price, delta, price_error, delta_error;
};
// Returns 0, or UNTREATED_CASE (after a message) for n < 1 or N < 2, or the
// generator's initialisation error, or MEMORY_ALLOCATION_FAILURE.
int kou_barrier_lrm(bool knock_in, NumFunc_1 *payoff, const Kou1dModelInputs &m,
                    const KouBarrierMcRun &run, KouBarrierMcResult *out);

// The path values of kou_barrier_lrm for both knock-out and knock-in on the
// same draws: out_values[i] and in_values[i] for path i (N entries each, the
// vectors are resized). For tests of the simulation. Same returns.
int kou_barrier_lrm_paths(NumFunc_1 *payoff, const Kou1dModelInputs &m, const KouBarrierMcRun &run,
                          std::vector<double> *out_values, std::vector<double> *in_values);

// Monte Carlo of a knock-out call or put over n exponential periods of the
// Wiener-Hopf factorisation of the Kou process: price and the half-width of
// its 95 % confidence interval. Returns 0, or UNTREATED_CASE (after a
// message) for N < 2 or n < 0, or an invalid generator key.
int kou_wh_barrier_mc(bool call, double K, const Kou1dModelInputs &m, const KouBarrierMcRun &run,
                      double *price, double *price_error);

// The method records, in menu order.
extern PricingMethod KOU1D_LIM_AP_fastwhdownout_kou;
extern PricingMethod KOU1D_LIM_FD_ImpExpDownOut;
extern PricingMethod KOU1D_LIM_FD_ImpExpUpOut;
extern PricingMethod KOU1D_LIM_AP_Kou_Out;
extern PricingMethod KOU1D_LIM_AP_Kou_In;
extern PricingMethod KOU1D_LIM_MC_Kou_Out_LRM;
extern PricingMethod KOU1D_LIM_MC_Kou_In_LRM;
extern PricingMethod KOU1D_LIM_MC_mcwhout_kou;

#endif
