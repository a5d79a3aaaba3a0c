// European call and put by a Fourier integral of the Kou characteristic
// function against a Black-Scholes control of volatility 0.2.
#include "common/math/levy_pide/fourier_control.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"

namespace {

// Cell width of the measure's jump table, which this method does not read.
constexpr double kMeasureStep = 0.1;

}  // namespace

int CALC_KOU1D_STD_AP_CarrKou(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dInputs in = kou1d_inputs(Opt, Mod);
  return quorvel_guard([&] {
    const Kou_measure measure(in.lambda, in.eta1, in.eta2, in.p, in.sigma, kMeasureStep);
    if (measure.status != 0) return measure.status;
    if (const int err = fourier_control_check("AP_Carr_Kou", measure.var_rate * in.T)) return err;
    const FourierControlResult res =
        fourier_control_price(measure, in.S, in.K(), in.T, in.r, in.d, in.payoff->Compute == Put);
    kResPrice(met->Res) = res.price;
    kResDelta(met->Res) = res.delta;
    return quorvel_finite({res.price, res.delta});
  });
}

PricingMethod KOU1D_STD_AP_CarrKou = quorvel_method(
    "AP_Carr_Kou", quorvel_no_params, CALC_KOU1D_STD_AP_CarrKou, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<quorvel_no_params>);
