// Heston with a Vasicek short rate: the Fourier-cosine pricing checked
// against the Heston closed form with a frozen rate, against an exact
// Gaussian mixture of Heston prices when the rate is independent of the
// spot, against Black-Scholes with the exact forward variance when the
// variance is nearly frozen and the rate correlated with the spot, and by
// put-call parity with the Vasicek bond price.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HESVASICEK1D/HESVASICEK1D_STD/hesvasicek1d_std.h"
#include "opt/STD/STD.h"

namespace {

struct Params {
  double S0 = 110, T = 1, q = 0, r0 = 0.04, a = 1, b = 0.04, sigma_r = 0;
  double V0 = 0.04, kappa = 2, theta = 0.05, gamma = 0.3, rho_Sr = 0, rho_SV = -0.5;
};

struct Result {
  int status;
  double price;
};

Result price(const Params &p, bool call, double K, int N = 128) {
  NumFunc_1 f{};
  f.Compute = call ? Call : Put;
  f.Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  Result r{0, NAN};
  r.status = AP_FourierCosine_HesVas(call ? 1 : 0, &f,
                                     {p.S0, p.T, p.q, p.r0, p.a, p.b, p.sigma_r, p.V0, p.kappa,
                                      p.theta, p.gamma, p.rho_Sr, p.rho_SV},
                                     N, &r.price);
  return r;
}

double heston_call(double S, double K, double T, double r, double q, const Params &p) {
  double c, d;
  EXPECT_EQ(CFCallHeston({.S = S,
                          .K = K,
                          .T = T,
                          .r = r,
                          .divid = q,
                          .v = p.V0,
                          .kappa = p.kappa,
                          .theta = p.theta,
                          .sigma = p.gamma,
                          .rho = p.rho_SV},
                         &c, &d),
            0);
  return c;
}

// Mean and variance of int_0^T r ds under the Vasicek dynamics.
double rate_integral_mean(const Params &p) {
  const double B = (1 - std::exp(-p.a * p.T)) / p.a;
  return p.r0 * B + p.b * (p.T - B);
}
double rate_integral_variance(const Params &p) {
  const double a = p.a, T = p.T, B = (1 - std::exp(-a * T)) / a;
  const double B2 = (1 - std::exp(-2 * a * T)) / (2 * a);
  return p.sigma_r * p.sigma_r / (a * a) * (T - 2 * B + B2);
}
double vasicek_bond(const Params &p) {
  return std::exp(-rate_integral_mean(p) + 0.5 * rate_integral_variance(p));
}

TEST(Hesvasicek1dCosine, FrozenRateMatchesHestonAndReferenceValues) {
  InitErrorMsg();
  const Params p;  // sigma_r = 0, b = r0: the rate stays at r0
  const struct {
    double S0, K;
    bool call;
    double reference;
  } cases[] = {{110, 100, true, 17.64}, {110, 100, false, 3.72}, {100, 100, true, 10.32}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.S0);
    Params q = p;
    q.S0 = c.S0;
    const Result r = price(q, c.call, c.K);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, c.reference, 0.006);
    const double call = heston_call(c.S0, c.K, p.T, p.r0, 0, p);
    const double exact = c.call ? call : call - c.S0 + c.K * std::exp(-p.r0 * p.T);
    EXPECT_NEAR(r.price, exact, 1e-6);
  }
}

// The count of terms must reach the frequencies where the transform has
// decayed: two terms once priced the call at 825 (four at -308). At a short
// and a long maturity, and a low and a high volatility of variance, the
// least count taken prices within 0.5% of 4096 terms, and half of it is
// refused, as is a count that is not a power of 2.
TEST(Hesvasicek1dCosine, TermsFollowTheDecayOfTheTransform) {
  InitErrorMsg();
  struct Case {
    double T, gamma;
  } cases[] = {{0.25, 0.1}, {3.0, 0.1}, {0.25, 0.8}, {3.0, 0.8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.T + 10 * c.gamma);
    Params p;
    p.T = c.T, p.gamma = c.gamma, p.sigma_r = 0.01, p.rho_Sr = 0.3;
    const Result fine = price(p, false, 100, 4096);
    ASSERT_EQ(fine.status, 0);
    int least = 2;
    while (least < 4096 && price(p, false, 100, least).status != 0) least *= 2;
    ASSERT_LT(least, 4096);
    EXPECT_GE(least, 8);
    EXPECT_NEAR(price(p, false, 100, least).price, fine.price, 5e-3 * fine.price);
    EXPECT_EQ(price(p, false, 100, least / 2).status, COMPUTATION_FAILED);
    EXPECT_EQ(price(p, false, 100, least + 1).status, COMPUTATION_FAILED);
  }
  EXPECT_EQ(price(Params{}, true, 100, 2).status, COMPUTATION_FAILED);
}

// With rho_Sr = 0 the rate is independent of the spot: under the T-forward
// measure the forward's log is the Heston log-return plus an independent
// Gaussian of variance Var[int r], so the call is the bond times a Gaussian
// mixture of zero-rate Heston calls on the forward.
TEST(Hesvasicek1dCosine, IndependentRateIsGaussianMixtureOfHeston) {
  InitErrorMsg();
  Params p;
  p.sigma_r = 0.05, p.a = 0.8, p.b = 0.06, p.r0 = 0.03, p.q = 0.02, p.T = 2, p.S0 = 100;
  const double P = vasicek_bond(p), F0 = p.S0 * std::exp(-p.q * p.T) / P;
  const double s2 = rate_integral_variance(p), s = std::sqrt(s2);
  for (double K : {80.0, 100.0, 125.0}) {
    SCOPED_TRACE(K);
    // Simpson's rule over the standard normal on [-7, 7].
    const int n = 56;
    const double h = 14.0 / n;
    double mixture = 0;
    for (int j = 0; j <= n; j++) {
      const double z = -7 + j * h, w = (j == 0 || j == n) ? 1 : (j % 2 ? 4 : 2);
      mixture += w * std::exp(-0.5 * z * z) *
                 heston_call(F0 * std::exp(s * z - 0.5 * s2), K, p.T, 0, 0, p);
    }
    mixture *= P * h / 3 / std::sqrt(2 * M_PI);
    const Result r = price(p, true, K, 256);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, mixture, 2e-5 * p.S0);
  }
}

