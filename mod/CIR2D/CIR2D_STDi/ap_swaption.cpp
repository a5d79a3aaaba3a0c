// Receiver swaption by the moment expansion: each cash flow of the coupon
// bond weighted by the forward-measure probability that the bond ends above
// 1 at the option date, less that probability under the option-date
// measure. The swaption is priced for a unit nominal and scaled, so that the
// nominal multiplies both the coupons and the strike.

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/CIR2D/CIR2D_STDi/cir2d_stdi.h"

namespace {

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

}  // namespace

int CALC_Cir2D_STDi_AP_SWAPTION(void *Opt, void *Mod, PricingMethod *met) {
  const Cir2dInputs m = cir2d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = kResultPrice(met->Res);
  if (!(m.f[0].sigma > 0.0) || !(m.f[1].sigma > 0.0)) {
    Fprintf(0, "The swaption approximation needs positive volatilities\n");
    return COMPUTATION_FAILED;
  }
  return quorvel_guard([&]() -> int {
    cir2d::Swaption s;
    if (int err = cir2d::swaption_schedule(m, in, &s)) return err;
    const double n = s.n();
    // Distinct moments per probability, over the n + 1 probabilities.
    double work = 0.0, comb = 1.0;
    for (int k = 1; k <= 5; k++) {
      comb *= (n + k - 1.0) / k;
      work += comb;
    }
    if (work * (n + 1.0) > cir2d::kMaxMoments) {
      Fprintf(0, "Too many coupon periods for the swaption approximation (%d)\n", s.n());
      return COMPUTATION_FAILED;
    }
    double sum = 0.0;
    for (int j = 0; j < s.n(); j++)
      sum += cir2d::coeff(s, m.t, s.dates[j]) * s.flows[j] * m.bond(s.dates[j] - m.t);
    sum -= cir2d::coeff(s, m.t, s.T0) * m.bond(s.T0 - m.t);
    price = in.N * sum;
    return quorvel_finite({price});
  });
}

static constexpr QuorvelAccepts Cir2D_STDi_AP_SWAPTION_accepts =
    quorvel_accepts({"ReceiverSwaption"});

PricingMethod Cir2D_STDi_AP_SWAPTION =
    quorvel_method("AP_Cir2d_Swaption", quorvel_no_params, CALC_Cir2D_STDi_AP_SWAPTION, kResults,
                   quorvel_chk_accepts<Cir2D_STDi_AP_SWAPTION_accepts>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
