// European Parisian double-barrier calls and puts by numerical inversion of
// the Laplace transform of their price in the time to maturity; the delta is
// a forward difference in the spot. One window, the lower limit's "Delay",
// serves both limits.
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_LIM/parisian_laplace_params.h"
#include "mod/BS1D/bs1d_parisian_laplace.h"

namespace {

constexpr const QuorvelVarList &kParams = bs1d_parisian_laplace_params;

// The Euler summation averages the last partial sums of the inversion with
// binomial weights: its error falls as 2^-M, but beside the price of a
// contract nearly knocked out it stays large at small M (5 terms leave the
// price 9% off at volatility 0.4, 18% over 3 years; 6 terms 1% and 2%).
constexpr int kFewestAveraged = 6;

}  // namespace

int CALC_BS1D_DOUBLIM_AP_LaplaceDoubleParisian(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(Opt, Mod);
  const double L = kDoublimLowerLimitLevel(in.lower->Par);
  const double D = kDoublimLowerLimitDelay(in.lower->Par);
  const double U = kDoublimUpperLimitLevel(in.upper->Par);
  const double h = kParDeltaIncrement(met->Par);
  const int N = kParSumTruncation(met->Par);
  const int M = kParWindowAverage(met->Par);
  if (const int st = quorvel_count_range_check(
          "AP_Laplace_Double_Parisian", "window average", M, kFewestAveraged, PARISIAN_MAX_TERMS,
          "(fewer averaged partial sums leave the inversion's error over 5% of the price; the "
          "binomial weights take at most that many)");
      st != 0)
    return st;
  parisian_double_t record{in.K(), in.T, D, L, U, in.sigma, in.r, in.q, in.S};
  const int type = (in.payoff->Compute == Put ? 3 : 1) + (in.in == 0 ? 1 : 0);
  double price = 0, shifted = 0;
  if (int err = DoubleParisian(type, &record, N, M, &price)) return err;
  record.S = in.S * (1 + h);
  if (int err = DoubleParisian(type, &record, N, M, &shifted)) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = (shifted - price) / (in.S * h);
  return 0;
}

int CHK_OPT_BS1D_DOUBLIM_AP_LaplaceDoubleParisian(Option *opt, Model *) {
  const VAR *o = opt->OptionParams;
  return kDoublimTwoStep(o) == 0 && kDoublimRebateFlag(o) == 1 && kDoublimExercise(o) == 0 &&
                 kDoublimParisian(o) == 1
             ? 0
             : 1;
}

// No help hint: the method's own document is found by its name.
PricingMethod BS1D_DOUBLIM_AP_LaplaceDoubleParisian = quorvel_method(
    "AP_Laplace_Double_Parisian", kParams, CALC_BS1D_DOUBLIM_AP_LaplaceDoubleParisian,
    quorvel_price_delta, CHK_OPT_BS1D_DOUBLIM_AP_LaplaceDoubleParisian, CHK_ok,
    quorvel_method_init<kParams>);
