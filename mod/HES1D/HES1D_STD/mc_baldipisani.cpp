// European call or put by Monte Carlo with the splitting scheme of Baldi and
// Pisani: an exact squared-Gaussian step of the variance, Strang-split
// around its residual drift, composed with the asset.
#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

enum { BALDIPISANI_CONFIDENCE = 3 };

constexpr QuorvelVarList kParams = quorvel_list(
    {hes1d_mc_iterations(100000), hes1d_mc_steps(20), hes1d_mc_generator(), hes1d_mc_confidence()});

int HES1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_HES1D_STD_MC_BaldiPisani_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  Hes1dMcCommon c;
  if (int err = hes1d_mc_common(met, in, false, &c)) return err;
  // Each variance step draws 2 floor(4 kappa theta/sigma^2) normals: a tiny
  // sigma would make that number unbounded.
  if (4.0 * in.kappa * in.theta / (in.sigma * in.sigma) > HES1D_BALDIPISANI_MAX_FACTORS) {
    Fprintf(0, "MC_BaldiPisani: 4 kappa theta / sigma^2 must not exceed %g\n",
            HES1D_BALDIPISANI_MAX_FACTORS);
    return COMPUTATION_FAILED;
  }
  Hes1dMcOut out;
  const int status = MCBaldiPisani(in.payoff, c.M, c.N, c.generator, hes1d_mc_model(in),
                                   met->Par[BALDIPISANI_CONFIDENCE].Vvalue.V_DOUBLE, &out);
  return hes1d_mc_finish(met, out, status);
}

int CHK_OPT_HES1D_STD_MC_BaldiPisani_Heston(Option *opt, Model *) {
  return hes1d_std_european_call_put(opt);
}

PricingMethod HES1D_STD_MC_BaldiPisani_Heston = quorvel_method(
    "MC_BaldiPisani", kParams, CALC_HES1D_STD_MC_BaldiPisani_Heston, quorvel_mc_results,
    CHK_OPT_HES1D_STD_MC_BaldiPisani_Heston, CHK_mc, HES1D_STD_Init);
