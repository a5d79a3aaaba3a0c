// European call by Larsson's second-order expansion around the
// Black-Scholes price at the integrated expected variance.
#include <cmath>

#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

// Computes the call price in closed form, without any numerical integration. The expected
// integrated variance Sigma gives the Black-Scholes term, and R1 to R4, which depend only on
// kappa, theta, V0 and T, weight two corrections: F1 of first order in sigma and F2 of second
// order. Both kappa and Sigma are divisors, so neither may be zero. An error from either check
// returns before the price is stored.
int CALC_HES1D_STD_AP_Larsson(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  const double S = in.S, K = in.K(), T = in.T, r = in.r, q = in.q;
  const double V0 = in.V0, kappa = in.kappa, theta = in.theta, sigma = in.sigma, rho = in.rho;
  const double e = std::exp(-kappa * T), e2 = std::exp(-2.0 * kappa * T);
  // With V0 = theta the second term drops out: theta = 0.04 and T = 1 give Sigma = 0.04 and s =
  // 0.2, whatever kappa is.
  const double Sigma = theta * T + (V0 - theta) * (1.0 - e) / kappa, s = std::sqrt(Sigma);
  const double d1 = (std::log(S / K) + (r - q) * T + Sigma / 2.0) / s, d2 = d1 - s;
  // The outer factor exp(-q T) turns the strike's exp(-(r - q) T) into the usual discount exp(-r
  // T).
  const double BS = (S * cdf_nor(d1) - std::exp(-(r - q) * T) * K * cdf_nor(d2)) * std::exp(-q * T);
  const double k2 = kappa * kappa, k3 = k2 * kappa, k4 = k2 * k2, kT = kappa * T;
  const double t2 = theta * theta, v2 = V0 * V0, T2 = T * T;
  const double R1 =
      (kT * theta + V0 - 2.0 * theta + (2.0 * theta - V0 + kT * theta - kT * V0) * e) / k2;
  const double A0 = 4.0 * kappa * t2 * T + 4.0 * theta * V0 - 2.0 * kappa * theta * V0 * T -
                    4.0 * t2 - v2 - k2 * t2 * T2;
  const double A1 = 8.0 * t2 + 2.0 * v2 + 2.0 * k2 * theta * V0 * T2 -
                    4.0 * kappa * theta * V0 * T - 8.0 * theta * V0 - 2.0 * k2 * t2 * T2 +
                    2.0 * kappa * v2 * T;
  const double A2 = 6.0 * kappa * theta * V0 * T + 4.0 * theta * V0 - v2 - 4.0 * t2 +
                    2.0 * k2 * theta * V0 * T2 - 4.0 * kappa * t2 * T - k2 * v2 * T2 -
                    2.0 * kappa * v2 * T - k2 * t2 * T2;
  // The three coefficients must cancel at T = 0, where e = e2 = 1: with V0 = theta they are -1, 2
  // and -1 times theta^2.
  const double R2 = (A0 + A1 * e + A2 * e2) / (2.0 * k4);
  const double R3 = (2.0 / k3) * (6.0 * theta - 2.0 * V0 - 2.0 * kT * theta +
                                  (k2 * V0 * T2 + 2.0 * kT * V0 + 2.0 * V0 - 6.0 * theta -
                                   4.0 * kT * theta - k2 * theta * T2) *
                                      e);
  const double R4 = (1.0 / (2.0 * k3)) * (2.0 * V0 - 5.0 * theta + 2.0 * kT * theta +
                                          (4.0 * kT * theta + 4.0 * theta - 4.0 * kT * V0) * e +
                                          (theta - 2.0 * V0) * e2);
  const double D = std::exp(-r * T) * K, p = kova_normal_density(d2);
  const double c = D * sigma * sigma / 8.0, d22 = d2 * d2;
  const double F1 = -0.5 * D * sigma * rho * d2 * p * R1 / Sigma;
  // At rho = 0 only the two R4 terms remain, and F1 vanishes as well.
  const double F2 =
      c * rho * rho * R1 * R1 * p * (d22 * d22 - 6.0 * d22 + 3.0) / std::pow(Sigma, 2.5) +
      0.25 * D * sigma * sigma * rho * rho * (3.0 * d2 - d2 * d22) * p * R2 / (Sigma * Sigma) +
      c * rho * rho * (1.0 - d22) * p * R3 / std::pow(Sigma, 1.5) -
      c * (1.0 - d22) * p * R4 / std::pow(Sigma, 1.5) + c * d2 * p * R4 / Sigma;
  const double price = BS + F1 + F2;
  // The result slot is written only once the sum is known to be finite.
  if (int err = quorvel_finite({price})) return err;
  kResPrice(met->Res) = price;
  return 0;
}

PricingMethod HES1D_STD_AP_Larsson = quorvel_method(
    "AP_Larsson", quorvel_no_params, CALC_HES1D_STD_AP_Larsson,
    quorvel_list({quorvel_result("Price")}), quorvel_chk_accepts<hes1d_std_call_euro_only>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
