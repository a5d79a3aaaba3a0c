// The pricing record BSDISDIV1D_STD: its method table in menu order and the
// mixing check.
#include "mod/BSDISDIV1D/BSDISDIV1D_STD/bsdisdiv1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int BSDISDIV1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kBsdisdiv1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // Equal dates have to be refused too: T would be 0, so a tree's dt is 0, u and d are both 1, and
  // its probability divides by u - d = 0.
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

int bsdisdiv1d_std_inputs(void *Opt, void *Mod, BsdisdivStdInputs *in) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const int status = bsdisdiv1d_model_inputs(static_cast<const VAR *>(Mod), &in->m);
  // Needs t0, so the model is read first. Dividend dates count from the current date and T must
  // too: maturity 1.5 at current date 0.5 gives T = 1, with a dividend at 0.5 halfway.
  in->T = kStdMaturity(opt) - in->m.t0;
  in->payoff = kStdPayoff(opt);
  in->american = kStdExercise(opt);
  return status;
}

// Menu order.
PricingMethod *BSDISDIV1D_STD_methods[] = {
    &BSDISDIV1D_STD_AP_EtoreGobet, &BSDISDIV1D_STD_TR_Vellekoop,
    &BSDISDIV1D_STD_TR_SingularPoints_Up, &BSDISDIV1D_STD_TR_SingularPoints_Down, nullptr};

DynamicTest *BSDISDIV1D_STD_tests[] = {nullptr};

Pricing BSDISDIV1D_STD_pricing = {"BSDISDIV1D_STD", BSDISDIV1D_STD_methods, BSDISDIV1D_STD_tests,
                                  BSDISDIV1D_STD_ChkMix};
