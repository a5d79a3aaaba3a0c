// European call and put of the two-hypergeometric model by the second-order
// expansion in eps: price, implied volatility and delta. One body serves both
// records; each accepts its own option.
#include <cstring>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/TWOHYPERGEOMETRIC1D/TWOHYPERGEOMETRIC1D_STD/twohypergeometric1d_std.h"

namespace {

// Offers a call method and a put method over one shared calculation. The calculation reads the
// option and model arrays into an input struct, runs the expansion and, only when that returns 0,
// copies the three numbers into the result slots numbered here. Call or put is decided from the
// payoff while the inputs are read; the acceptance check of each record admits just its own option
// name.
enum { RES_TH_PRICE = 0, RES_TH_IMPLIED_VOL = 1, RES_TH_DELTA = 2 };

// The order must follow the enum above, since each accessor below pairs a position with a label.
constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Implied Volatility"), quorvel_result("Delta")});
constexpr auto kResultThPrice = quorvel_param<double>(kResults, RES_TH_PRICE, "Price");
constexpr auto kResultThImpliedVol =
    quorvel_param<double>(kResults, RES_TH_IMPLIED_VOL, "Implied Volatility");
constexpr auto kResultThDelta = quorvel_param<double>(kResults, RES_TH_DELTA, "Delta");

constexpr char kHelp[] = "ap_callprivaultshe_2hypergeom";

int CALC_TWOHYPERGEOMETRIC1D_STD_AP_PRIVAULTSHE(void *Opt, void *Mod, PricingMethod *met) {
  TwoHyperGeometricResults res;
  if (int err = two_hypergeometric_expansion(two_hypergeometric_inputs(Opt, Mod), &res)) return err;
  kResultThPrice(met->Res) = res.price;
  kResultThImpliedVol(met->Res) = res.implied_vol;
  kResultThDelta(met->Res) = res.delta;
  return 0;
}

// The flag selects the option name at compile time: true gives CallEuro, false gives PutEuro.
template <bool Call>
constexpr QuorvelAccepts TWOHYPERGEOMETRIC1D_STD_AP_PRIVAULTSHE_accepts =
    quorvel_accepts({Call ? "CallEuro" : "PutEuro"});

}  // namespace

PricingMethod TWOHYPERGEOMETRIC1D_STD_AP_CALLPRIVAULTSHE = quorvel_method(
    "AP_CALLPRIVAULTSHE", quorvel_no_params, CALC_TWOHYPERGEOMETRIC1D_STD_AP_PRIVAULTSHE, kResults,
    quorvel_chk_accepts<TWOHYPERGEOMETRIC1D_STD_AP_PRIVAULTSHE_accepts<true>>, CHK_ok,
    quorvel_method_init_help<quorvel_no_params, kHelp>);
PricingMethod TWOHYPERGEOMETRIC1D_STD_AP_PUTPRIVAULTSHE = quorvel_method(
    "AP_PUTPRIVAULTSHE", quorvel_no_params, CALC_TWOHYPERGEOMETRIC1D_STD_AP_PRIVAULTSHE, kResults,
    quorvel_chk_accepts<TWOHYPERGEOMETRIC1D_STD_AP_PRIVAULTSHE_accepts<false>>, CHK_ok,
    quorvel_method_init_help<quorvel_no_params, kHelp>);
