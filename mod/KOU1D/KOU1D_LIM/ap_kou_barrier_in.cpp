// European knock-in calls and puts with the rebate paid at maturity when the
// barrier was never reached,
// from the first-passage probabilities of the Kou log-price; the delta is a
// forward difference with an absolute spot step of 0.01.
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"

namespace {

constexpr double kSpotStep = 0.01;

}  // namespace

int CALC_KOU1D_LIM_AP_Kou_In(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dLimInputs in = kou1d_lim_inputs(Opt, Mod);
  return quorvel_guard([&] {
    long double v0 = 0, v1 = 0;
    if (const int err = kou_barrier_value(in, true, in.S, &v0)) return err;
    if (const int err = kou_barrier_value(in, true, in.S + kSpotStep, &v1)) return err;
    kResPrice(met->Res) = static_cast<double>(v0);
    kResDelta(met->Res) = static_cast<double>((v1 - v0) / kSpotStep);
    return quorvel_finite({kResPrice(met->Res), kResDelta(met->Res)});
  });
}

int CHK_OPT_KOU1D_LIM_AP_Kou_In(Option *opt, Model *) { return kou1d_lim_knock_in_euro(opt); }

PricingMethod KOU1D_LIM_AP_Kou_In = quorvel_method(
    "AP_Kou_Barrier_In", quorvel_no_params, CALC_KOU1D_LIM_AP_Kou_In, quorvel_price_delta,
    CHK_OPT_KOU1D_LIM_AP_Kou_In, CHK_ok, quorvel_method_init<quorvel_no_params>);
