// European call: Black-Scholes closed form.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

// Unpacks option and model into one Bs1dInputs and passes its fields to the shared closed-form
// routine, which receives the price and delta result slots by address. That routine's return code
// becomes this method's own, and the descriptor below registers the function for CallEuro.
int CALC_BS1D_STD_CF_Call(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  return kova_cf_call_bs(in.S, in.K(), in.T, in.r, in.q, in.sigma, &kResPrice(met->Res),
                         &kResDelta(met->Res));
}

static constexpr QuorvelAccepts BS1D_STD_CF_Call_accepts = quorvel_accepts({"CallEuro"});

PricingMethod BS1D_STD_CF_Call = quorvel_method(
    "CF_Call", quorvel_no_params, CALC_BS1D_STD_CF_Call, quorvel_price_delta,
    quorvel_chk_accepts<BS1D_STD_CF_Call_accepts>, CHK_ok, quorvel_method_init<quorvel_no_params>);
