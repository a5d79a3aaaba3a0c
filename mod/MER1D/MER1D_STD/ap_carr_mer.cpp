// European call and put by a Fourier integral of the Merton characteristic
// function against a Black-Scholes control of volatility 0.2.
#include "common/math/levy_pide/fourier_control.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"

namespace {

// Cell width of the measure's jump table, which this method does not read.
constexpr double kMeasureStep = 0.1;

}  // namespace

int CALC_MER1D_STD_AP_Carr(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dInputs in = mer1d_inputs(Opt, Mod);
  return quorvel_guard([&] {
    const Merton_measure measure(in.m, std::sqrt(in.v), in.lambda, in.sigma, kMeasureStep);
    if (measure.status != 0) return measure.status;
    if (const int err = fourier_control_check("AP_Carr_Mer", measure.var_rate * in.T)) return err;
    const FourierControlResult res =
        fourier_control_price(measure, in.S, in.K(), in.T, in.r, in.d, in.is_put());
    kResPrice(met->Res) = res.price;
    kResDelta(met->Res) = res.delta;
    return quorvel_finite({res.price, res.delta});
  });
}

PricingMethod MER1D_STD_AP_Carr = quorvel_method(
    "AP_Carr_Mer", quorvel_no_params, CALC_MER1D_STD_AP_Carr, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<quorvel_no_params>);
