// European or American option on a zero-coupon bond on the tree: about the
// given number of equal steps up to the bond maturity with the option's
// maturity a grid date, the bond valued on the tree, the option's payoff
// (with its own strike) at the option maturity, rolled back with early
// exercise when the option's exercise flag is set; the nominal is not
// applied.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/BLACKKARASINSKI1D/BLACKKARASINSKI1D_STDi/blackkarasinski1d_stdi.h"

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

int CALC_BlackKarasinski1D_STDi_TR_ZBOBK1D(void *Opt, void *Mod, PricingMethod *met) {
  const Bk1dInputs m = bk1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    // The curve is tested up to the option maturity; bond prices beyond it
    // are extrapolated by the curve.
    const double T = in.T - m.t, S = in.S - m.t;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    RateCurve curve;
    if (int err = bk1d_curve(Mod, T, &curve)) return err;
    Bk1dTree t(m.a, m.sigma);
    if (int err = short_rate_tree_expiry_grid(&t, steps, T, S)) return err;
    if (int err = bk1d_tree_build(&t, &curve.zc)) return err;
    if (int err = tr_bk1d_zcoption(&t, opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1,
                                   opt[STDI_EXERCISE].Vvalue.V_INT, T, &price))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_BlackKarasinski1D_STDi_TR_ZBOBK1D(Option *opt, Model *) {
  for (const char *name : {"ZeroCouponCallBondEuro", "ZeroCouponCallBondAmer",
                           "ZeroCouponPutBondEuro", "ZeroCouponPutBondAmer"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod BlackKarasinski1D_STDi_TR_ZBOBK1D =
    quorvel_method("TR_BlackKarasinski1d_ZBO", kParams, CALC_BlackKarasinski1D_STDi_TR_ZBOBK1D,
                   kResults, CHK_OPT_BlackKarasinski1D_STDi_TR_ZBOBK1D, CHK_ok, Init);
