// The pricing NIG1D_STD: the standard one-asset options under the normal
// inverse Gaussian model.
#ifndef QUORVEL_MOD_NIG1D_NIG1D_STD_NIG1D_STD_H
#define QUORVEL_MOD_NIG1D_NIG1D_STD_NIG1D_STD_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "mod/NIG1D/nig1d.h"
#include "opt/STD/STD.h"

extern Pricing NIG1D_STD_pricing;
extern PricingMethod *NIG1D_STD_methods[];
extern DynamicTest *NIG1D_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int NIG1D_STD_ChkMix(Option *opt, Model *mod);

// The inputs every compute function reads: the model's, the time to
// maturity and the option's payoff record.
struct Nig1dInputs {
  Nig1dModelInputs m;
  double T;
  NumFunc_1 *payoff;

  double K() const { return kStdPayoffStrike(payoff->Par); }
};

inline Nig1dInputs nig1d_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Nig1dInputs in;
  in.m = nig1d_model_inputs(Mod);
  in.T = kStdMaturity(opt) - in.m.t0;
  in.payoff = kStdPayoff(opt);
  return in;
}

// The method records, in menu order.
extern PricingMethod NIG1D_STD_AP_fastwhamer_nig;
extern PricingMethod NIG1D_STD_AP_fastwhamerdig_nig;
extern PricingMethod NIG1D_STD_FD_ImpExp;
extern PricingMethod NIG1D_STD_AP_CarrNIG;
extern PricingMethod NIG1D_STD_AP_spmNIG;
extern PricingMethod NIG1D_STD_CF_spmNIG;
extern PricingMethod NIG1D_STD_TR_MSS_NIG;

#endif
