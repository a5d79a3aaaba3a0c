// Binomial tree of the Euler scheme of the log-price, probabilities one half.
#include <cmath>

#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

// Parameter positions.
enum Param { STEP_NUMBER = 0, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
static_assert(kParams.n == NPAR);

int BS1D_STD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "tr_euler_bs";
  return 0;
}

}  // namespace

int CALC_BS1D_STD_TR_Euler(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = met->Par[STEP_NUMBER].Vvalue.V_INT;
  const double h = in.T / N;
  double *price = &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
         *delta = &met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const double m = std::exp((in.r - in.q - in.sigma * in.sigma / 2.0) * h);
  const double u = std::exp(in.sigma * std::sqrt(h));
  return bs1d_binomial_tree(in, N, m * u, m / u, 0.5, 0.5, false, price, delta);
}

int CHK_OPT_BS1D_STD_TR_Euler(Option *, Model *) { return 0; }

PricingMethod BS1D_STD_TR_Euler =
    quorvel_method("TR_Euler", kParams, CALC_BS1D_STD_TR_Euler, quorvel_price_delta,
                   CHK_OPT_BS1D_STD_TR_Euler, CHK_tree, BS1D_STD_Init);
