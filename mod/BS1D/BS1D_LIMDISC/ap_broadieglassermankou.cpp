// Discretely monitored down-and-out call by the continuity correction: the
// barrier moved by e^(-0.5826 sigma sqrt(dt)), with the exact value up to
// the next monitoring date; the rebate paid at the monitoring date of the
// breach, by the same correction.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"

namespace {

// What the one-date knock-out call holds fixed: the time to maturity tau,
// the monitoring date t1 from now, the strike, the rate and the volatility.
struct OneDateCall {
  double tau, t1, K, r, sigma;
};

// Call with time to maturity tau knocked out when the spot is at or below
// H at the single date t1 (no dividend): price and spot delta.
void FF_call_down_out(const OneDateCall &c, double s, double H, double *price, double *delta) {
  const double tau = c.tau, t1 = c.t1, K = c.K, r = c.r, sigma = c.sigma;
  const double var = sigma * sigma;
  auto d1 = [&](double x, double t) {
    return (std::log(s / x) + (r + var / 2) * t) / (sigma * std::sqrt(t));
  };
  const double rho = std::sqrt(t1 / tau);
  const double n1 = kova_cdf2nor(d1(H, t1), d1(K, tau), rho);
  const double n2 =
      kova_cdf2nor(d1(H, t1) - sigma * std::sqrt(t1), d1(K, tau) - sigma * std::sqrt(tau), rho);
  *price = s * n1 - K * std::exp(-r * tau) * n2;
  // The call left after t1, valued at the barrier, times the discounted
  // density of the spot there.
  double call = 0, unused = 0;
  kova_cf_call_bs(H, K, tau - t1, r, 0, sigma, &call, &unused);
  const double m = std::log(H / s) - (r - var / 2) * t1;
  const double density = std::exp(-r * t1 - m * m / (2 * var * t1)) / std::sqrt(2 * M_PI * t1);
  *delta = n1 + call * density / (s * sigma);
}

}  // namespace

int CALC_BS1D_LIMDISC_AP_BroadieGlassermanKou(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimdiscInputs in = bs1d_limdisc_inputs(Opt, Mod);
  if (in.q > 0) {
    Fprintf(0, "Divid >0 , untreated case\n\n\n");
    return 1;
  }
  const double beta = 0.5826, r = in.r, sigma = in.sigma, S = in.S, H = in.H, K = in.K;
  const double dt = (in.maturity - in.starting_date) / in.intervals;
  const double kappa = 2 * r / (sigma * sigma) - 1;
  const double shift = std::exp(-beta * sigma * std::sqrt(dt));
  const double Hs = H * shift;
  const double elapsed = in.t - in.starting_date;
  int k = static_cast<int>(elapsed / dt) + 1;
  if (k < 1) k = 1;
  double t1 = k * dt - elapsed;
  if (k * dt == elapsed) t1 = dt;
  const double tau = in.maturity - in.t;

  double P1 = 0, D1 = 0, P2 = 0, D2 = 0, C = 0, Cd = 0;
  const double mirror = Hs * Hs / S;
  const OneDateCall call{tau, t1, K, r, sigma};
  FF_call_down_out(call, S, H, &P1, &D1);
  FF_call_down_out(call, mirror, H * shift * shift, &P2, &D2);
  kova_cf_call_bs(mirror, K, tau, r, 0, sigma, &C, &Cd);
  const double w = std::pow(Hs / S, kappa);
  // Minus the spot derivative of w.
  const double a = kappa * w / S;
  double rebate = 0, rebate_delta = 0;
  bs1d_limdisc_rebate_corrected(in, &rebate, &rebate_delta);
  kResPrice(met->Res) = P1 - w * C + w * P2 + rebate;
  kResDelta(met->Res) =
      D1 + a * C + w * Cd * mirror / S - a * P2 - w * D2 * mirror / S + rebate_delta;
  return 0;
}

static constexpr QuorvelAccepts BS1D_LIMDISC_AP_BroadieGlassermanKou_accepts =
    quorvel_accepts({"CallDownOutDiscEuro"});

PricingMethod BS1D_LIMDISC_AP_BroadieGlassermanKou = quorvel_method(
    "AP_BroadieGlassermanKou", quorvel_no_params, CALC_BS1D_LIMDISC_AP_BroadieGlassermanKou,
    quorvel_price_delta, quorvel_chk_accepts<BS1D_LIMDISC_AP_BroadieGlassermanKou_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
