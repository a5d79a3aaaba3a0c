// American options under Bates by the Longstaff-Schwartz regression on
// Alfonsi paths with jumps at their exact times: a lower bound on a grid of
// exercise dates, with its standard error and confidence interval. The
// continuation values are regressed on two regressors built from Alos'
// Heston approximation of the remaining European option's price and delta.
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_amermc.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

// 120 exercise dates and 40000 paths by default: the Bermudan right
// approximates the American one, and the jumps make the early-exercise
// premium larger than under Heston (on 10 dates the put lay 4.7% below its
// American value, on 30 dates 1.8%). The call spread is exercised when the
// spot first reaches its cap, which the paths cross between dates and
// exercise late: a loss of about 1.2/sqrt(dates) of the American value
// (3.6% on 30 dates, 2.4% on 60, 1.5% on 120), which sets the date count; at
// a cost of paths times dates, 40000 paths keep the run within about three
// seconds with a standard error of 0.3% of the spread.
constexpr QuorvelVarList kParams = hes1d_am_ls_interval_params(40000, 120, &QuorvelEnumRNGs);
constexpr auto kHes1dAmLsiConfidence =
    quorvel_param<double>(kParams, HES1D_AM_LSI_CONFIDENCE, "Confidence Value");

constexpr char kHelp[] = "mc_am_alfonsi_longstaffschwartz_merhes";

}  // namespace

int CALC_MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates(void *Opt, void *Mod,
                                                            PricingMethod *met) {
  const Merhes1dInputs in = merhes1d_inputs(Opt, Mod);
  // Fewer than two dates leave no period: they are raised to two, today and
  // maturity.
  AlfonsiAmProblem p;
  if (const int err = merhes1d_am_problem(
          in.m, in.T, hes1d_am_read_settings(met, kHes1dAmLsIntervalPositions), true, &p))
    return err;
  hes1d_am_vanilla(in.payoff, &p);
  p.in_the_money_only = true;
  AlfonsiAmLower low;
  if (const int st = alfonsi_am_longstaff_schwartz(p, kHes1dAmLsiConfidence(met->Par), &low))
    return st;
  hes1d_am_write_lower(met, low);
  return 0;
}

static constexpr QuorvelAccepts MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates_accepts =
    quorvel_accepts_exercise(STD_EXERCISE, 1);

PricingMethod MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates =
    quorvel_method("MC_AM_Alfonsi_LongstaffSchwartz_Bates", kParams,
                   CALC_MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates, kHes1dAmLowerResults,
                   quorvel_chk_accepts<MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates_accepts>,
                   CHK_ok, quorvel_method_init_help<kParams, kHelp>);
