// American options by fast Wiener-Hopf factorisation of the normal inverse
// Gaussian exponent: backward induction on a damped log-price grid centred
// on the strike. One body serves both records, the payoff a template flag:
// - AP_FastWH_Nig, American calls and puts, the exercise floor imposed at
//   each step;
// - AP_FastWHDig_Nig, the American digital that pays its rebate when the
//   price first reaches the strike from below (an up barrier at the
//   strike).
#include <cstring>

#include "common/compute_guard.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "common/math/wiener_hopf/grid_params.h"
#include "common/record_builder.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"

namespace {

enum Param { WH_SCALE = 0, WH_STEP = 1, WH_STEPS = 2, NPAR };
constexpr QuorvelVarList kParams = wh_grid_params(2.0, 0.01, 600);
static_assert(kParams.n == NPAR);

int NIG1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

template <bool Digital>
int price_fastwh(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dInputs in = nig1d_inputs(Opt, Mod);
  if (const int refused = nig1d_moment_check(in.m); refused != 0) return refused;
  // The digital lives below its up barrier, as a call does.
  const bool call = Digital || in.payoff->Compute == Call;
  const NigWhConstants c = nig1d_wh_constants(in.m, call);
  const double scale = met->Par[WH_SCALE].Vvalue.V_DOUBLE, K = in.K();
  // Deep in or out of the money the grid does not reach the spot and the
  // kit's boundary value is no price of the option. The digital's rebate is
  // paid at once at or above the strike.
  if (!Digital || in.m.S < K)
    if (const int err = nig1d_wh_reach(in.m.S, K, scale, !Digital, true)) return err;
  const int steps = met->Par[WH_STEPS].Vvalue.V_INT;
  const double h = met->Par[WH_STEP].Vvalue.V_DOUBLE;
  double p = 0.0, d = 0.0;
  const int status = quorvel_guard([&] {
    const double lm = c.beta - c.alpha, lp = c.beta + c.alpha;
    if (Digital) {
      const double rebate = in.payoff->Par[STD_PAYOFF_REBATE].Vvalue.V_DOUBLE;
      return fastwienerhopf(2, 0, 1, 2, steps, &p, c.mu, c.r_xi, c.xi, in.m.S, lm, lp, 1.0, 1.0,
                            c.delta, c.delta, in.m.r, in.m.q, in.T, h, K, K, rebate, scale, &d);
    }
    return fastwienerhopfamerican(2, call ? 1 : 0, steps, &p, &d, c.mu, c.r_xi, c.xi, in.m.S, lm,
                                  lp, 1.0, 1.0, c.delta, c.delta, in.m.r, in.m.q, in.T, h, K,
                                  scale);
  });
  if (status != 0) return status;
  if (const int err = quorvel_finite({p, d})) return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = p;
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = d;
  return 0;
}

template <bool Digital>
int accepts(Option *opt, Model *) {
  return Digital ? std::strcmp(opt->Name, "DigitAmer") == 0 ? 0 : 1
         : (std::strcmp(opt->Name, "PutAmer") == 0 || std::strcmp(opt->Name, "CallAmer") == 0) ? 0
                                                                                               : 1;
}

}  // namespace

PricingMethod NIG1D_STD_AP_fastwhamer_nig =
    quorvel_method("AP_FastWH_Nig", kParams, price_fastwh<false>, quorvel_price_delta,
                   accepts<false>, CHK_split, NIG1D_STD_Init);

PricingMethod NIG1D_STD_AP_fastwhamerdig_nig =
    quorvel_method("AP_FastWHDig_Nig", kParams, price_fastwh<true>, quorvel_price_delta,
                   accepts<true>, CHK_split, NIG1D_STD_Init);
