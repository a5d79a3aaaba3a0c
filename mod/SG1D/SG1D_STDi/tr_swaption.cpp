// European payer (put) or receiver (call) swaption on the squared-Gaussian
// tree: equal steps up to the option maturity, where the coupon bond comes
// from the closed-form conditional bond prices; the option on it at par is
// rolled back to today.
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

int CALC_SG1D_STDi_TR_SwaptionSG1D(void *Opt, void *Mod, PricingMethod *met) {
  const Sg1dInputs m = sg1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    const double T = in.T - m.t, S = in.S - m.t;
    Sg1dCurve curve;
    if (int err = sg1d_curve(Mod, S, &curve)) return err;
    if (int err = sg1d_check_fit(&curve.zc, m.a, m.sigma, S)) return err;
    Sg1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid(&t.tree, steps, T)) return err;
    if (int err = sg1d_tree_build(&t, &curve.zc)) return err;
    StdiPayoff unit(Opt, 1.0);
    double value = 0.0;
    if (int err = tr_sg1d_swaption(&t, &curve.zc, &unit.f, T, S, in.delta, in.X, &value))
      return err;
    price = in.N * value;
    return quorvel_finite({price});
  });
}

int CHK_OPT_SG1D_STDi_TR_SwaptionSG1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverSwaption") == 0
             ? 0
             : 1;
}

PricingMethod SG1D_STDi_TR_SwaptionSG1D =
    quorvel_method("TR_SquareGaussian1d_Swaption", kParams, CALC_SG1D_STDi_TR_SwaptionSG1D,
                   kResults, CHK_OPT_SG1D_STDi_TR_SwaptionSG1D, CHK_ok, Init);
