// American fixed-strike Asian call or put under Bates by regression on
// Alfonsi paths with the duality upper bound: the Longstaff-Schwartz lower
// bound on the Black-Scholes Asian value and the running average, then the duality gap of the
// regression policy from nested one-period simulations; the result is the
// midpoint of the two bounds. An averaging period that has begun is priced
// as the option on the average of the scaled spot with the effective
// strike, which the payoff holds while the run lasts.
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/MERHES1D/MERHES1D_PAD/merhes1d_pad.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_amermc.h"

namespace {

// 25 exercise dates by default: the Bermudan right approximates the
// American one, and the put's Bermudan value converges like 1/dates (on 10
// dates it lay 10% below the American value, on 25 about 4%), in about two
// seconds. 80000 primal paths: at 50000 the Asian put's standard error was
// 1.1% of its value (0.0147 on 1.345), at 80000 it is 0.86%.
constexpr QuorvelVarList kParams = hes1d_am_ab_params(80000, 25, &QuorvelEnumRNGs);

constexpr char kHelp[] = "mc_am_asian_alfonsi_andersenbroadie_merhes";

}  // namespace

int CALC_MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates(void *Opt, void *Mod,
                                                                PricingMethod *met) {
  // "N Exercise Dates" below 2 is raised to 2 in the record.
  AlfonsiAmProblem p;
  NumFunc_2 *payoff = nullptr;
  Hes1dPadSeason season;
  if (const int err = merhes1d_pad_am_start(
          Opt, Mod, hes1d_am_read_settings(met, kHes1dAmAbPositions), &p, &payoff, &season))
    return err;
  // The user's strike comes back on every return below.
  const Hes1dPadStrikeSwap strike(payoff, season.K);
  return hes1d_am_price_bounds(p, met);
}

PricingMethod MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates = quorvel_method(
    "MC_Am_Asian_Alfonsi_AndersenBroadie_Bates", kParams,
    CALC_MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates, kHes1dAmPriceErrorResults,
    quorvel_chk_accepts<merhes1d_pad_am_option>, CHK_ok, quorvel_method_init_help<kParams, kHelp>);
