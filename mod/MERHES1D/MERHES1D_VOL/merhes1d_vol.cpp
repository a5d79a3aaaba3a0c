// The pricing record MERHES1D_VOL: its mixing check and its (empty) method
// table.
#include "mod/MERHES1D/MERHES1D_VOL/merhes1d_vol.h"

#include "common/error_msg.h"

int MERHES1D_VOL_ChkMix(Option *opt, Model *mod) {
  const double now = mod->ModelParams[MERHES1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  const double maturity = opt->OptionParams[VOL_MATURITY].Vvalue.V_DOUBLE;
  if (!(now < maturity)) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

PricingMethod *MERHES1D_VOL_methods[] = {nullptr};

DynamicTest *MERHES1D_VOL_tests[] = {nullptr};

Pricing MERHES1D_VOL_pricing = {"MERHES1D_VOL", MERHES1D_VOL_methods, MERHES1D_VOL_tests,
                                MERHES1D_VOL_ChkMix};
