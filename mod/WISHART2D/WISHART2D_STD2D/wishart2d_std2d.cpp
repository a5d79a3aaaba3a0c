// The pricing record WISHART2D_STD2D: its method table and the mixing check.
#include "mod/WISHART2D/WISHART2D_STD2D/wishart2d_std2d.h"

#include <cstring>

#include "common/error_msg.h"

int WISHART2D_STD2D_ChkMix(Option *opt, Model *mod) {
  const double now = kWishart2dCurrentDate(mod->ModelParams);
  const double maturity = kStd2dMaturity(opt->OptionParams);
  if (now >= maturity) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

int wishart2d_std2d_accepts(const Option *opt) {
  return std::strcmp(opt->Name, "CallMaximumEuro") == 0 ||
                 std::strcmp(opt->Name, "PutMinimumEuro") == 0
             ? 0
             : 1;
}

// Menu order.
PricingMethod *WISHART2D_STD2D_methods[] = {&WISHART2D_STD2D_MC_WISHART,
                                            &WISHART2D_STD2D_MC_BaldiPisani_Wishart, nullptr};

DynamicTest *WISHART2D_STD2D_tests[] = {nullptr};

Pricing WISHART2D_STD2D_pricing = {"WISHART2D_STD2D", WISHART2D_STD2D_methods,
                                   WISHART2D_STD2D_tests, WISHART2D_STD2D_ChkMix};
