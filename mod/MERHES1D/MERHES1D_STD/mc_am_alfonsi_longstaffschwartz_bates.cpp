// American options under Bates by the Longstaff-Schwartz regression on
// Alfonsi paths with jumps at their exact times: a lower bound on a grid of
// exercise dates, with its standard error and confidence interval. The
// continuation values are regressed on two regressors built from Alos'
// Heston approximation of the remaining European option's price and delta.
#include "common/error_msg.h"
#include "common/record_init.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_amermc.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

// 30 exercise dates by default: the Bermudan right approximates the
// American one, and the jumps make the early-exercise premium larger than
// under Heston: on 10 dates the put lay 4.7% below its American value at
// the model's defaults, on 30 dates 1.8% (within its confidence band of
// 0.7% plus the regression's own low bias), in about two seconds. The call
// spread, whose cap is crossed between dates, loses about 1.2/sqrt(dates)
// of the American value (3.6% on 30 dates).
constexpr QuorvelVarList kParams = hes1d_am_ls_interval_params(100000, 30, &QuorvelEnumRNGs);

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
  AlfonsiAmLower low;
  if (const int st =
          alfonsi_am_longstaff_schwartz(p, met->Par[HES1D_AM_LSI_CONFIDENCE].Vvalue.V_DOUBLE, &low))
    return st;
  hes1d_am_write_lower(met, low);
  return 0;
}

int CHK_OPT_MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates(Option *opt, Model *) {
  return opt->OptionParams[STD_EXERCISE].Vvalue.V_INT == 1 ? 0 : 1;
}

PricingMethod MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates =
    quorvel_method("MC_AM_Alfonsi_LongstaffSchwartz_Bates", kParams,
                   CALC_MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates, kHes1dAmLowerResults,
                   CHK_OPT_MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates, CHK_ok,
                   quorvel_method_init_help<kParams, kHelp>);
