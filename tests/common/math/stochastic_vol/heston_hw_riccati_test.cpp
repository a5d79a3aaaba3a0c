#include "common/math/stochastic_vol/heston_hw_riccati.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "common/math/fourier/cosine_call_put.h"

namespace {

using cplx = std::complex<double>;
const cplx I(0.0, 1.0);

// Heston characteristic function of ln(S_T/K) - X with the closed-form
// constant term (the kit integrates it by quadrature).
cplx heston_chf_reference(cplx u, double V0, double kappa, double theta, double gamma, double rho,
                          double T, double X) {
  const cplx b = kappa - I * rho * gamma * u;
  const cplx d = std::sqrt(b * b + gamma * gamma * (u * u + I * u));
  const cplx g = (b - d) / (b + d);
  const cplx e = std::exp(-d * T);
  const cplx C = (b - d) / (gamma * gamma) * (1.0 - e) / (1.0 - g * e);
  const cplx D =
      kappa * theta / (gamma * gamma) * ((b - d) * T - 2.0 * std::log((1.0 - g * e) / (1.0 - g)));
  return std::exp(D + V0 * C + I * u * X);
}

HestonHwRiccatiParams base_params() {
  HestonHwRiccatiParams p;
  p.V0 = 0.1;
  p.kappa = 2.0;
  p.theta = 0.1;
  p.gamma = 0.3;
  p.eta_d = 0.2;
  p.lambda_d = 1.0;
  p.eta_f = 0.2;
  p.lambda_f = 1.0;
  p.rho12 = -0.5;
  p.T = 1.0;
  return p;
}

}  // namespace

// Vanishing rate volatilities and no spot-rate correlation: the function is
// the Heston one of the forward's log-moneyness, up to Simpson's error.
TEST(HestonHwRiccati, ReducesToHestonWithoutRateVolatility) {
  struct Case {
    double V0, kappa, theta, gamma, rho, T;
  };
  const Case cases[] = {
      {0.1, 2.0, 0.1, 0.3, -0.5, 1.0},
      {0.04, 1.5, 0.06, 0.5, -0.7, 2.0},
      {0.09, 3.0, 0.04, 0.2, 0.3, 0.25},
  };
  const double S0 = 100.0, K = 95.0, yd = 0.04, yf = 0.03;
  for (const Case &c : cases) {
    HestonHwRiccatiParams p = base_params();
    p.V0 = c.V0;
    p.kappa = c.kappa;
    p.theta = c.theta;
    p.gamma = c.gamma;
    p.rho12 = c.rho;
    p.T = c.T;
    p.eta_d = p.eta_f = 1e-9;
    p.rho34 = 0.4;  // irrelevant without rate volatility
    p.phase = std::log(S0 * std::exp((yd - yf) * c.T) / K);
    for (double u : {0.3, 1.0, 4.0, 12.0}) {
      const cplx got = heston_hw_chf(p, u);
      const cplx want =
          heston_chf_reference(u, c.V0, c.kappa, c.theta, c.gamma, c.rho, c.T, p.phase);
      EXPECT_NEAR(got.real(), want.real(), 1e-7) << "T=" << c.T << " u=" << u;
      EXPECT_NEAR(got.imag(), want.imag(), 1e-7) << "T=" << c.T << " u=" << u;
    }
  }
}

// phi(0) = 1, and at u = -i the function is the forward's moneyness
// S0 P_f/(K P_d) whatever the correlations and volatilities.
TEST(HestonHwRiccati, NormalisedAndMartingale) {
  HestonHwRiccatiParams p = base_params();
  p.rho13 = -0.3;
  p.rho14 = 0.2;
  p.rho23 = 0.25;
  p.rho24 = -0.15;
  p.rho34 = 0.35;
  p.T = 1.5;
  const double Pd = std::exp(-0.04 * p.T), Pf = std::exp(-0.03 * p.T);
  const double ratio = 100.0 * Pf / (90.0 * Pd);
  p.phase = std::log(ratio);
  const cplx at0 = heston_hw_chf(p, 0.0);
  EXPECT_NEAR(at0.real(), 1.0, 1e-14);
  EXPECT_NEAR(at0.imag(), 0.0, 1e-14);
  const cplx atmi = heston_hw_chf(p, cplx(0.0, -1.0));
  EXPECT_NEAR(atmi.real(), ratio, 1e-12);
  EXPECT_NEAR(atmi.imag(), 0.0, 1e-12);
  // A proper characteristic function: |phi(u)| <= 1 and phi(-u) = conj(phi(u)).
  for (double u : {0.5, 2.0, 8.0}) {
    const cplx a = heston_hw_chf(p, u), b = heston_hw_chf(p, -u);
    EXPECT_LE(std::abs(a), 1.0 + 1e-12);
    EXPECT_NEAR(a.real(), b.real(), 1e-12);
    EXPECT_NEAR(a.imag(), -b.imag(), 1e-12);
  }
}

