// Cox-Ross-Rubinstein binomial tree: u = exp(sigma sqrt h), d = 1/u.
#include <cmath>

#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

int BS1D_STD_Init(PricingMethod *met, Option *) {
  if (met->init == 0) {
    met->init = 1;
    met->Par[0].Vvalue.V_INT = 100;
  }
  return 0;
}

}  // namespace

int CALC_BS1D_STD_TR_CoxRossRubinstein(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = met->Par[0].Vvalue.V_INT;
  const double h = in.T / N;
  double *price = &met->Res[0].Vvalue.V_DOUBLE, *delta = &met->Res[1].Vvalue.V_DOUBLE;
  const double u = std::exp(in.sigma * std::sqrt(h)), d = 1.0 / u;
  const double pu = (std::exp((in.r - in.q) * h) - d) / (u - d);
  const double pd = 1.0 - pu;
  if (!(pd > 0.0 && pd < 1.0)) return BS1D_NEGATIVE_PROBABILITY;
  return bs1d_binomial_tree(in, N, u, d, pu, pd, true, price, delta);
}

int CHK_OPT_BS1D_STD_TR_CoxRossRubinstein(Option *, Model *) { return 0; }

PricingMethod BS1D_STD_TR_CoxRossRubinstein = {"TR_CoxRossRubinstein", {BS1D_STEPNUMBER, {}}, CALC_BS1D_STD_TR_CoxRossRubinstein, BS1D_PRICE_DELTA,
                                 CHK_OPT_BS1D_STD_TR_CoxRossRubinstein, CHK_tree, BS1D_STD_Init, 0, nullptr};
