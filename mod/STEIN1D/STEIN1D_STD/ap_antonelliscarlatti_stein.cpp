// European call and put in the Stein-Stein model by the expansion in the
// correlation and the volatility of volatility around the Black-Scholes
// price on the integrated variance.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/STEIN1D/STEIN1D_STD/stein1d_std.h"

double g1_c_stein(double V0, double T, double theta, double kappa, double nu) {
  const double k = kappa, k2 = k * k, E1 = std::exp(k * T), E2 = std::exp(2.0 * k * T);
  const double th2 = theta * theta, v2 = V0 * V0, nu2 = nu * nu;
  const double E = nu2 * E2 + 2.0 * k2 * th2 * T + 9.0 * k * th2 * E2 + 3.0 * k * th2 + k * v2 +
                   2.0 * k2 * v2 * T - 4.0 * k2 * th2 * T * E2 - k * nu2 * T * E2 +
                   8.0 * k * theta * V0 * E1 - 4.0 * k2 * th2 * T * E1 - k * nu2 * T - k * v2 * E2 -
                   4.0 * k * theta * V0 * E2 - 12.0 * k * th2 * E1 +
                   4.0 * k2 * theta * V0 * T * E1 - 4.0 * k2 * theta * V0 * T - nu2 -
                   4.0 * k * theta * V0;
  return -(nu / (4.0 * k2 * k)) * std::exp(-2.0 * k * T) * E;
}

int ApAntonelliScarlattiStein(const OuSvInputs &in, double *price, double *delta) {
  const double T = in.T, k = in.kappa, th = in.theta, V0 = in.V0, nu = in.nu, rho = in.rho;
  const double e1 = std::exp(-k * T), e2 = std::exp(-2.0 * k * T), e3 = std::exp(-3.0 * k * T),
               e4 = std::exp(-4.0 * k * T);
  const double nu2 = nu * nu, th2 = th * th, v2 = V0 * V0;
  // Integrated variance of the volatility process.
  const double V = 2.0 * th * (V0 - th) * (1.0 - e1) / k + (th2 + nu2 / (2.0 * k)) * T +
                   (1.0 - e2) * ((V0 - th) * (V0 - th) - nu2 / (2.0 * k)) / (2.0 * k);
  if (!(V > 0.0)) {
    Fprintf(0,
            "The integrated variance of the volatility process is not positive for these "
            "inputs\n");
    return COMPUTATION_FAILED;
  }
  const double g1 = g1_c_stein(V0, T, th, k, nu);
  const double x = std::log(in.S0 / in.K) + (in.r - in.q) * T;
  const double Kt = in.K * std::exp(-(in.r - in.q) * T);
  // The main term is the Black-Scholes price on the whole integrated
  // variance: the part (1 - rho^2) V left by conditioning on the volatility
  // path and the part rho^2 V carried by the spot's shift, whose second-order
  // terms in rho cancel those of the variance reduction. The delta below is
  // the derivative of C0 + C1 on this variance.
  const double v = std::sqrt(V);
  const double d1 = (0.5 * v * v + x) / v, d2 = d1 - v;
  const double C0 = in.S0 * cdf_nor(d1) - Kt * cdf_nor(d2);
  const double n2 = kova_normal_density(d2);
  const double C1 = -rho * g1 * Kt * d2 * n2 / V;
  const double Q =
      5.0 * nu2 - nu2 * e4 - 4.0 * nu2 * e2 - 4.0 * k * nu2 * T - 8.0 * k * nu2 * T * e2 +
      k * (76.0 * th2 - 112.0 * th2 * e1 + 48.0 * th2 * e2 - 16.0 * th2 * e3 + 4.0 * th2 * e4) +
      k * (4.0 * v2 * e4 - 4.0 * v2) +
      k * th * V0 * (-24.0 + 48.0 * e1 - 32.0 * e2 + 16.0 * e3 - 8.0 * e4) +
      k * k * T *
          (-32.0 * th2 - 32.0 * th2 * e1 + 16.0 * th2 * e2 + 16.0 * v2 * e2 + 32.0 * th * V0 * e1 -
           32.0 * th * V0 * e2);
  const double C2 =
      -(d1 * d2 - 1.0) * Kt * n2 * nu2 * Q / (64.0 * k * k * k * k * V * std::sqrt(V));
  // The delta works on the full variance.
  const double w = std::sqrt(V);
  const double f1 = (0.5 * V + x) / w, f2 = f1 - w;
  const double A =
      in.S0 * cdf_nor(f1) - rho * g1 * Kt * (1.0 - f2 * f2) * kova_normal_density(f2) / (V * w);
  const double dq = std::exp(-in.q * T);
  if (in.put) {
    *price = dq * (C0 + C1 + C2 - in.S0 + Kt);
    *delta = dq * (A / in.S0 - 1.0);
  } else {
    *price = dq * (C0 + C1 + C2);
    *delta = dq * A / in.S0;
  }
  return quorvel_finite({*price, *delta});
}

int CALC_STEIN1D_STD_AP_AntonelliScarlatti_Stein(void *Opt, void *Mod, PricingMethod *met) {
  const OuSvInputs in = ou_sv_inputs(Opt, Mod);
  if (int err = ou_sv_refuse(in)) return err;
  double price = 0.0, delta = 0.0;
  if (int err = ApAntonelliScarlattiStein(in, &price, &delta)) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

int CHK_OPT_STEIN1D_STD_AP_AntonelliScarlatti_Stein(Option *opt, Model *) {
  return ou_sv_european_call_put(opt);
}

PricingMethod STEIN1D_STD_AP_AntonelliScarlatti_Stein = quorvel_method(
    "AP_AntonelliScarlatti_Stein", quorvel_no_params, CALC_STEIN1D_STD_AP_AntonelliScarlatti_Stein,
    quorvel_price_delta, CHK_OPT_STEIN1D_STD_AP_AntonelliScarlatti_Stein, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
