// Fixed-strike Asian option on the short rate of the CIR model: an
// integral over the transition density of the rate at maturity of the
// discounted call on the integrated rate, whose conditional law given the
// terminal rate is approximated by a gamma law fitted to its conditional mean
// and variance. The put adds the parity term to the call.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_bessel.h"
#include "kova/kova_specfun.h"
#include "mod/CIR1D/CIR1D_PAD/cir1d_pad.h"
#include "opt/PAD/PAD.h"

namespace {

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

// ln I_nu(z), with the large-argument form e^z / sqrt(2 pi z) beyond the
// range where the function itself is computed.
double log_bessel(double nu, double z) {
  if (nu <= 30.0 && z <= 500.0) return std::log(kova_bessel_i(nu, z));
  return z - 0.5 * std::log(2.0 * std::numbers::pi * z);
}

// z(y) = 4 kappa sqrt(x0 y eps) / (sigma^2 (1 - eps)).
double bessel_argument(const Cir1dInputs &m, double tau, double x0, double y) {
  const double eps = std::exp(-m.kappa * tau);
  return 4.0 * m.kappa * std::sqrt(x0 * y * eps) /
         (m.sigma * m.sigma * -std::expm1(-m.kappa * tau));
}

// The most density evaluations of the scan that sizes the integration range
// (the range then reaches 1000, far beyond any rate of the model).
constexpr int kMaxScan = 100000;

}  // namespace

// E[e^{-lambda I}] = A_lambda(tau) e^{-B_lambda(tau) x0}, the bond of the
// model with the short rate weighted by lambda; E[e^{-I} I] is minus its
// derivative at lambda = 1 (central differences with Richardson
// extrapolation, exact to rounding for this smooth function).
Cir1dDiscountedIntegral cir1d_discounted_integral(const Cir1dInputs &m, double tau, double x0) {
  auto laplace = [&](double lambda) {
    const double h = std::sqrt(m.kappa * m.kappa + 2.0 * lambda * m.sigma * m.sigma);
    const double e = std::expm1(h * tau), den = (m.kappa + h) * e + 2.0 * h;
    const double A = std::pow(2.0 * h * std::exp(0.5 * (m.kappa + h) * tau) / den,
                              2.0 * m.kappa * m.theta / (m.sigma * m.sigma));
    return A * std::exp(-2.0 * lambda * e / den * x0);
  };
  const double d = 1e-3;
  const double c1 = (laplace(1.0 + d) - laplace(1.0 - d)) / (2.0 * d);
  const double c2 = (laplace(1.0 + d / 2.0) - laplace(1.0 - d / 2.0)) / d;
  return {laplace(1.0), -(4.0 * c2 - c1) / 3.0};
}

double cir1d_transition_density(const Cir1dInputs &m, double tau, double x0, double y) {
  const double s2 = m.sigma * m.sigma;
  const double eps = std::exp(-m.kappa * tau), E = std::exp(m.kappa * tau);
  const double q = 2.0 * m.kappa * m.theta / s2 - 1.0;
  const double c = 2.0 * m.kappa / (s2 * (1.0 - eps));
  const double z = bessel_argument(m, tau, x0, y);
  return c * std::exp(log_bessel(q, z) - c * (x0 * eps + y)) * std::pow(y * E / x0, q / 2.0);
}

