// The pricing record CGMY1D_STD: its method table in menu order and the
// mixing check.
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"

#include "common/error_msg.h"

int CGMY1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = mod->ModelParams[CGMY1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  const double maturity = opt->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  // An equal date, or a NaN on either side, is refused too.
  if (!(now < maturity)) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

// Menu order.
PricingMethod *CGMY1D_STD_methods[] = {&CGMY1D_STD_AP_Cosine_Euro, &CGMY1D_STD_AP_Cosine_Amer,
                                       &CGMY1D_STD_AP_PARFT, nullptr};

DynamicTest *CGMY1D_STD_tests[] = {nullptr};

Pricing CGMY1D_STD_pricing = {"CGMY1D_STD", CGMY1D_STD_methods, CGMY1D_STD_tests,
                              CGMY1D_STD_ChkMix};
