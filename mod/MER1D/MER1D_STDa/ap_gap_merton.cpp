// The gap risk of a portfolio rebalanced at n dates under the Merton model:
// one-period puts summed over the periods reached without a fall of the
// asset below the fraction a (see common/math/levy_pide/gap_risk.h).
#include <cmath>

#include "common/compute_guard.h"
#include "common/math/levy_pide/gap_risk.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/MER1D/MER1D_STDa/mer1d_stda.h"

namespace {

// Cell width of the measure's jump table, which the Fourier integrals do
// not read.
constexpr double kMeasureStep = 0.1;

}  // namespace

int CALC_MER1D_STDa_AP_GAP_MERTON(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Mer1dModelInputs m = mer1d_model_inputs(Mod);
  const NumFunc_1 *payoff = kStdaPayoff(opt);
  const double K = kStdaPayoffStrike(payoff->Par);
  const double T = kStdaMaturity(opt) - m.t0;
  return quorvel_guard([&] {
    // The jump log-size is normal with mean m and variance v, as in every
    // Merton method.
    const Merton_measure measure(m.m, std::sqrt(m.v), m.lambda, m.sigma, kMeasureStep);
    if (measure.status != 0) return measure.status;
    return levy_gap("AP_GAP_MERTON", measure, m.S, K, T, kStdaNumberOfMonitoringDates(opt),
                    kStdaAlpha(opt), m.r, m.d, &kResPrice(met->Res), &kResDelta(met->Res));
  });
}

static constexpr QuorvelAccepts MER1D_STDa_AP_GAP_MERTON_accepts = quorvel_accepts({"Gap"});

PricingMethod MER1D_STDa_AP_GAP_MERTON =
    quorvel_method("AP_GAP_MERTON", quorvel_no_params, CALC_MER1D_STDa_AP_GAP_MERTON,
                   quorvel_price_delta, quorvel_chk_accepts<MER1D_STDa_AP_GAP_MERTON_accepts>,
                   CHK_split, quorvel_method_init<quorvel_no_params>);
