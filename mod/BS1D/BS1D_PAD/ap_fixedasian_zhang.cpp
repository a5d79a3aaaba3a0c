// Fixed-strike Asian option, continuous average: Zhang's expansion. The
// value is a function of one state variable xi, a closed-form zeroth-order
// term plus a first-order correction that solves a diffusion equation with
// a source, integrated by Crank-Nicolson on a fixed grid.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad_zhang.h"

using namespace bs1d_pad_zhang;

namespace {

// Variance function of the fixed-strike state: sigma^2 t^3 times the cubic
// ratio at b t (sigma^2 t^3/6 when r = q).
double variance(double sigma, double b, double t) {
  return sigma * sigma * t * t * t * cubic_ratio(b * t);
}

// The coefficient and the source of the correction at time tm.
Step Coef(double sigma, double b, double tm) {
  return Step(sigma, O(b, tm), variance(sigma, b, tm));
}

}  // namespace

int Zhang_FixedAsian(NumFunc_2 *payoff, double *price, double *delta, double s_eff, double k_eff,
                     double tau, double r, double q, double sigma) {
  const double b = r - q;
  const double a = O(b, tau);
  const double xi0 = tau * k_eff / s_eff * std::exp(-b * tau) - a;
  const Mesh m(sigma, tau);
  const int k = m.bracket(xi0, true);
  if (k < 0) {
    Fprintf(0, "Strike too far from the spot for the grid of the expansion, untreated case\n");
    return UNTREATED_CASE;
  }
  const double V = variance(sigma, b, tau);
  const Grid u = correction(m, [&](double tm) { return Coef(sigma, b, tm); });
  const double u1 = m.interpolate(u, k, xi0);
  const double Dq = std::exp(-q * tau);
  *price = s_eff * Dq / tau * (zeroth_order(xi0, V) + u1);
  const double du = (u[k + 1] - u[k - 1]) / (2 * m.dx);
  const double n0 = std::exp(-xi0 * xi0 / (4 * V)) * std::sqrt(V) / SQRT_PI;
  *delta = Dq * (n0 / tau + a / tau * cdf_nor(-xi0 / std::sqrt(2 * V))) +
           Dq * (u[k] - du * (a + xi0)) / tau;
  if (payoff->Compute != Call_OverSpot2)
    bs1d_pad_asian_put_by_parity(price, delta, s_eff, k_eff, tau, r, q);
  return 0;
}

int CALC_BS1D_PAD_AP_FixedAsian_Zhang(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_pad_fixed_asian_run(
      Opt, Mod, met,
      [](const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *p, double *d) {
        return Zhang_FixedAsian(in.payoff, p, d, eff.s_eff, eff.k_eff, in.tau, in.r, in.q,
                                in.sigma);
      },
      false);
}

PricingMethod BS1D_PAD_AP_FixedAsian_Zhang =
    quorvel_method("AP_FixedAsian_Zhang", quorvel_no_params, CALC_BS1D_PAD_AP_FixedAsian_Zhang,
                   quorvel_price_delta, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
