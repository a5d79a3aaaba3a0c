// The pricing record BS2D_STD2Dg: its method table in menu order, the mixing
// check and the inputs its methods share.
#include "mod/BS2D/BS2D_STD2Dg/bs2d_std2dg.h"

#include <cstring>

int BS2D_STD2Dg_ChkMix(Option *opt, Model *mod) { return bs2d_chk_dates(opt, mod); }

bool bs2d_is_put_spread(const Bs2dInputs &in) { return in.payoff->Compute != CallSpread2d; }

int bs2d_spread_compute(void *Opt, void *Mod, PricingMethod *met, Bs2dSpreadKernel kernel) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const Bs2dModelInputs &m = in.m;
  const double X = kStd2dgPayoffStrike(in.payoff->Par);
  double *price = &kBs2dResPrice(met->Res);
  double *delta1 = &kBs2dResDelta1(met->Res);
  double *delta2 = &kBs2dResDelta2(met->Res);
  if (!bs2d_is_put_spread(in))
    return kernel({m.S1, m.S2, X, in.T, m.r, m.q1, m.q2, m.sigma1, m.sigma2, m.rho}, price, delta1,
                  delta2);
  // The put spread max(X - S1 + S2, 0) is the call spread of the swapped
  // assets, max(S2 - S1 - K, 0), with the signed strike K = -X.
  return kernel({m.S2, m.S1, -X, in.T, m.r, m.q2, m.q1, m.sigma2, m.sigma1, m.rho}, price, delta2,
                delta1);
}

// Menu order.
PricingMethod *BS2D_STD2Dg_methods[] = {&BS2D_STD2Dg_AP_Spread_Carmona,
                                        &BS2D_STD2Dg_AP_Spread_Bjerksund,
                                        &BS2D_STD2Dg_AP_Spread_HurdZhou_bs, nullptr};

DynamicTest *BS2D_STD2Dg_tests[] = {nullptr};

Pricing BS2D_STD2Dg_pricing = {"BS2D_STD2Dg", BS2D_STD2Dg_methods, BS2D_STD2Dg_tests,
                               BS2D_STD2Dg_ChkMix};
