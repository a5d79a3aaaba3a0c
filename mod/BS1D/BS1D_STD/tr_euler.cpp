// Binomial tree of the Euler scheme of the log-price, probabilities one half.
#include <cmath>

#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

int BS1D_STD_Init(PricingMethod *met, Option *) {
  if (met->init == 0) {
    met->init = 1;
    met->Par[0].Vvalue.V_INT = 100;
    met->HelpDocName = "tr_euler_bs";
  }
  return 0;
}

}  // namespace

int CALC_BS1D_STD_TR_Euler(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = met->Par[0].Vvalue.V_INT;
  const double h = in.T / N;
  double *price = &met->Res[0].Vvalue.V_DOUBLE, *delta = &met->Res[1].Vvalue.V_DOUBLE;
  const double m = std::exp((in.r - in.q - in.sigma * in.sigma / 2.0) * h);
  const double u = std::exp(in.sigma * std::sqrt(h));
  return bs1d_binomial_tree(in, N, m * u, m / u, 0.5, 0.5, false, price, delta);
}

int CHK_OPT_BS1D_STD_TR_Euler(Option *, Model *) { return 0; }

PricingMethod BS1D_STD_TR_Euler = {"TR_Euler", {BS1D_STEPNUMBER, {}}, CALC_BS1D_STD_TR_Euler, BS1D_PRICE_DELTA,
                                 CHK_OPT_BS1D_STD_TR_Euler, CHK_tree, BS1D_STD_Init, 0, nullptr};
