// Cox-Ross-Rubinstein tree rooted two steps before time 0, so that the price and delta are read at
// time 0.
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

int CALC_BS1D_STD_TR_ExtendedCRR(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = met->Par[STEP_NUMBER].Vvalue.V_INT;
  const double h = in.T / N;
  double *price = &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
         *delta = &met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const double u = std::exp(in.sigma * std::sqrt(h)), d = 1.0 / u;
  const double pu = (std::exp((in.r - in.q) * h) - d) / (u - d);
  const double pd = 1.0 - pu;
  if (!(pd > 0.0 && pd < 1.0)) return NEGATIVE_PROBABILITY;
  return bs1d_extended_crr_tree(in, N, u, pu, price, delta);
}

int CHK_OPT_BS1D_STD_TR_ExtendedCRR(Option *, Model *) { return 0; }

PricingMethod BS1D_STD_TR_ExtendedCRR =
    quorvel_method("TR_ExtendedCRR", kParams, CALC_BS1D_STD_TR_ExtendedCRR, quorvel_price_delta,
                   CHK_OPT_BS1D_STD_TR_ExtendedCRR, CHK_tree, BS1D_STD_Init);
