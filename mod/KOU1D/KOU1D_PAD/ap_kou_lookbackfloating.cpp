// Floating-strike lookback call and put under Kou, continuously monitored,
// by inverting the Laplace transform of the value in maturity.
#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad_laplace.h"

namespace {

// Reduces the payoff to one flag and passes it, with the time left and the running extremum, to
// kou1d_pad_floating_lookback. An error from there returns before the result slots are touched.
int CALC_KOU1D_PAD_AP_Kou_Floating(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  const JumpPadOption o = jump_pad_option(Opt);
  if (o.payoff != JUMP_PAD_FLOATING_CALL && o.payoff != JUMP_PAD_FLOATING_PUT) return 0;
  // A floating call pays the final spot less the minimum, so it tracks the minimum; the put tracks
  // the maximum.
  const bool minimum = o.payoff == JUMP_PAD_FLOATING_CALL;
  long double price = 0, delta = 0;
  if (int err =
          kou1d_pad_floating_lookback(m, o.maturity - m.t0, o.running, minimum, &price, &delta))
    return err;
  kResPrice(met->Res) = static_cast<double>(price);
  kResDelta(met->Res) = static_cast<double>(delta);
  // The check reads the stored doubles, not the long double values, so it judges what the caller
  // will see after narrowing.
  return quorvel_finite({kResPrice(met->Res), kResDelta(met->Res)});
}

static constexpr QuorvelAccepts KOU1D_PAD_AP_Kou_Floating_accepts =
    quorvel_accepts({"LookBackCallFloatingEuro", "LookBackPutFloatingEuro"});

}  // namespace

PricingMethod KOU1D_PAD_AP_Kou_Floating =
    quorvel_method("AP_Kou_LookbackFloating", quorvel_no_params, CALC_KOU1D_PAD_AP_Kou_Floating,
                   quorvel_price_delta, quorvel_chk_accepts<KOU1D_PAD_AP_Kou_Floating_accepts>,
                   CHK_ok, quorvel_method_init<quorvel_no_params>);
