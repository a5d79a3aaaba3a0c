// American options by the Longstaff-Schwartz regression on Alfonsi paths:
// a lower bound from a Bermudan right on an even grid of exercise dates. Going
// backward, the discounted cash flows of the paths that are in the money are
// regressed on the spot and the variance (scaled by S0 and V0), and a path
// exercises where its discounted payoff beats the fitted continuation.
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"

namespace {

// 100 exercise dates by default: the Bermudan right approximates the
// American one, and on 20 dates it lies 4.5 % below the American put at the
// model's defaults (0.2 % on 100).
constexpr QuorvelVarList kParams = hes1d_am_ls_params(50000, 100, &QuorvelEnumMCRNGs);

}  // namespace

int CALC_HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  AlfonsiAmProblem p;
  p.s = hes1d_am_read_settings(met, kHes1dAmLsPositions);
  if (const int err = hes1d_am_check(in, p.s, true)) return err;
  p.model = hes1d_am_model(in);
  p.T = in.T;
  NumFunc_1 *payoff = in.payoff;
  p.payoff = [payoff](double S, double) { return hes1d_am_payoff(payoff, S); };
  // The in-the-money paths of a date are regressed on S/S0 and V/V0.
  p.in_the_money_only = true;
  const double S0 = in.S, VS = hes1d_am_variance_scale(in);
  p.regressors = [S0, VS](double S, double V, double, int, double, double x[2]) {
    x[0] = S / S0;
    x[1] = V / VS;
  };
  AlfonsiAmLower lower;
  if (const int err = alfonsi_am_longstaff_schwartz(p, 0.95, &lower)) return err;
  kHes1dAmResPrice(met->Res) = lower.price;
  kHes1dAmResErrorPrice(met->Res) = lower.error;
  return 0;
}

static constexpr QuorvelAccepts HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_accepts =
    quorvel_accepts_exercise(STD_EXERCISE, 1);

PricingMethod HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz =
    quorvel_method("MC_AM_Alfonsi_LongstaffSchwartz", kParams,
                   CALC_HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz, kHes1dAmPriceErrorResults,
                   quorvel_chk_accepts<HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_accepts>, CHK_ok,
                   quorvel_method_init<kParams>);
