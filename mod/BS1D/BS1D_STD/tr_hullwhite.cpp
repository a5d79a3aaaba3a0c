// Binomial tree matching the first two moments of the spot (Hull-White).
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

int CALC_BS1D_STD_TR_HullWhite(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = met->Par[STEP_NUMBER].Vvalue.V_INT;
  const double h = in.T / N;
  double *price = &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
         *delta = &met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const double G = std::exp((in.r - in.q) * h);
  const double a = G * G * std::exp(in.sigma * in.sigma * h) + 1.0;
  const double u = (a + std::sqrt(a * a - 4.0 * G * G)) / (2.0 * G), d = 1.0 / u;
  const double pu = (G - d) / (u - d);
  return bs1d_binomial_tree(in, N, u, d, pu, 1.0 - pu, true, price, delta);
}

int CHK_OPT_BS1D_STD_TR_HullWhite(Option *, Model *) { return 0; }

PricingMethod BS1D_STD_TR_HullWhite =
    quorvel_method("TR_HullWhite", kParams, CALC_BS1D_STD_TR_HullWhite, quorvel_price_delta,
                   CHK_OPT_BS1D_STD_TR_HullWhite, CHK_tree, BS1D_STD_Init);
