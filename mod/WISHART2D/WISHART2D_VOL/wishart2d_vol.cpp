// The pricing record WISHART2D_VOL: its method table and the mixing check.
#include "mod/WISHART2D/WISHART2D_VOL/wishart2d_vol.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int WISHART2D_VOL_ChkMix(Option *opt, Model *mod) {
  const double now = kWishart2dCurrentDate(mod->ModelParams);
  const double maturity = kVolMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *WISHART2D_VOL_methods[] = {&WISHART2D_VOL_MC_WISHARTVOL, nullptr};

DynamicTest *WISHART2D_VOL_tests[] = {nullptr};

Pricing WISHART2D_VOL_pricing = {"WISHART2D_VOL", WISHART2D_VOL_methods, WISHART2D_VOL_tests,
                                 WISHART2D_VOL_ChkMix};
