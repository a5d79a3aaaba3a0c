// European call and put in the Scott model by the first-order decomposition
// around the Black-Scholes price at the mean volatility, the mean variance
// and the correction integral by Riemann sums over the moments of the
// log-normal volatility. The record is complete but not in the pricing's
// method table, so the menus and batch files do not offer it.
#include <cmath>

#include "common/compute_guard.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/SCOTT1D/SCOTT1D_STD/scott1d_std.h"

namespace {

// Points of each Riemann sum.
constexpr int kPoints = 1000;

}  // namespace

int ApAlosScott(const OuSvInputs &in, double *price, double *delta, double *sigma2_bar,
                double *lambda) {
  const double T = in.T, k = in.kappa, nu2 = in.nu * in.nu;
  // Mean and variance of the log-volatility Y at time s (Y(0) = V0).
  auto m = [&](double s) { return in.theta + (in.V0 - in.theta) * std::exp(-k * s); };
  auto var = [&](double s) { return nu2 * (1.0 - std::exp(-2.0 * k * s)) / (2.0 * k); };
  // Time average of E[sigma(s)^2] = exp(2 m(s) + 2 Var(s)), left points.
  double s2 = 0.0;
  for (int i = 0; i < kPoints; i++) {
    const double s = i * T / kPoints;
    s2 += std::exp(2.0 * m(s) + 2.0 * var(s)) * T / kPoints;
  }
  s2 /= T;
  // Lambda = int_0^T int_s^T E[sigma(s) sigma(t)^2] e^{-kappa (t - s)} dt ds,
  // E[sigma(s) sigma(t)^2] = exp(m(s) + 2 m(t) + Var(Y_s + 2 Y_t) / 2) with
  // Cov(Y_s, Y_t) = e^{-kappa (t - s)} Var(s).
  double L = 0.0;
  for (int i = 0; i < kPoints; i++) {
    const double s = i * T / kPoints, ms = m(s), vs = var(s), h = (T - s) / kPoints;
    double inner = 0.0;
    for (int j = 0; j < kPoints; j++) {
      const double t = s + j * h, c = std::exp(-k * (t - s));
      inner += std::exp(ms + 2.0 * m(t) + 0.5 * vs + 2.0 * var(t) + 2.0 * c * vs) * c;
    }
    L += inner * h * T / kPoints;
  }
  if (sigma2_bar != nullptr) *sigma2_bar = s2;
  if (lambda != nullptr) *lambda = L;
  return ou_sv_alos_price(in, s2, L, price, delta);
}

int CALC_SCOTT1D_STD_AP_Alos_Scott(void *Opt, void *Mod, PricingMethod *met) {
  const OuSvInputs in = ou_sv_inputs(Opt, Mod);
  if (int err = ou_sv_refuse(in)) return err;
  double price = 0.0, delta = 0.0;
  if (int err = ApAlosScott(in, &price, &delta, nullptr, nullptr)) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

int CHK_OPT_SCOTT1D_STD_AP_Alos_Scott(Option *opt, Model *) { return ou_sv_european_call_put(opt); }

PricingMethod SCOTT1D_STD_AP_Alos_Scott = quorvel_method(
    "AP_Alos_Scott", quorvel_no_params, CALC_SCOTT1D_STD_AP_Alos_Scott, quorvel_price_delta,
    CHK_OPT_SCOTT1D_STD_AP_Alos_Scott, CHK_ok, quorvel_method_init<quorvel_no_params>);
