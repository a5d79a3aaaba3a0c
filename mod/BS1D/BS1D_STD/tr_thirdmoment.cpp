// Binomial tree matching the first three moments of the spot.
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

int CALC_BS1D_STD_TR_ThirdMoment(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = met->Par[STEP_NUMBER].Vvalue.V_INT;
  const double h = in.T / N;
  double *price = &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
         *delta = &met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const double M = std::exp((in.r - in.q) * h), V = std::exp(in.sigma * in.sigma * h);
  const double W = std::sqrt(V * V + 2.0 * V - 3.0);
  const double u = 0.5 * M * V * (V + 1.0 + W), d = 0.5 * M * V * (V + 1.0 - W);
  const double pu = (M - d) / (u - d);
  return bs1d_binomial_tree(in, N, u, d, pu, 1.0 - pu, false, price, delta);
}

int CHK_OPT_BS1D_STD_TR_ThirdMoment(Option *, Model *) { return 0; }

PricingMethod BS1D_STD_TR_ThirdMoment =
    quorvel_method("TR_ThirdMoment", kParams, CALC_BS1D_STD_TR_ThirdMoment, quorvel_price_delta,
                   CHK_OPT_BS1D_STD_TR_ThirdMoment, CHK_tree, BS1D_STD_Init);
