// European calls, puts and cash-or-nothing digital calls from the terminal
// probabilities of the Kou log-return under the pricing and share measures.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"

// Turns one or two tail probabilities of the log-return into a price and a delta. The digital call
// needs only the pricing-measure tail; a call or put adds the share-measure tail, and the put is
// reached from the call by parity. Both tails use one series length and one status, which is
// tested before any result is written.
int CALC_KOU1D_STD_AP_Kou_Eu(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dInputs in = kou1d_inputs(Opt, Mod);
  const KouLaw law{in.sigma, in.lambda, in.p, in.eta1, in.eta2, in.r, in.d, in.T};
  const long double S = in.S, K = in.K(), T = in.T;
  const long double disc_r = std::exp(-law.r * T), disc_d = std::exp(-law.d * T);
  const int terms = law.terms();
  if (terms == 0) return UNTREATED_CASE;
  int status = 0;
  const KouTail t1 = kou_tail(law, false, K, S, terms, &status);
  long double price = 0, delta = 0;
  const auto f = in.payoff->Compute;
  if (f == Digit) {
    const long double A = kStdPayoffRebate(in.payoff->Par);
    price = A * disc_r * t1.psi;
    delta = -A * disc_r * t1.dpsi / S;
  } else if (f == Call || f == Put) {
    const KouTail t2 = kou_tail(law, true, K, S, terms, &status);
    // The level log(K/S) falls as S rises: d/dS psi(log(K/S)) = -psi'/S.
    price = S * disc_d * t2.psi - K * disc_r * t1.psi;
    // The product rule on S psi leaves psi - psi', because the level moves by -1/S per unit of
    // spot.
    delta = disc_d * (t2.psi - t2.dpsi) + K * disc_r * t1.dpsi / S;
    if (f == Put) {
      // With r = d = 0, S = 100, K = 110 and a call worth 4, the put is 4 + 110 - 100 = 14.
      price += K * disc_r - S * disc_d;
      delta -= disc_d;
    }
  } else {
    return 0;
  }
  if (status != 0) return status;
  kResPrice(met->Res) = static_cast<double>(price);
  kResDelta(met->Res) = static_cast<double>(delta);
  return quorvel_finite({kResPrice(met->Res), kResDelta(met->Res)});
}

static constexpr QuorvelAccepts KOU1D_STD_AP_Kou_Eu_accepts =
    quorvel_accepts({"CallEuro", "PutEuro", "DigitEuro"});

PricingMethod KOU1D_STD_AP_Kou_Eu =
    quorvel_method("AP_Kou_Eu", quorvel_no_params, CALC_KOU1D_STD_AP_Kou_Eu, quorvel_price_delta,
                   quorvel_chk_accepts<KOU1D_STD_AP_Kou_Eu_accepts>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
