// European or American option on a zero-coupon bond on the tree: the
// payoff (with the option's own strike) of the bond price at the option
// maturity on every path of the last level, rolled back with early exercise
// when the option's exercise flag is set, and read at the current date; the
// nominal is not applied.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/LRSHJM1D/LRSHJM1D_STDi/lrshjm1d_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 200)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_LRSHJM1D_STDi_TR_ZBOLRS1D(void *Opt, void *Mod, PricingMethod *met) {
  const Lrs1dInputs m = lrs1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    RateCurve curve;
    if (int err = lrs1d_curve(Mod, in.T, &curve)) return err;
    Lrs1dTree t(m.params, &curve.zc);
    if (SetTimegridLRS1D(&t.tree, steps, m.t0, in.T) < 0) return lrs1d_grid_refused();
    if (int err = lrs1d_tree_build(&t)) return err;
    const int N = t.tree.N;
    const NumFunc_1 *payoff = opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1;
    const double kappa = m.params[2];
    if (int err = lrs1d_fill(&t, t.V, N, [&](double r, double phi) {
          return payoff->Compute(const_cast<VAR *>(payoff->Par),
                                 cf_lrs1d_zcb(&curve.zc, in.T, r, phi, kappa, in.S));
        }))
      return err;
    if (int err = lrs1d_price_at_t0(&t, N, m.t0, m.r0, payoff, opt[STDI_EXERCISE].Vvalue.V_INT,
                                    in.S, &price))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_LRSHJM1D_STDi_TR_ZBOLRS1D(Option *opt, Model *) {
  for (const char *name : {"ZeroCouponCallBondEuro", "ZeroCouponCallBondAmer",
                           "ZeroCouponPutBondEuro", "ZeroCouponPutBondAmer"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod LRSHJM1D_STDi_TR_ZBOLRS1D =
    quorvel_method("TR_LRS1D_ZBO", kParams, CALC_LRSHJM1D_STDi_TR_ZBOLRS1D, kResults,
                   CHK_OPT_LRSHJM1D_STDi_TR_ZBOLRS1D, CHK_ok, Init);
