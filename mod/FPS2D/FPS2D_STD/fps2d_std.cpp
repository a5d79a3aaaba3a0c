// The pricing record FPS2D_STD and its mixing check.
#include "mod/FPS2D/FPS2D_STD/fps2d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "mod/FPS2D/fps2d.h"
#include "opt/STD/STD.h"

int FPS2D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kFps2dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

PricingMethod *FPS2D_STD_methods[] = {&FPS2D_STD_FD_NataliniBrianiFPS2D, nullptr};

namespace {
DynamicTest *FPS2D_STD_tests[] = {nullptr};
}  // namespace

Pricing FPS2D_STD_pricing = {"FPS2D_STD", FPS2D_STD_methods, FPS2D_STD_tests, FPS2D_STD_ChkMix};
