// Floating-strike Asian option, continuous average: Zhang's expansion of the
// put (average minus spot at maturity), the call by parity. The averaging
// is taken to start at the current date.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad_zhang.h"

using namespace bs1d_pad_zhang;

namespace {

// Variance function of the floating-strike state over the window tau.
double variance(double sigma, double b, double tau, double t) {
  const double x = b * t;
  return sigma * sigma / 2 *
         (2 * t * t * t * cubic_ratio(x) - 2 * tau * t * t * square_ratio(x) + tau * tau * t);
}

// The coefficient and the source of the correction at time tm: the state
// is shifted by O(tm) - tau.
Step Coef(double sigma, double b, double tau, double tm) {
  return Step(sigma, O(b, tm) - tau, variance(sigma, b, tau, tm));
}

}  // namespace

int Zhang_FloatingAsian(NumFunc_2 *payoff, double *price, double *delta, double S, double tau,
                        double r, double q, double sigma) {
  const double b = r - q;
  const double xi0 = tau - O(b, tau);
  const Mesh m(sigma, tau);
  const int k = m.bracket(xi0, false);
  if (k < 0) {
    Fprintf(0, "Rates too far apart for the grid of the expansion, untreated case\n");
    return UNTREATED_CASE;
  }
  const double V = variance(sigma, b, tau, tau);
  const Grid u = correction(m, [&](double tm) { return Coef(sigma, b, tau, tm); });
  const double Dq = std::exp(-q * tau);
  const double unit = Dq / tau * (zeroth_order(xi0, V) + m.interpolate(u, k, xi0));
  *price = S * unit;
  *delta = unit;
  if (payoff->Compute != Put_StrikeSpot2) {
    const double DF = std::exp(-r * tau) * bs1d_pad_average_growth(r, q, tau);
    *price += S * Dq - S * DF;
    *delta += Dq - DF;
  }
  return 0;
}

int CALC_BS1D_PAD_AP_FloatingAsian_Zhang(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  if (bs1d_pad_window_started(in) != 0) return 1;  // reason printed by the callee
  return Zhang_FloatingAsian(in.payoff, &kResPrice(met->Res), &kResDelta(met->Res), in.S, in.tau,
                             in.r, in.q, in.sigma);
}

static constexpr QuorvelAccepts BS1D_PAD_AP_FloatingAsian_Zhang_accepts =
    quorvel_accepts({"AsianCallFloatingEuro", "AsianPutFloatingEuro"});

PricingMethod BS1D_PAD_AP_FloatingAsian_Zhang = quorvel_method(
    "AP_FloatingAsian_Zhang", quorvel_no_params, CALC_BS1D_PAD_AP_FloatingAsian_Zhang,
    quorvel_price_delta, quorvel_chk_accepts<BS1D_PAD_AP_FloatingAsian_Zhang_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
