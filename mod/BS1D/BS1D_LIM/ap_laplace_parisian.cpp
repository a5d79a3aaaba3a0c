// European Parisian single-barrier calls and puts by numerical inversion of
// the Laplace transform of their price in the time to maturity; the delta is
// a forward difference in the spot.
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/BS1D_LIM/parisian_laplace_params.h"
#include "mod/BS1D/bs1d_parisian_laplace.h"

namespace {

constexpr const QuorvelVarList &kParams = bs1d_parisian_laplace_params;

}  // namespace

int CALC_BS1D_LIM_AP_LaplaceParisian(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  const VAR *opt = static_cast<const VAR *>(Opt);
  const double D = kLimLimitDelay(kLimLimit(opt)->Par);
  const double h = kParDeltaIncrement(met->Par);
  const int N = kParSumTruncation(met->Par);
  const int M = kParWindowAverage(met->Par);
  parisian_t record{in.K, in.tau, 0, D, 0, in.L, in.sigma, in.r, in.q, in.S};
  // Codes 1 to 8: calls then puts, each down-in, down-out, up-in, up-out.
  const int code =
      (in.payoff->Compute == Put ? 5 : 1) + (in.up != 0 ? 2 : 0) + (in.in != 0 ? 0 : 1);
  double price = 0, shifted = 0;
  if (int err = SingleParisian(code, &record, N, M, &price)) return err;
  record.x = in.S * (1 + h);
  if (int err = SingleParisian(code, &record, N, M, &shifted)) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = (shifted - price) / (in.S * h);
  return 0;
}

int CHK_OPT_BS1D_LIM_AP_LaplaceParisian(Option *opt, Model *) {
  const VAR *o = opt->OptionParams;
  if (kLimRebateFlag(o) != 1) return 1;
  if (kLimExercise(o) != 0) return 1;
  return kLimParisian(o) == 1 ? 0 : 1;
}

PricingMethod BS1D_LIM_AP_LaplaceParisian = quorvel_method(
    "AP_Laplace_Parisian", kParams, CALC_BS1D_LIM_AP_LaplaceParisian, quorvel_price_delta,
    CHK_OPT_BS1D_LIM_AP_LaplaceParisian, CHK_ok, quorvel_method_init<kParams>);
