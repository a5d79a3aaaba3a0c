// Binomial tree matching the first two moments of the spot (Hull-White).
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

int CALC_BS1D_STD_TR_HullWhite(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = met->Par[0].Vvalue.V_INT;
  const double h = in.T / N;
  double *price = &met->Res[0].Vvalue.V_DOUBLE, *delta = &met->Res[1].Vvalue.V_DOUBLE;
  const double G = std::exp((in.r - in.q) * h);
  const double a = G * G * std::exp(in.sigma * in.sigma * h) + 1.0;
  const double u = (a + std::sqrt(a * a - 4.0 * G * G)) / (2.0 * G), d = 1.0 / u;
  const double pu = (G - d) / (u - d);
  return bs1d_binomial_tree(in, N, u, d, pu, 1.0 - pu, true, price, delta);
}

int CHK_OPT_BS1D_STD_TR_HullWhite(Option *, Model *) { return 0; }

PricingMethod BS1D_STD_TR_HullWhite = {"TR_HullWhite", {BS1D_STEPNUMBER, {}}, CALC_BS1D_STD_TR_HullWhite, BS1D_PRICE_DELTA,
                                 CHK_OPT_BS1D_STD_TR_HullWhite, CHK_tree, BS1D_STD_Init, 0, nullptr};
