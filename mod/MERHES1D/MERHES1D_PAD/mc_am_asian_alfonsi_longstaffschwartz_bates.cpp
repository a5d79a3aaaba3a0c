// American fixed-strike Asian call or put under Bates by the
// Longstaff-Schwartz regression on Alfonsi paths with jumps at their exact
// times: a lower bound with its confidence interval. The continuation
// values of the paths in the money are regressed on the lognormal
// Black-Scholes value of the remaining Asian option at the expected
// terminal volatility and on the running average. An averaging period that has begun is priced as
// the option on the average of the scaled spot with the effective strike, which the payoff holds
// while the run lasts.
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/MERHES1D/MERHES1D_PAD/merhes1d_pad.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_amermc.h"

namespace {

// 25 exercise dates by default: the Bermudan right approximates the
// American one, and the put's Bermudan value converges like 1/dates (on 10
// dates it lay 10% below the American value, on 25 about 4%), in about two
// seconds.
constexpr QuorvelVarList kParams = hes1d_am_ls_interval_params(100000, 25, &QuorvelEnumRNGs);
constexpr auto kHes1dAmLsiConfidence =
    quorvel_param<double>(kParams, HES1D_AM_LSI_CONFIDENCE, "Confidence Value");

constexpr char kHelp[] = "mc_am_asian_alfonsi_longstaffschwartz_merhes";

}  // namespace

int CALC_MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates(void *Opt, void *Mod,
                                                                  PricingMethod *met) {
  // "N Exercise Dates" below 2 is raised to 2 in the record.
  AlfonsiAmProblem p;
  NumFunc_2 *payoff = nullptr;
  Hes1dPadSeason season;
  if (const int err = merhes1d_pad_am_start(
          Opt, Mod, hes1d_am_read_settings(met, kHes1dAmLsIntervalPositions), &p, &payoff, &season))
    return err;
  // The user's strike comes back on every return below.
  const Hes1dPadStrikeSwap strike(payoff, season.K);
  AlfonsiAmLower low;
  if (const int st = alfonsi_am_longstaff_schwartz(p, kHes1dAmLsiConfidence(met->Par), &low))
    return st;
  hes1d_am_write_lower(met, low);
  return 0;
}

PricingMethod MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates = quorvel_method(
    "MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates", kParams,
    CALC_MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates, kHes1dAmLowerResults,
    quorvel_chk_accepts<merhes1d_pad_am_option>, CHK_ok, quorvel_method_init_help<kParams, kHelp>);
