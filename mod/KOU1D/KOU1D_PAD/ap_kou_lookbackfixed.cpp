// Fixed-strike lookback call and put under Kou, continuously monitored:
// the floating-strike value of the Laplace inversion on the level
// max(M, K) (call) or min(m, K) (put), turned into the fixed-strike value by
// parity, in extended precision.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad_laplace.h"

namespace {

int CALC_KOU1D_PAD_AP_Kou_Fixed(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  const JumpPadOption o = jump_pad_option(Opt);
  if (o.payoff != JUMP_PAD_FIXED_CALL && o.payoff != JUMP_PAD_FIXED_PUT) return 0;
  const bool call = o.payoff == JUMP_PAD_FIXED_CALL;
  const double K = o.strike, M = o.running;
  if (call ? (M < m.S && K < m.S) : (M > m.S && K > m.S)) {
    Fprintf(0,
            "AP_Kou_LookbackFixed: the running %s %g and the strike %g both lie %s the spot %g, "
            "which no path has; set \"PathDep %s\" to the spot or %s\n",
            call ? "maximum" : "minimum", M, K, call ? "below" : "above", m.S,
            call ? "Maximum" : "Minimum", call ? "above" : "below");
    return UNTREATED_CASE;
  }
  const long double tau = (long double)o.maturity - m.t0;
  const long double level = call ? (M > K ? M : K) : (M < K ? M : K);
  long double price = 0, delta = 0;
  if (int err = kou1d_pad_floating_lookback(m, static_cast<double>(tau), static_cast<double>(level),
                                            !call, &price, &delta))
    return err;
  const long double Sd = (long double)m.S * expl(-(long double)m.d * tau);
  const long double Kr = (long double)K * expl(-(long double)m.r * tau);
  const long double ed = expl(-(long double)m.d * tau);
  // E[e^(-r tau) max(M_T, level)] = PLB + S e^(-d tau); the call is that
  // less K e^(-r tau). The put mirrors it with CLB.
  const long double p = call ? price + Sd - Kr : price - Sd + Kr;
  const long double dl = call ? delta + ed : delta - ed;
  kResPrice(met->Res) = static_cast<double>(p);
  kResDelta(met->Res) = static_cast<double>(dl);
  return quorvel_finite({kResPrice(met->Res), kResDelta(met->Res)});
}

static constexpr QuorvelAccepts KOU1D_PAD_AP_Kou_Fixed_accepts =
    quorvel_accepts({"LookBackCallFixedEuro", "LookBackPutFixedEuro"});

}  // namespace

PricingMethod KOU1D_PAD_AP_Kou_Fixed =
    quorvel_method("AP_Kou_LookbackFixed", quorvel_no_params, CALC_KOU1D_PAD_AP_Kou_Fixed,
                   quorvel_price_delta, quorvel_chk_accepts<KOU1D_PAD_AP_Kou_Fixed_accepts>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
