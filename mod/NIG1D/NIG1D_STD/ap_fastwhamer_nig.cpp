// American calls and puts by fast Wiener-Hopf factorisation of the normal
// inverse Gaussian exponent: backward induction on a damped log-price grid
// centred on the strike with the exercise floor imposed at each step.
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

int CALC_NIG1D_STD_AP_fastwhamer_nig(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dInputs in = nig1d_inputs(Opt, Mod);
  if (const int refused = nig1d_moment_check(in.m); refused != 0) return refused;
  const bool call = in.payoff->Compute == Call;
  const NigWhConstants c = nig1d_wh_constants(in.m, call);
  const double scale = met->Par[WH_SCALE].Vvalue.V_DOUBLE;
  // Deep in or out of the money the grid does not reach the spot and the
  // kit's boundary value is no price of the option.
  if (const int err = nig1d_wh_reach(in.m.S, in.K(), scale, true, true)) return err;
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  double &delta = met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  double p = 0.0, d = 0.0;
  const int status = quorvel_guard([&] {
    return fastwienerhopfamerican(2, call ? 1 : 0, met->Par[WH_STEPS].Vvalue.V_INT, &p, &d, c.mu,
                                  c.r_xi, c.xi, in.m.S, c.beta - c.alpha, c.beta + c.alpha, 1.0,
                                  1.0, c.delta, c.delta, in.m.r, in.m.q, in.T,
                                  met->Par[WH_STEP].Vvalue.V_DOUBLE, in.K(), scale);
  });
  if (status != 0) return status;
  if (const int err = quorvel_finite({p, d})) return err;
  price = p;
  delta = d;
  return 0;
}

int CHK_OPT_NIG1D_STD_AP_fastwhamer_nig(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "PutAmer") == 0 || std::strcmp(opt->Name, "CallAmer") == 0) ? 0
                                                                                             : 1;
}

PricingMethod NIG1D_STD_AP_fastwhamer_nig =
    quorvel_method("AP_FastWH_Nig", kParams, CALC_NIG1D_STD_AP_fastwhamer_nig, quorvel_price_delta,
                   CHK_OPT_NIG1D_STD_AP_fastwhamer_nig, CHK_split, NIG1D_STD_Init);
