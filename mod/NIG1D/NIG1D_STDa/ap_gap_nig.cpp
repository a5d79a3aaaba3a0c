// The gap risk of a portfolio rebalanced at n dates under the normal
// inverse Gaussian model: one-period puts summed over the periods reached
// without a fall of the asset below the fraction a (see
// common/math/levy_pide/gap_risk.h).
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/levy_pide/gap_risk.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/NIG1D/NIG1D_STDa/nig1d_stda.h"
#include "opt/STDa/STDa.h"

namespace {

// Cell width of the measure's jump table, which the Fourier integrals do
// not read.
constexpr double kMeasureStep = 0.1;

}  // namespace

int CALC_NIG1D_STDa_AP_GAP_NIG(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Nig1dModelInputs m = nig1d_model_inputs(Mod);
  const NumFunc_1 *payoff = kStdaPayoff(opt);
  const double K = kStdaPayoffStrike(payoff->Par);
  const double T = kStdaMaturity(opt) - m.t0;
  if (K > m.S) return GAP_SHOULD_BE_NEGATIVE;
  if (!(m.moment_margin() > 0.0)) {
    Fprintf(0,
            "The NIG price has no finite mean: 1 - 2 Kappa Theta - Kappa Sigma^2 must be "
            "positive\n");
    return COMPUTATION_FAILED;
  }
  return quorvel_guard([&] {
    const NIG_measure measure(m.theta, m.sigma, m.kappa, kMeasureStep);
    if (measure.status != 0) return measure.status;
    return levy_gap("AP_GAP_NIG", measure, m.S, K, T, kStdaNumberOfMonitoringDates(opt),
                    kStdaAlpha(opt), m.r, m.q, &kResPrice(met->Res), &kResDelta(met->Res));
  });
}

static constexpr QuorvelAccepts NIG1D_STDa_AP_GAP_NIG_accepts = quorvel_accepts({"Gap"});

PricingMethod NIG1D_STDa_AP_GAP_NIG =
    quorvel_method("AP_GAP_NIG", quorvel_no_params, CALC_NIG1D_STDa_AP_GAP_NIG, quorvel_price_delta,
                   quorvel_chk_accepts<NIG1D_STDa_AP_GAP_NIG_accepts>, CHK_split,
                   quorvel_method_init<quorvel_no_params>);
