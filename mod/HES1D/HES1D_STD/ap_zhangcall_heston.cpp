// European call by Zhang's zero-rate expansion, with its implied volatility
// and delta. Its option check refuses every option, so the menus never offer
// it; it runs when called directly.
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D/HES1D_STD/hes1d_zhang.h"

namespace {

constexpr char kHelp[] = "AP_zhang_call";

}  // namespace

int CALC_HES1D_STD_AP_ZhangCall_Heston(void *Opt, void *Mod, PricingMethod *met) {
  return hes1d_std_zhang(Opt, Mod, met, true);
}

int CHK_OPT_HES1D_STD_AP_ZhangCall_Heston(Option *, Model *) { return -1; }

PricingMethod HES1D_STD_AP_ZhangCall_Heston =
    quorvel_method("AP_ZhangCall_Heston", quorvel_no_params, CALC_HES1D_STD_AP_ZhangCall_Heston,
                   kHes1dZhangResults,
                   CHK_OPT_HES1D_STD_AP_ZhangCall_Heston, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
