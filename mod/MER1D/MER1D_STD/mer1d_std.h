// The pricing MER1D_STD: the standard one-asset options under the Merton
// model, and what its methods share.
#ifndef QUORVEL_MOD_MER1D_MER1D_STD_MER1D_STD_H
#define QUORVEL_MOD_MER1D_MER1D_STD_MER1D_STD_H

#include <cstring>
#include <initializer_list>

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/MER1D/mer1d.h"
#include "opt/STD/STD.h"

extern Pricing MER1D_STD_pricing;
extern PricingMethod *MER1D_STD_methods[];
extern DynamicTest *MER1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int MER1D_STD_ChkMix(Option *opt, Model *mod);

// The inputs every compute function reads: the model's, the time to
// maturity and the option's payoff record.
struct Mer1dInputs {
  double S, sigma, r, d, lambda, m, v, T;
  NumFunc_1 *payoff;

  double K() const { return kStdPayoffStrike(payoff->Par); }
  bool is_put() const { return payoff->Compute == Put; }
};

inline Mer1dInputs mer1d_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Mer1dModelInputs mi = mer1d_model_inputs(Mod);
  Mer1dInputs in;
  in.S = mi.S;
  in.sigma = mi.sigma;
  in.r = mi.r;
  in.d = mi.d;
  in.lambda = mi.lambda;
  in.m = mi.m;
  in.v = mi.v;
  in.T = kStdMaturity(opt) - mi.t0;
  in.payoff = kStdPayoff(opt);
  return in;
}

// Merton's series of Black-Scholes prices weighted by the Poisson law of
// the number of jumps (common/math/functions/poisson_series.h), summed until the
// mass left out is below 1e-13. Writes the call's or the put's price and
// delta; returns 0, or COMPUTATION_FAILED when a result is not finite.
int mer1d_series(const Mer1dInputs &in, bool put, double *price, double *delta);

// Option checks shared by the methods: by the option's exact name.
inline constexpr QuorvelAccepts mer1d_std_call_euro_only = quorvel_accepts({"CallEuro"});
inline constexpr QuorvelAccepts mer1d_std_put_euro_only = quorvel_accepts({"PutEuro"});

// The method records, in menu order.
extern PricingMethod MER1D_STD_CF_Call_Merton;
extern PricingMethod MER1D_STD_CF_Put_Merton;
extern PricingMethod MER1D_STD_AP_Carr;
extern PricingMethod MER1D_STD_MC_Merton;
extern PricingMethod MER1D_STD_MC_Privault;
extern PricingMethod MER1D_STD_FD_ImpExp2;
extern PricingMethod MER1D_STD_TR_MSS_MER;
extern PricingMethod MER1D_STD_FD_AndersenAndreasen;
extern PricingMethod MER1D_STD_FD_ImpExp;
extern PricingMethod MER1D_STD_FD_Explicit;
extern PricingMethod MER1D_STD_AP_STATICHEDGING_CARRWU;

#endif