// With the variance uncorrelated with the rates the constant term is
// (u^2 + i u) times the integral of zeta: the kit's quadrature of it must
// agree with the closed form, spot-rate and rate-rate correlations included.
TEST(HestonHwRiccati, ConstantTermMatchesClosedFormIntegral) {
  const double rhos[][3] = {{-0.5, -0.5, 0.0}, {0.3, -0.2, 0.6}, {0.0, 0.0, -0.4}};
  for (const auto &r : rhos) {
    HestonHwRiccatiParams p = base_params();
    p.rho13 = r[0];
    p.rho14 = r[1];
    p.rho34 = r[2];
    p.eta_d = 0.02;
    p.lambda_d = 0.5;
    p.eta_f = 0.015;
    p.lambda_f = 1.3;
    p.T = 2.0;
    const SqrtVarianceCurve E = heston_sqrt_variance_curve(p.V0, p.kappa, p.theta, p.gamma);
    ASSERT_TRUE(E.valid);
    const double omega = heston_hw_zeta_integral(p, E);
    for (double u : {0.7, 3.0}) {
      const cplx got = heston_hw_chf(p, E, u);
      const cplx want =
          heston_chf_reference(u, p.V0, p.kappa, p.theta, p.gamma, p.rho12, p.T, 0.0) *
          std::exp((u * u + I * u) * omega);
      EXPECT_NEAR(got.real(), want.real(), 1e-7) << "rho13=" << r[0] << " u=" << u;
      EXPECT_NEAR(got.imag(), want.imag(), 1e-7) << "rho13=" << r[0] << " u=" << u;
    }
  }
}

// E(s) starts at sqrt(V0), tends to the long-run level beta1, and is marked
// flagged when theta < gamma^2/(8 kappa) (its long-run level then 0).
TEST(HestonHwRiccati, SqrtVarianceCurve) {
  const SqrtVarianceCurve E = heston_sqrt_variance_curve(0.05, 2.0, 0.1, 0.3);
  EXPECT_TRUE(E.valid);
  EXPECT_NEAR(E.beta1 + E.beta2, std::sqrt(0.05), 1e-15);
  EXPECT_NEAR(E.beta1, std::sqrt(0.1 - 0.09 / 16.0), 1e-15);
  EXPECT_GT(E.beta3, 0.0);
  // E[sqrt(V_1)] lies below sqrt(E[V_1]) (Jensen) and near it for a small
  // volatility of variance.
  const double EV1 = 0.1 + (0.05 - 0.1) * std::exp(-2.0);
  const double E1 = E.beta1 + E.beta2 * std::exp(-E.beta3);
  EXPECT_LT(E1, std::sqrt(EV1));
  EXPECT_GT(E1, std::sqrt(EV1) - 0.01);
  const SqrtVarianceCurve low = heston_sqrt_variance_curve(0.05, 0.5, 0.01, 0.8);
  EXPECT_TRUE(low.below_limit);
  EXPECT_EQ(low.beta1, 0.0);
  EXPECT_FALSE(E.below_limit);
}

// The closed-form integral against the forward's own dynamics: with
// d ln F = sqrt(V) dW_S + eta_f psi_f dW_f - eta_d psi_d dW_d + drift and
// sqrt(V) replaced by E(s), -2 Omega is the part of Var(ln F_T) that the
// rates add to int V. The variance is integrated here by a fine trapezoid
// rule, independently of the closed form; beta3 = 0 and lambda = beta3 are
// the limits the closed form must reach.
TEST(HestonHwRiccati, ZetaIntegralIsTheRatesPartOfTheForwardVariance) {
  struct Case {
    double beta1, beta2, beta3, lambda_d, lambda_f;
  };
  const Case cases[] = {
      {0.3, -0.05, 1.7, 0.5, 1.3},
      {0.25, 0.04, 0.0, 0.8, 0.4},  // beta3 = 0
      {0.2, 0.1, 0.9, 0.9, 2.0},    // lambda_d = beta3
  };
  for (const Case &c : cases) {
    HestonHwRiccatiParams p = base_params();
    p.eta_d = 0.03;
    p.eta_f = 0.02;
    p.lambda_d = c.lambda_d;
    p.lambda_f = c.lambda_f;
    p.rho13 = -0.4;
    p.rho14 = 0.3;
    p.rho34 = 0.5;
    p.T = 3.0;
    SqrtVarianceCurve E;
    E.beta1 = c.beta1;
    E.beta2 = c.beta2;
    E.beta3 = c.beta3;
    const int n = 20000;
    double var = 0.0;
    for (int j = 0; j <= n; j++) {
      const double s = p.T * j / n;
      const double Es = c.beta1 + c.beta2 * std::exp(-c.beta3 * s);
      const double vd = p.eta_d * (std::exp(-p.lambda_d * (p.T - s)) - 1.0) / p.lambda_d;
      const double vf = p.eta_f * (std::exp(-p.lambda_f * (p.T - s)) - 1.0) / p.lambda_f;
      // Instantaneous variance of ln F minus V: the rate legs and their
      // correlations with the spot and with each other.
      const double v = vf * vf + vd * vd + 2.0 * p.rho14 * Es * vf - 2.0 * p.rho13 * Es * vd -
                       2.0 * p.rho34 * vd * vf;
      var += (j == 0 || j == n ? 0.5 : 1.0) * v;
    }
    var *= p.T / n;
    EXPECT_NEAR(-2.0 * heston_hw_zeta_integral(p, E), var, 1e-9) << "beta3=" << c.beta3;
  }
}

