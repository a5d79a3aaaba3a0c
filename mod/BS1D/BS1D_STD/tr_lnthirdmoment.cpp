// Trinomial tree of the log-price matching its first three moments.
#include <cmath>

#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

// Parameter positions.
enum Param { STEP_NUMBER = 0, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
static_assert(kParams.n == NPAR);

int BS1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_TR_LnThirdMoment(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = met->Par[STEP_NUMBER].Vvalue.V_INT;
  const double h = in.T / N;
  double *price = &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
         *delta = &met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const double m = std::exp((in.r - in.q - in.sigma * in.sigma / 2.0) * h);
  const double u = std::exp(in.sigma * std::sqrt(3.0 * h));
  return bs1d_trinomial_tree(in, N, m, u, 1.0 / 6.0, 2.0 / 3.0, 1.0 / 6.0, false, price, delta);
}

int CHK_OPT_BS1D_STD_TR_LnThirdMoment(Option *, Model *) { return 0; }

PricingMethod BS1D_STD_TR_LnThirdMoment =
    quorvel_method("TR_LnThirdMoment", kParams, CALC_BS1D_STD_TR_LnThirdMoment, quorvel_price_delta,
                   CHK_OPT_BS1D_STD_TR_LnThirdMoment, CHK_tree, BS1D_STD_Init);
