// Fixed-strike Asian option, continuous average: given the terminal value
// of the asset, the time integral is taken lognormal with its conditional
// first two moments; the conditional Black-Scholes prices are integrated
// over the terminal value (the price over the Brownian end point, the delta
// over the terminal ratio).
#include <cmath>

#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "kova/kova_specfun.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

constexpr double PI = 3.14159265358979323846;

double N(double x) { return 0.5 + 0.5 * kova_sf_erf(x / std::sqrt(2.0)); }

// Conditional quantities for the log-ratio l of the end value to the start.
struct Conditional {
  double M;  // E[integral over [0, tau] of S_u/S_0 | end], per unit of start value
  double s;  // conditional log-deviation rate
  double x1, x2;
};

Conditional conditional(double l, double sigma, double tau, double s_eff, double k_eff) {
  const double v = sigma * std::sqrt(tau), var = sigma * sigma * tau;
  const double z = l / v;
  const double D1 = N(z + v / 2) - N(z - v / 2), D2 = N(z + v) - N(z - v);
  const double p1 = std::exp(-(l + var / 2) * (l + var / 2) / (2 * var)) / std::sqrt(2 * PI * var);
  const double p2 = std::exp(-(l + var) * (l + var) / (2 * var)) / std::sqrt(2 * PI * var);
  Conditional c;
  c.M = D1 / (p1 * sigma * sigma);
  const double R = (D2 / p2) / (D1 / p1) - 1 - std::exp(l);
  c.s = std::sqrt(std::log(2 * R / (D1 / p1)) / tau);
  const double d = std::sqrt(tau) * c.s;
  c.x1 = d / 2 + std::log(s_eff * c.M / (k_eff * tau)) / d;
  c.x2 = c.x1 - d;
  return c;
}

int stratified(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *price, double *delta) {
  const double tau = in.tau, sigma = in.sigma, b = in.b, s0 = eff.s_eff, k = eff.k_eff;
  const double c0 = (sigma * sigma / 2 - b) * tau;
  const double eq = std::exp(-in.q * tau), eb = std::exp(-b * tau);
  const double h = 12 * std::sqrt(tau) / 500;
  double sum = 0;
  for (int i = -249; i <= 249; i++) {
    const double w = i * h, l = sigma * w - c0;
    const Conditional c = conditional(l, sigma, tau, s0, k);
    const double A = s0 * c.M;
    sum += std::exp(-w * w / (2 * tau)) * ((A / tau) * N(c.x1) - k * N(c.x2)) * eb * eq * h /
           std::sqrt(2 * PI * tau);
  }
  *price = sum;

  // The grid of terminal ratios reaches about twelve deviations past the
  // mean of y, whose law has log-mean b tau - sigma^2 tau/2 and log-variance
  // sigma^2 tau: the carry and the variance are taken over the residual
  // maturity (over one year only, the grid would stop short of the upper
  // tail for long maturities and the delta lose its second digit).
  const double bt = b * tau, vt = sigma * sigma * tau;
  const double step =
      (12 * std::sqrt(std::exp(2 * bt + vt) * (std::exp(vt / 2) - 1)) + std::exp(bt + vt / 2)) /
      500;
  double dsum = 0;
  for (int j = 1; j <= 499; j++) {
    const double y = j * step, l = std::log(y);
    const Conditional c = conditional(l, sigma, tau, s0, k);
    if (!std::isfinite(c.s)) continue;
    const double rho = std::exp(-(l + c0) * (l + c0) / (2 * sigma * sigma * tau));
    const double G = eb * eq * step * rho / (sigma * std::sqrt(2 * PI * tau) * y);
    const double st = c.s * std::sqrt(tau);
    const double term1 =
        s0 *
        (N(c.x2) * k / (s0 * s0) + kova_normal_density(c.x1) * c.M / (st * s0 * tau) -
         kova_normal_density(c.x2) * k / (st * s0 * s0)) *
        G;
    const double term2 = (N(c.x1) * c.M / tau - N(c.x2) * k / s0) * G;
    dsum += term1 + term2;
  }
  *delta = dsum;
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_AP_FixedAsian_Stratified_Lognormal(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_pad_fixed_asian_run(Opt, Mod, met, stratified);
}

PricingMethod BS1D_PAD_AP_FixedAsian_Stratified_Lognormal =
    quorvel_method("AP_FixedAsian_Stratified_Lognormal", quorvel_no_params,
                   CALC_BS1D_PAD_AP_FixedAsian_Stratified_Lognormal, quorvel_price_delta,
                   quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
