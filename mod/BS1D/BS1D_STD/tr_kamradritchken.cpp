// Kamrad-Ritchken trinomial tree with stretch parameter Lambda.
#include <cmath>

#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

int BS1D_STD_Init(PricingMethod *met, Option *) {
  if (met->init == 0) {
    met->init = 1;
    met->Par[0].Vvalue.V_INT = 100;
    met->Par[1].Vvalue.V_DOUBLE = 1.22474;
    met->HelpDocName = "TR_KamradRitchken_bs";
  }
  return 0;
}

}  // namespace

int CALC_BS1D_STD_TR_KamradRitchken(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = met->Par[0].Vvalue.V_INT;
  const double h = in.T / N;
  double *price = &met->Res[0].Vvalue.V_DOUBLE, *delta = &met->Res[1].Vvalue.V_DOUBLE;
  const double lambda = met->Par[1].Vvalue.V_DOUBLE;
  const double u = std::exp(lambda * in.sigma * std::sqrt(h));
  const double pu = 1.0 / (2.0 * lambda * lambda) +
                    (in.r - in.q - in.sigma * in.sigma / 2.0) * std::sqrt(h) / (2.0 * lambda * in.sigma);
  const double pm = 1.0 - 1.0 / (lambda * lambda);
  const double pd = 1.0 - pu - pm;
  return bs1d_trinomial_tree(in, N, 1.0, u, pu, pm, pd, true, price, delta);
}

int CHK_OPT_BS1D_STD_TR_KamradRitchken(Option *, Model *) { return 0; }

PricingMethod BS1D_STD_TR_KamradRitchken = {"TR_KamradRitchken", {BS1D_STEPNUMBER, {"Lambda", QUORVEL_ONETOTWOTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr}, {}}, CALC_BS1D_STD_TR_KamradRitchken, BS1D_PRICE_DELTA,
                                 CHK_OPT_BS1D_STD_TR_KamradRitchken, CHK_tree, BS1D_STD_Init, 0, nullptr};
