// Binomial tree matching the first three moments of the spot.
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

int CALC_BS1D_STD_TR_ThirdMoment(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = met->Par[0].Vvalue.V_INT;
  const double h = in.T / N;
  double *price = &met->Res[0].Vvalue.V_DOUBLE, *delta = &met->Res[1].Vvalue.V_DOUBLE;
  const double M = std::exp((in.r - in.q) * h), V = std::exp(in.sigma * in.sigma * h);
  const double W = std::sqrt(V * V + 2.0 * V - 3.0);
  const double u = 0.5 * M * V * (V + 1.0 + W), d = 0.5 * M * V * (V + 1.0 - W);
  const double pu = (M - d) / (u - d);
  return bs1d_binomial_tree(in, N, u, d, pu, 1.0 - pu, false, price, delta);
}

int CHK_OPT_BS1D_STD_TR_ThirdMoment(Option *, Model *) { return 0; }

PricingMethod BS1D_STD_TR_ThirdMoment = {"TR_ThirdMoment", {BS1D_STEPNUMBER, {}}, CALC_BS1D_STD_TR_ThirdMoment, BS1D_PRICE_DELTA,
                                 CHK_OPT_BS1D_STD_TR_ThirdMoment, CHK_tree, BS1D_STD_Init, 0, nullptr};
