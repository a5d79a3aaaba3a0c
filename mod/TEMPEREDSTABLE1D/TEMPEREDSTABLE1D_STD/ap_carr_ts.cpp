// European calls and puts by the Carr-Madan Fourier integral with a
// Black-Scholes control variate: the transform of the difference between
// the tempered stable call and the Black-Scholes call of volatility 0.2 is
// integrated by Simpson's rule over 2048 frequencies, and the closed-form
// Black-Scholes call is added back. Puts follow by parity.
#include "common/math/levy_pide/fourier_control.h"
#include "common/math/levy_pide/levy_measure.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

namespace {

constexpr double kMeasureStep = 0.1;  // the measure's grid step (unused here)

}  // namespace

int CALC_TEMPEREDSTABLE1D_STD_AP_CarrTS(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dInputs in = ts1d_inputs(Opt, Mod);
  if (const int err = ts1d_check_option(in)) return err;
  const Ts1dModelInputs &m = in.m;
  const double T = in.T, K = in.K();
  return quorvel_guard([&]() {
    const TS_measure measure(m.alpha_plus, m.alpha_minus, m.lambda_plus, m.lambda_minus, m.c_plus,
                             m.c_minus, kMeasureStep);
    if (measure.status != 0) return measure.status;
    if (const int err = fourier_control_check("AP_Carr_TS", measure.var_rate * T)) return err;
    const FourierControlResult res =
        fourier_control_price(measure, m.S, K, T, m.r, m.d, in.is_put());
    const double price = res.price, delta = res.delta;
    kResPrice(met->Res) = price;
    kResDelta(met->Res) = delta;
    return quorvel_finite({price, delta});
  });
}

PricingMethod TEMPEREDSTABLE1D_STD_AP_CarrTS = quorvel_method(
    "AP_Carr_TS", quorvel_no_params, CALC_TEMPEREDSTABLE1D_STD_AP_CarrTS, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<quorvel_no_params>);
