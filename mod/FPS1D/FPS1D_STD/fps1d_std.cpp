// The pricing record FPS1D_STD and its mixing check.
#include "mod/FPS1D/FPS1D_STD/fps1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "mod/FPS1D/fps1d.h"
#include "opt/STD/STD.h"

int FPS1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kFps1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

PricingMethod *FPS1D_STD_methods[] = {&FPS1D_STD_MC_FPS, nullptr};

namespace {
DynamicTest *FPS1D_STD_tests[] = {nullptr};
}  // namespace

Pricing FPS1D_STD_pricing = {"FPS1D_STD", FPS1D_STD_methods, FPS1D_STD_tests, FPS1D_STD_ChkMix};
