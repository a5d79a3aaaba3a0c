// The gap risk of a portfolio rebalanced at n dates under the Variance
// Gamma model: one-period puts summed over the periods reached without a
// fall of the asset below the fraction a (see
// common/math/levy_pide/gap_risk.h).

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/levy_pide/gap_risk.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STDa/variancegamma1d_stda.h"
#include "opt/STDa/STDa.h"

namespace {

// Cell width of the measure's jump table, which the Fourier integrals do
// not read.
constexpr double kMeasureStep = 0.1;
// The characteristic function of a period decays like |u|^(-2 D/kappa).
constexpr bool kPowerDecay = true;

}  // namespace

int CALC_VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Vg1dModelInputs m = vg1d_model_inputs(Mod);
  const NumFunc_1 *payoff = kStdaPayoff(opt);
  const double K = kStdaPayoffStrike(payoff->Par);
  const double T = kStdaMaturity(opt) - m.t0;
  if (K > m.S) return GAP_SHOULD_BE_NEGATIVE;
  if (const int err = vg1d_check_model(m.sigma, m.theta, m.kappa)) return err;
  return quorvel_guard([&] {
    const VG_measure measure(m.theta, m.sigma, m.kappa, kMeasureStep);
    if (measure.status != 0) return measure.status;
    return levy_gap("AP_GAP_VARIANCEGAMMA", measure, m.S, K, T, kStdaNumberOfMonitoringDates(opt),
                    kStdaAlpha(opt), m.r, m.d, &kResPrice(met->Res), &kResDelta(met->Res),
                    kPowerDecay);
  });
}

static constexpr QuorvelAccepts VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA_accepts =
    quorvel_accepts({"Gap"});

PricingMethod VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA = quorvel_method(
    "AP_GAP_VARIANCEGAMMA", quorvel_no_params, CALC_VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA,
    quorvel_price_delta, quorvel_chk_accepts<VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA_accepts>,
    CHK_split, quorvel_method_init<quorvel_no_params>);
