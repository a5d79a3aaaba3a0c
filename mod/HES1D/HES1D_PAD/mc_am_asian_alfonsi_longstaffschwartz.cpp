// American fixed-strike Asian call or put under Heston by the
// Longstaff-Schwartz regression on Alfonsi paths: a lower bound with its
// confidence interval. The continuation values of the paths in the
// money are regressed on the Black-Scholes value of the remaining Asian
// option at the expected terminal volatility and on the running average.
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad_amermc.h"

namespace {

// 100 exercise dates on 70000 paths by default: the Bermudan right
// approximates the American one, and the put's Bermudan value rises slowly
// with the dates (4.9% below the American value on 25 dates, 3.7% on 50,
// about 2.6% on 100, where the regression's rule stops gaining: 150 and 200
// dates price the same), in about two and a half seconds for the put and
// three and a half for the call (more of its paths in the money).
constexpr QuorvelVarList kParams = hes1d_am_ls_interval_params(70000, 100, &QuorvelEnumRNGs);
constexpr auto kHes1dAmLsiConfidence =
    quorvel_param<double>(kParams, HES1D_AM_LSI_CONFIDENCE, "Confidence Value");

}  // namespace

int CALC_HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d(void *Opt, void *Mod,
                                                               PricingMethod *met) {
  AlfonsiAmProblem p;
  NumFunc_2 *payoff = nullptr;
  Hes1dPadSeason season;
  if (const int err =
          hes1d_pad_am_start(Opt, Mod, met, kHes1dAmLsIntervalPositions, &p, &payoff, &season))
    return err;
  const Hes1dPadStrikeSwap strike(payoff, season.K);
  AlfonsiAmLower lower;
  if (const int err = alfonsi_am_longstaff_schwartz(p, kHes1dAmLsiConfidence(met->Par), &lower))
    return err;
  hes1d_am_write_lower(met, lower);
  return 0;
}

PricingMethod HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d =
    quorvel_method("MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d", kParams,
                   CALC_HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d, kHes1dAmLowerResults,
                   quorvel_chk_accepts<hes1d_pad_am_option>, CHK_ok, quorvel_method_init<kParams>);