Cir1dBridgeMoments cir1d_bridge_moments(const Cir1dInputs &m, double tau, double x0, double y) {
  const double k = m.kappa, th = m.theta, s2 = m.sigma * m.sigma, s4 = s2 * s2;
  const double E = std::exp(k * tau), eps = 1.0 / E, D = E - 1.0;
  const double q = 2.0 * k * th / s2 - 1.0;
  const double w = x0 + y, b = (k * tau - 2.0) * E + k * tau + 2.0;
  const double z = bessel_argument(m, tau, x0, y);
  const double kt = k * tau, kt2 = kt * kt;

  // Bessel ratios: computed directly in their range, else their large-
  // argument limits; and from the logarithms.
  double Rs = 2.0, Rp2 = 1.0, Rm2 = 1.0;
  if (q + 1.0 <= 30.0 && z <= 200.0) {
    const double Iq = kova_bessel_i(q, z);
    Rs = (kova_bessel_i(q - 1.0, z) + kova_bessel_i(q + 1.0, z)) / Iq;
    Rp2 = kova_bessel_i(q + 2.0, z) / Iq;
    Rm2 = kova_bessel_i(q - 2.0, z) / Iq;
  }
  const double lq = log_bessel(q, z);
  const double rp1 = std::exp(log_bessel(q + 1.0, z) - lq);
  const double rm1 = std::exp(log_bessel(q - 1.0, z) - lq);
  const double rp2 = std::exp(log_bessel(q + 2.0, z) - lq);
  const double rm2 = std::exp(log_bessel(q - 2.0, z) - lq);

  const double sxy = std::sqrt(x0 * y);
  const double mean = ((E * E - 2.0 * kt * E - 1.0) * w + 0.5 * tau * s2 * (E * E - 1.0) +
                       std::sqrt(E) * b * sxy * Rs) /
                          (k * D * D) -
                      s2 / (k * k);

  const double c0 = (s2 / 2.0 - k * th) * tau / k;
  const double c1 = (2.0 * tau * eps / ((1.0 - eps) * (1.0 - eps)) - 2.0 / (k * (1.0 - eps))) * s2 *
                    (1.0 - eps) / (2.0 * k);
  const double d = (w + tau * k * th) / k - 2.0 * tau * w * eps / (1.0 - eps) -
                   2.0 * tau * w * eps * eps / ((1.0 - eps) * (1.0 - eps)) +
                   2.0 * w * eps / (k * (1.0 - eps));
  const double cb = sxy * b * (rp1 + rm1) / (std::sqrt(eps) * D * D * k);
  const double c2 =
      E * E * E + (-2.0 * kt2 + 2.0 * kt - 1.0) * E * E - (2.0 * kt2 + 2.0 * kt + 1.0) * E + 1.0;
  const double c5 =
      (4.0 - kt2 + 2.0 * kt) * E * E - 2.0 * (3.0 * kt2 + 4.0) * E - kt2 - 2.0 * kt + 4.0;
  const double c6 =
      s4 * tau * (q / 2.0) * ((tau * k * th - 0.5 * tau * s2) / (k * k * s2) - 1.0 / (k * k * k));
  const double kD3 = (k * D) * (k * D) * (k * D);
  const double c7 = -2.0 * s2 * E * ((kt - kt2 - 2.0) * E + E * E + 1.0 - kt2 - kt) / kD3 * s2 *
                    (1.0 - eps) / (2.0 * k);
  const double g = (rm2 + 2.0 + rp2) * 2.0 * E * b * b / (k * k);
  const double j = s2 * D / (std::sqrt(eps * x0 * y) * k * k * k);
  const double D4 = D * D * D * D;
  const double vA = 2.0 * (cb * c1 + c0 * d) + 2.0 * (c0 + d) * (c1 + cb) +
                    (c2 * w + tau * k * th * D * D * D) * s2 / kD3 + d * d +
                    (g - j * (rp1 + rm1) * c5) * x0 * y / (2.0 * D4) + c6 + c7 - mean * mean;
  const double vB =
      ((Rm2 + Rp2 + 2.0 - Rs * Rs) * x0 * E * y * b * b / k - s4 * tau * tau * E * E / k -
       2.0 * tau * s2 * w * (E * E - (kt + 1.0) * E) / k -
       0.5 * Rs * tau * s2 * std::sqrt(x0 * y * E) * ((3.0 * kt - 4.0) * E + kt + 4.0) / k) /
          (k * D * D) -
      2.0 * s4 / (k * k * k * k) -
      (1.0 - (2.0 * kt + 1.0) * E) * s2 * (s2 / (k * k) + mean) / (k * k * D);
  return {mean, vA > vB ? vA : vB};
}

