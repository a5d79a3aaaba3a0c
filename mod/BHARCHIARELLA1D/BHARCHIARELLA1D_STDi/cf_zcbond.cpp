// Zero-coupon bond in closed form, at r = f(t0, tau) = beta0.

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"
#include "mod/rate_methods/stdi_inputs.h"

namespace {

// Reads the model and option inputs, refuses a tau past the bond maturity, and stores the
// closed-form price only after it has passed the finiteness check, so a failed run returns its
// error code with the result slot unwritten.
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

}  // namespace

int CALC_BharChiarella1D_STDi_CF_ZCBond(void *Opt, void *Mod, PricingMethod *met) {
  const Bc1dInputs m = bc1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  // The test is strict: tau equal to the bond maturity S is still priced, while tau 1.0 with S 0.5
  // returns the error before the formula runs.
  if (m.tau > in.S) return TAU_GREATER_THAN_BOND_MATURITY;
  const double price = bc1d_cf_zcbond(m, in.S);
  if (int err = quorvel_finite({price})) return err;
  kResultPrice(met->Res) = price;
  return 0;
}

static constexpr QuorvelAccepts BharChiarella1D_STDi_CF_ZCBond_accepts =
    quorvel_accepts({"ZeroCouponBond"});

PricingMethod BharChiarella1D_STDi_CF_ZCBond = quorvel_method(
    "CF_BharChiarella1d_ZCBond", quorvel_no_params, CALC_BharChiarella1D_STDi_CF_ZCBond, kResults,
    quorvel_chk_accepts<BharChiarella1D_STDi_CF_ZCBond_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
