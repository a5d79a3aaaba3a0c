// European call and put in the Stein-Stein model by the first-order
// decomposition around the Black-Scholes price at the mean volatility, with
// the mean variance and the correction integral in closed form.
#include <cmath>

#include "common/compute_guard.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/STEIN1D/STEIN1D_STD/stein1d_std.h"

// Prices from two closed forms, this mean variance and the integral lambda, neither of which
// depends on spot, strike or correlation. ApAlosStein computes both and passes them with the full
// inputs to ou_sv_alos_price. Both forms divide by kappa, and this one also by T, so neither may
// be zero.
double stein_mean_variance(double T, double V0, double kappa, double theta, double nu) {
  const double e1 = std::exp(-kappa * T), e2 = std::exp(-2.0 * kappa * T);
  const double k2 = kappa * kappa, dv = V0 - theta;
  // Integrates (theta + dv exp(-kappa s))^2 + nu^2 (1 - exp(-2 kappa s)) / (2 kappa) over s term
  // by term. With V0 = theta = 0.2 and nu = 0 only 0.04 T remains, giving 0.04.
  return (theta * theta * T + 2.0 * theta * dv * (1.0 - e1) / kappa +
          dv * dv * (1.0 - e2) / (2.0 * kappa) +
          nu * nu * (2.0 * kappa * T - 1.0 + e2) / (4.0 * k2)) /
         T;
}

double stein_alos_lambda(double T, double V0, double kappa, double theta, double nu) {
  const double kT = kappa * T, E1 = std::exp(kT), E2 = std::exp(2.0 * kT), e2 = std::exp(-2.0 * kT);
  const double th2 = theta * theta, v2 = V0 * V0, tv = theta * V0;
  const double B = 4.0 * tv * E2 + 12.0 * th2 * E1 - 8.0 * tv * E1 + 4.0 * th2 * kT * E1 +
                   4.0 * th2 * kT * E2 - 9.0 * th2 * E2 - 2.0 * th2 * kT - 4.0 * tv * kT * E1 -
                   2.0 * v2 * kT - v2 + 4.0 * tv * kT + 4.0 * tv - 3.0 * th2 + v2 * E2;
  // B is built from growing exponentials, which the factor e2 scales back. At V0 = theta the
  // second term reduces to theta^2 (kT - 1 + exp(-kT)) / kappa^2.
  return -nu * nu * (2.0 * kT * e2 + e2 - 1.0) / (8.0 * kappa * kappa * kappa) +
         e2 * B / (4.0 * kappa * kappa);
}

int ApAlosStein(const OuSvInputs &in, double *price, double *delta) {
  const double s2 = stein_mean_variance(in.T, in.V0, in.kappa, in.theta, in.nu);
  const double lambda = stein_alos_lambda(in.T, in.V0, in.kappa, in.theta, in.nu);
  return ou_sv_alos_price(in, s2, lambda, price, delta);
}

int CALC_STEIN1D_STD_AP_Alos_Stein(void *Opt, void *Mod, PricingMethod *met) {
  const OuSvInputs in = ou_sv_inputs(Opt, Mod);
  if (int err = ou_sv_refuse(in)) return err;
  double price = 0.0, delta = 0.0;
  if (int err = ApAlosStein(in, &price, &delta)) return err;
  // Written only once both calls have returned 0, so an error leaves the result slots untouched
  // here.
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

int CHK_OPT_STEIN1D_STD_AP_Alos_Stein(Option *opt, Model *) { return ou_sv_european_call_put(opt); }

PricingMethod STEIN1D_STD_AP_Alos_Stein = quorvel_method(
    "AP_Alos_Stein", quorvel_no_params, CALC_STEIN1D_STD_AP_Alos_Stein, quorvel_price_delta,
    CHK_OPT_STEIN1D_STD_AP_Alos_Stein, CHK_ok, quorvel_method_init<quorvel_no_params>);