double BI(double nu, double z) {
  if (nu <= 30.0 && z <= 700.0) return kova_bessel_i(nu, z);
  return std::exp(z) / std::sqrt(2.0 * std::numbers::pi * z);
}

int CALC_Cir1D_PAD_AP_FixedAsian_CIR(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const VAR *opt = static_cast<const VAR *>(Opt);
  const NumFunc_2 *pay = kPadPayoff(opt);
  const NumFunc_2 *path = kPadPathDep(opt);
  const double T = opt[PAD_MATURITY].Vvalue.V_DOUBLE;  // opt/PAD/PAD.h has no maturity slot
  const double K = kPadPayoffStrike(pay->Par);
  // opt/PAD/PAD.h has no slot for the starting date (its position varies in meaning).
  const double T0 = path->Par[PAD_PATH_DEP_STARTING_DATE].Vvalue.V_DOUBLE;  // no slot: see above
  const double avg0 = kPadPathDepValue(path->Par);
  double &price = kResultPrice(met->Res);
  if (m.t < T0) {
    Fprintf(0, "T_0 < t_0, untreated case\n\n\n");
    return COMPUTATION_FAILED;
  }
  const double tau = T - m.t;
  const double eta = (m.t - T0) / (T - T0);
  const double x0 = (1.0 - eta) * m.r0;
  const double Kp = K - eta * avg0;
  if (!(tau > 0.0) || !(x0 > 0.0)) {
    Fprintf(0, "The Asian rate option needs a positive current rate and time to maturity\n");
    return COMPUTATION_FAILED;
  }
  return quorvel_guard([&]() -> int {
    auto density = [&](double y) { return cir1d_transition_density(m, tau, x0, y); };
    // The integration range: past the bulk of the density, to where it falls
    // below 1e-8 again.
    double y = 1e-5, p = 0.0;
    int scans = 0;
    do {
      p = density(y);
      y += 0.01;
    } while (!(p >= 1e-8) && ++scans < kMaxScan);
    while (p >= 1e-8 && scans < kMaxScan) {
      p = density(y);
      y += 0.01;
      ++scans;
    }
    if (scans >= kMaxScan) {
      Fprintf(0, "The density of the terminal rate could not be bounded\n");
      return COMPUTATION_FAILED;
    }
    const double Y = y, dy = Y / 100.0;
    const double strike = tau * Kp;
    double sum = 0.0;
    for (double yy = 1e-5; yy <= Y; yy += dy) {
      const Cir1dBridgeMoments mv = cir1d_bridge_moments(m, tau, x0, yy);
      const double a = mv.mean * mv.mean / mv.variance;
      if (!(a > 0.0) || !(mv.mean > 0.0)) continue;
      const double s = mv.variance / mv.mean;
      // A strike below zero leaves the whole law in the money.
      const double u = std::fmax(strike * (1.0 + 1.0 / s), 0.0);
      sum += density(yy) * dy *
             (a * s * kova_sf_gamma_inc_Q(a + 1.0, u) -
              strike * (1.0 + s) * kova_sf_gamma_inc_Q(a, u)) /
             std::pow(1.0 + s, a + 1.0);
    }
    price = sum / tau;
    // The put is the call plus the value of K' - I / tau, which is
    // P K' - E[e^{-I} I] / tau with P the bond from x0.
    if (pay->Compute != Call_OverSpot2) {
      const Cir1dDiscountedIntegral di = cir1d_discounted_integral(m, tau, x0);
      price += di.bond * Kp - di.weighted_integral / tau;
    }
    return quorvel_finite({price});
  });
}

static constexpr QuorvelAccepts Cir1D_PAD_AP_FixedAsian_CIR_accepts =
    quorvel_accepts({"AsianCallFixedEuroI", "AsianPutFixedEuroI"});

PricingMethod Cir1D_PAD_AP_FixedAsian_CIR =
    quorvel_method("AP_FixedAsian_CIR", quorvel_no_params, CALC_Cir1D_PAD_AP_FixedAsian_CIR,
                   kResults, quorvel_chk_accepts<Cir1D_PAD_AP_FixedAsian_CIR_accepts>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
