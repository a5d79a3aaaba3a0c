// The American digital that pays its rebate when the price first reaches
// the strike from below, by fast Wiener-Hopf factorisation of the normal
// inverse Gaussian exponent (an up barrier at the strike).
#include <cstring>

#include "common/compute_guard.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "common/record_builder.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"

namespace {

enum Param { WH_SCALE = 0, WH_STEP = 1, WH_STEPS = 2, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.01),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 600)});
static_assert(kParams.n == NPAR);

int NIG1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_NIG1D_STD_AP_fastwhamerdig_nig(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dInputs in = nig1d_inputs(Opt, Mod);
  if (const int refused = nig1d_moment_check(in.m); refused != 0) return refused;
  const NigWhConstants c = nig1d_wh_constants(in.m, true);
  const double scale = met->Par[WH_SCALE].Vvalue.V_DOUBLE;
  const double K = in.K(), rebate = in.payoff->Par[STD_PAYOFF_REBATE].Vvalue.V_DOUBLE;
  // At or above the strike the rebate is paid at once; far below it the
  // grid does not reach the spot.
  if (in.m.S < K)
    if (const int err = nig1d_wh_reach(in.m.S, K, scale, false, true)) return err;
  double p = 0.0, d = 0.0;
  const int status = quorvel_guard([&] {
    return fastwienerhopf(2, 0, 1, 2, met->Par[WH_STEPS].Vvalue.V_INT, &p, c.mu, c.r_xi, c.xi,
                          in.m.S, c.beta - c.alpha, c.beta + c.alpha, 1.0, 1.0, c.delta, c.delta,
                          in.m.r, in.m.q, in.T, met->Par[WH_STEP].Vvalue.V_DOUBLE, K, K, rebate,
                          scale, &d);
  });
  if (status != 0) return status;
  if (const int err = quorvel_finite({p, d})) return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = p;
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = d;
  return 0;
}

int CHK_OPT_NIG1D_STD_AP_fastwhamerdig_nig(Option *opt, Model *) {
  return std::strcmp(opt->Name, "DigitAmer") == 0 ? 0 : 1;
}

PricingMethod NIG1D_STD_AP_fastwhamerdig_nig = quorvel_method(
    "AP_FastWHDig_Nig", kParams, CALC_NIG1D_STD_AP_fastwhamerdig_nig, quorvel_price_delta,
    CHK_OPT_NIG1D_STD_AP_fastwhamerdig_nig, CHK_split, NIG1D_STD_Init);
