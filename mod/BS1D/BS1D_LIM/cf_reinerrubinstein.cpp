// European single-barrier options with rebate, calls and puts with a down or
// an up limit, knock-in or knock-out: Reiner-Rubinstein closed form. One
// computation and one option check; each record names its barrier kind.
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"

namespace {

// The option each barrier kind prices, in the order of Bs1dLimBarrierKind.
constexpr const char *kAccepted[] = {"CallDownInEuro", "CallDownOutEuro", "CallUpInEuro",
                                     "CallUpOutEuro",  "PutDownInEuro",   "PutDownOutEuro",
                                     "PutUpInEuro",    "PutUpOutEuro"};
static_assert(sizeof(kAccepted) / sizeof(kAccepted[0]) == BS1D_LIM_PUT_UP_OUT + 1);

template <Bs1dLimBarrierKind Kind>
int CALC_BS1D_LIM_CF(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  bs1d_lim_reiner_rubinstein(Kind, in.S, in.K, in.L, in.R, in.tau, in.r, in.q, in.sigma,
                             &kResPrice(met->Res), &kResDelta(met->Res));
  return 0;
}

template <Bs1dLimBarrierKind Kind>
constexpr QuorvelAccepts BS1D_LIM_CF_accepts = bs1d_lim_accepts_named(kAccepted[Kind]);

template <Bs1dLimBarrierKind Kind>
constexpr PricingMethod cf_method(const char *name) {
  return quorvel_method(name, quorvel_no_params, CALC_BS1D_LIM_CF<Kind>, quorvel_price_delta,
                        quorvel_chk_accepts<BS1D_LIM_CF_accepts<Kind>>, CHK_ok,
                        quorvel_method_init<quorvel_no_params>);
}

}  // namespace

PricingMethod BS1D_LIM_CF_CallDownIn = cf_method<BS1D_LIM_CALL_DOWN_IN>("CF_CallDownIn");
PricingMethod BS1D_LIM_CF_CallDownOut = cf_method<BS1D_LIM_CALL_DOWN_OUT>("CF_CallDownOut");
PricingMethod BS1D_LIM_CF_CallUpIn = cf_method<BS1D_LIM_CALL_UP_IN>("CF_CallUpIn");
PricingMethod BS1D_LIM_CF_CallUpOut = cf_method<BS1D_LIM_CALL_UP_OUT>("CF_CallUpOut");
PricingMethod BS1D_LIM_CF_PutDownIn = cf_method<BS1D_LIM_PUT_DOWN_IN>("CF_PutDownIn");
PricingMethod BS1D_LIM_CF_PutDownOut = cf_method<BS1D_LIM_PUT_DOWN_OUT>("CF_PutDownOut");
PricingMethod BS1D_LIM_CF_PutUpIn = cf_method<BS1D_LIM_PUT_UP_IN>("CF_PutUpIn");
PricingMethod BS1D_LIM_CF_PutUpOut = cf_method<BS1D_LIM_PUT_UP_OUT>("CF_PutUpOut");