// A large volatility of variance with V0 near theta can leave no
// exponential through the three fitted values (the value at s = 1 lies
// beyond the long-run level): the curve then decays at the rate kappa.
TEST(HestonHwRiccati, SqrtVarianceCurveFallback) {
  const SqrtVarianceCurve E = heston_sqrt_variance_curve(0.17, 0.94, 0.26, 0.97);
  EXPECT_TRUE(E.valid);
  EXPECT_TRUE(E.fallback);
  EXPECT_DOUBLE_EQ(E.beta3, 0.94);
  EXPECT_NEAR(E.beta1 + E.beta2, std::sqrt(0.17), 1e-15);
  const SqrtVarianceCurve fitted = heston_sqrt_variance_curve(0.04, 2.0, 0.04, 0.3);
  EXPECT_FALSE(fitted.fallback);
}

// The cosine call sum on the kit's function: Black-Scholes on the forward
// when the variance is all but frozen (V0 = theta, small gamma) and the
// rates barely move, and put-call parity against a put summed by the
// shared cosine kit when the rates move and correlate with the spot.
TEST(HestonHwRiccati, CosineCallSum) {
  struct Case {
    double eta, rho13, rho14, rho34, K;
  };
  const Case cases[] = {
      {1e-7, 0.0, 0.0, 0.0, 90.0}, {1e-7, 0.0, 0.0, 0.0, 115.0}, {0.02, -0.3, 0.4, 0.25, 100.0}};
  const double S0 = 100.0, yd = 0.04, yf = 0.01;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.K);
    HestonHwRiccatiParams p = base_params();
    p.V0 = p.theta = 0.04;
    if (c.eta == 1e-7) p.gamma = 1e-4, p.rho12 = 0.0;
    p.eta_d = p.eta_f = c.eta;
    p.rho13 = c.rho13;
    p.rho14 = c.rho14;
    p.rho34 = c.rho34;
    p.T = 2.0;
    const double Pd = std::exp(-yd * p.T), F0 = S0 * std::exp((yd - yf) * p.T);
    p.phase = std::log(F0 / c.K);
    const SqrtVarianceCurve E = heston_sqrt_variance_curve(p.V0, p.kappa, p.theta, p.gamma);
    const double call = Pd * heston_hw_cosine_call(p, E, c.K, p.phase - 5.0, p.phase + 5.0, 256);
    if (c.eta == 1e-7) {
      const double sd = std::sqrt(p.theta * p.T), d1 = std::log(F0 / c.K) / sd + 0.5 * sd;
      const auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
      EXPECT_NEAR(call, Pd * (F0 * N(d1) - c.K * N(d1 - sd)), 1e-5);
    } else {
      double put = 0.0, delta = 0.0;
      cosine_call_put(
          false, 256, c.K, S0, p.phase - 5.0, p.phase + 5.0,
          [&](double u) { return Pd * heston_hw_chf(p, E, cplx(u, 0.0)); }, &put, &delta);
      EXPECT_NEAR(call - put, Pd * (F0 - c.K), 1e-8);
    }
  }
}

// The cosine count of the kit: refused below the least that reaches the
// transform's decay and off the powers of 2, accepted at 128, and the least
// prices the put within 5% of a fine sum at two maturities.
TEST(HestonHwRiccati, CosineTermsFollowTheTransformsDecay) {
  for (double T : {0.25, 3.0}) {
    SCOPED_TRACE(T);
    HestonHwRiccatiParams p = base_params();
    p.V0 = p.theta = 0.04;
    p.eta_d = p.eta_f = 0.01;
    p.T = T;
    p.phase = 0.0;
    const SqrtVarianceCurve E = heston_sqrt_variance_curve(p.V0, p.kappa, p.theta, p.gamma);
    double a = 0.0, b = 0.0;
    heston_hw_cosine_range(p, E, 0.1, &a, &b);
    const char *param = "Number of integration steps (power of 2)";
    EXPECT_NE(heston_hw_cosine_terms_check("test", param, p, E, a, b, 2), 0);
    EXPECT_NE(heston_hw_cosine_terms_check("test", param, p, E, a, b, 96), 0);  // no power of 2
    EXPECT_EQ(heston_hw_cosine_terms_check("test", param, p, E, a, b, 128), 0);
    long long least = 2;
    while (heston_hw_cosine_terms_check("test", param, p, E, a, b, least) != 0 && least < 128)
      least *= 2;
    ASSERT_LE(least, 128);
    EXPECT_NE(heston_hw_cosine_terms_check("test", param, p, E, a, b, least / 2), 0);
    const double fine = heston_hw_cosine_put(p, E, 100.0, a, b, 4096);
    const double at_least = heston_hw_cosine_put(p, E, 100.0, a, b, static_cast<int>(least));
    EXPECT_NEAR(at_least, fine, 0.05 * fine);
  }
}
