// American call and put: the best capped call (exercised as soon as the spot
// reaches a cap) is a lower bound of the American call; the LBA value is that
// bound times an empirical correction factor in [1, 1.0133]. The put is the
// call with spot and strike exchanged and the two rates exchanged.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_STD/bs1d_ap_shared.h"

namespace {

double call_low_approx(double X, double T, double sigma, double y, double r, double S) {
  const Bs1dCapModel m(X, sigma, y, r);
  const double LB = m.call_up_out(S, m.maximise_C(S, T), T);
  double C_E, delta;
  kova_cf_call_bs(S, X, T, r, y, sigma, &C_E, &delta);
  if (LB <= S - X || LB == C_E) return LB;
  const double d = (LB - C_E) / X, rho = std::fmin(r / std::fmax(y, 1e-5), 5.0);
  double f = 1.002 - 0.001485 * T + 0.006693 * std::sqrt(T) - 0.001451 * (S / X) - 0.0343 * r +
             0.06301 * y - 0.001954 * rho + 0.000274 * rho * rho - 0.1043 * d + 0.5077 * d * d -
             0.002509 * (LB / C_E);
  f = std::fmin(f, 1.0133);
  f = std::fmax(f, 1.0);
  return LB * f;
}

}  // namespace

int CALC_BS1D_STD_AP_Lba_CallAmer(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (int err = bs1d_volatility_check(met, in.sigma)) return err;
  return bs1d_call_symmetry_compute(in, met, call_low_approx);
}

PricingMethod BS1D_STD_AP_Lba_CallAmer = quorvel_method(
    "AP_Lba", quorvel_no_params, CALC_BS1D_STD_AP_Lba_CallAmer, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_amer>, CHK_ok, quorvel_method_init<quorvel_no_params>);
