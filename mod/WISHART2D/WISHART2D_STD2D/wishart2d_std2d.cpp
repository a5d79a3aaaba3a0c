// The pricing record WISHART2D_STD2D: its method table and the mixing check.
#include "mod/WISHART2D/WISHART2D_STD2D/wishart2d_std2d.h"

#include <cstring>

#include "common/date_check.h"
#include "common/error_msg.h"

int WISHART2D_STD2D_ChkMix(Option *opt, Model *mod) {
  const double now = kWishart2dCurrentDate(mod->ModelParams);
  const double maturity = kStd2dMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *WISHART2D_STD2D_methods[] = {&WISHART2D_STD2D_MC_WISHART,
                                            &WISHART2D_STD2D_MC_BaldiPisani_Wishart, nullptr};

DynamicTest *WISHART2D_STD2D_tests[] = {nullptr};

Pricing WISHART2D_STD2D_pricing = {"WISHART2D_STD2D", WISHART2D_STD2D_methods,
                                   WISHART2D_STD2D_tests, WISHART2D_STD2D_ChkMix};