// A nearly frozen variance (V0 = theta, small gamma) makes E[sqrt(V_s)]
// sqrt(theta), where the proxy is exact: the price is Black-Scholes on the
// forward with the variance int (theta + sigma_r^2 B^2 + 2 rho sigma_r
// sqrt(theta) B) dt. This checks the spot-rate covariance term's sign and size.
TEST(Hesvasicek1dCosine, CorrelatedRateWithFrozenVarianceIsBlackScholes) {
  InitErrorMsg();
  Params p;
  p.S0 = 100, p.T = 1.5, p.V0 = p.theta = 0.04, p.gamma = 0.01, p.rho_SV = 0, p.kappa = 1.5;
  p.sigma_r = 0.03, p.a = 0.5, p.b = 0.05, p.r0 = 0.03;
  for (double rho : {-0.7, 0.0, 0.7}) {
    SCOPED_TRACE(rho);
    p.rho_Sr = rho;
    const double a = p.a, T = p.T, B = (1 - std::exp(-a * T)) / a;
    const double intB = (T - B) / a;
    const double total =
        p.theta * T + rate_integral_variance(p) + 2 * rho * p.sigma_r * std::sqrt(p.theta) * intB;
    const double P = vasicek_bond(p), F0 = p.S0 / P;
    const double bs = P * kova_bs_call(F0, 100, 1.0, 0.0, 0.0, std::sqrt(total));
    const Result r = price(p, true, 100);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, bs, 2e-3);
  }
}

// call - put = S0 exp(-q T) - K P(0, T) with the Vasicek bond price, for
// correlated and uncorrelated rates.
TEST(Hesvasicek1dCosine, ParityWithVasicekBond) {
  InitErrorMsg();
  Params p;
  p.sigma_r = 0.02, p.a = 1.2, p.b = 0.05, p.q = 0.01, p.T = 3;
  for (double rho : {-0.4, 0.0, 0.5}) {
    for (double K : {90.0, 110.0, 140.0}) {
      SCOPED_TRACE(rho * 1000 + K);
      p.rho_Sr = rho;
      const Result c = price(p, true, K), u = price(p, false, K);
      ASSERT_EQ(c.status, 0);
      ASSERT_EQ(u.status, 0);
      EXPECT_NEAR(c.price - u.price, p.S0 * std::exp(-p.q * p.T) - K * vasicek_bond(p), 1e-6);
    }
  }
}

// Strikes far from the forward, whose payoff support lies outside the
// truncation range: the option far out of the money is worth about 0, the
// one far in the money its parity value, never a negative price or one
// above its bound.
TEST(Hesvasicek1dCosine, StrikesFarFromTheForwardKeepParityAndBounds) {
  InitErrorMsg();
  Params p;
  p.sigma_r = 0.02, p.a = 1.2, p.b = 0.05, p.q = 0.01, p.T = 1;
  const double P = vasicek_bond(p), fwd = p.S0 * std::exp(-p.q * p.T);
  for (double K : {1e-3, 1.0, 1e3, 1e6, 1e12}) {
    SCOPED_TRACE(K);
    const Result c = price(p, true, K), u = price(p, false, K);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(u.status, 0);
    EXPECT_GE(c.price, -1e-9 * fwd);
    EXPECT_LE(c.price, fwd * (1 + 1e-9));
    EXPECT_GE(u.price, -1e-9 * K);
    EXPECT_LE(u.price, K * P * (1 + 1e-9));
    EXPECT_NEAR(c.price - u.price, fwd - K * P, 1e-6 * (fwd + K * P));
  }
}

TEST(Hesvasicek1dCosine, RefusesUndefinedCases) {
  InitErrorMsg();
  const Params base;
  Params zero_kappa = base, zero_gamma = base, frozen_speed = base, bad_proxy = base;
  zero_kappa.kappa = 0;
  zero_gamma.gamma = 0;
  frozen_speed.a = 0, frozen_speed.sigma_r = 0.01;
  // theta < gamma^2/(8 kappa): the square-root proxy is undefined, which
  // matters only once the rate is correlated with the spot.
  bad_proxy.theta = 0.001, bad_proxy.gamma = 0.5, bad_proxy.sigma_r = 0.01, bad_proxy.rho_Sr = 0.3;
  EXPECT_EQ(price(zero_kappa, true, 100).status, UNTREATED_CASE);
  EXPECT_EQ(price(zero_gamma, true, 100).status, UNTREATED_CASE);
  EXPECT_EQ(price(frozen_speed, true, 100).status, UNTREATED_CASE);
  EXPECT_EQ(price(base, true, 100, 1).status, COMPUTATION_FAILED);
  EXPECT_EQ(price(bad_proxy, true, 100).status, COMPUTATION_FAILED);
  bad_proxy.rho_Sr = 0;
  const Result independent = price(bad_proxy, true, 100);
  EXPECT_EQ(independent.status, 0);
  EXPECT_TRUE(std::isfinite(independent.price));
  // A frozen rate needs no mean reversion.
  Params still = base;
  still.a = 0;
  const Result r = price(still, true, 100);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.price, heston_call(110, 100, 1, 0.04, 0, base), 1e-6);
}

}  // namespace
