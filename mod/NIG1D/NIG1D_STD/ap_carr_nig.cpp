// European call and put under the normal inverse Gaussian model by a
// Fourier integral of the difference between the model's and a
// Black-Scholes characteristic function (volatility 0.2), added to the
// Black-Scholes price.

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/levy_pide/fourier_control.h"
#include "common/math/levy_pide/levy_measure.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"

namespace {

// Cell width of the measure's jump table, which this method does not read.
constexpr double kMeasureStep = 0.1;

}  // namespace

int CALC_NIG1D_STD_AP_CarrNIG(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dInputs in = nig1d_inputs(Opt, Mod);
  const Nig1dModelInputs &m = in.m;
  const double K = in.K(), T = in.T;
  if (!(m.moment_margin() > 0.0)) {
    Fprintf(0,
            "The NIG price has no finite mean: 1 - 2 Kappa Theta - Kappa Sigma^2 must be "
            "positive\n");
    return COMPUTATION_FAILED;
  }
  if (!(m.sigma > 0.0 && m.kappa > 0.0 && m.S > 0.0 && K > 0.0 && T > 0.0)) {
    Fprintf(0, "AP_Carr_NIG needs positive Sigma, Kappa, spot, strike and maturity\n");
    return COMPUTATION_FAILED;
  }
  return quorvel_guard([&] {
    const NIG_measure measure(m.theta, m.sigma, m.kappa, kMeasureStep);
    if (measure.status != 0) return measure.status;
    if (const int err = fourier_control_check("AP_Carr_NIG", measure.var_rate * T)) return err;
    const FourierControlResult res =
        fourier_control_price(measure, m.S, K, T, m.r, m.q, in.payoff->Compute == Put);
    kResPrice(met->Res) = res.price;
    kResDelta(met->Res) = res.delta;
    return quorvel_finite({res.price, res.delta});
  });
}

PricingMethod NIG1D_STD_AP_CarrNIG = quorvel_method(
    "AP_Carr_NIG", quorvel_no_params, CALC_NIG1D_STD_AP_CarrNIG, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<quorvel_no_params>);
