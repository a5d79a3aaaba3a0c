// European or American option on a zero-coupon bond on the squared-Gaussian
// tree: about the given number of equal steps up to the bond maturity, the
// option's maturity a grid date; the nominal is not applied.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"
#include "mod/rate_checks/rate_curve.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 500)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_SG1D_STDi_TR_ZBOSG1D(void *Opt, void *Mod, PricingMethod *met) {
  const Sg1dInputs m = sg1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    const double T = in.T - m.t, S = in.S - m.t;
    // The curve is tested up to the option maturity.
    Sg1dCurve curve;
    if (int err = sg1d_curve(Mod, T, &curve)) return err;
    Sg1dTree t(m.a, m.sigma);
    if (int err = short_rate_tree_expiry_grid(&t, steps, T, S)) return err;
    if (int err = sg1d_tree_build(&t, &curve.zc)) return err;
    const VAR *opt = static_cast<const VAR *>(Opt);
    if (int err = tr_sg1d_zcoption(&t, opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1,
                                   opt[STDI_EXERCISE].Vvalue.V_INT, T, &price))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_SG1D_STDi_TR_ZBOSG1D(Option *opt, Model *) {
  for (const char *name : {"ZeroCouponCallBondEuro", "ZeroCouponCallBondAmer",
                           "ZeroCouponPutBondEuro", "ZeroCouponPutBondAmer"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod SG1D_STDi_TR_ZBOSG1D =
    quorvel_method("TR_SquareGaussian1d1d_ZBO", kParams, CALC_SG1D_STDi_TR_ZBOSG1D, kResults,
                   CHK_OPT_SG1D_STDi_TR_ZBOSG1D, CHK_ok, Init);
