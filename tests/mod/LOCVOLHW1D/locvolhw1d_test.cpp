// Local volatility with Hull-White rates: the model record, the pricing's
// checks, the Black limit beta = 1 with the total variance integrated by
// quadrature, the corrections without correlation, the constant-rate case
// against a Crank-Nicolson solution of the local volatility equation, and
// the small mean-reversion limit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/var.h"
#include "kova/kova_normal.h"
#include "mod/LOCVOLHW1D/LOCVOLHW1D_STD/locvolhw1d_std.h"
#include "mod/LOCVOLHW1D/locvolhw1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"

namespace {

struct Params {
  double S0 = 100, K = 100, T = 1, xi = 0.007, kappa = 0.01, v = 0.2, beta = 0.8, rho = 0.15,
         f = 0.02;
};

double expansion(const Params &p) {
  double price = -777;
  EXPECT_EQ(AP_BGM_Locvolhw({p.S0, p.K, p.T, p.xi, p.kappa, p.v, p.beta, p.rho, p.f}, &price), 0);
  return price;
}

// The variance of log S_T under the T-forward measure when beta = 1:
// integral over [0, T] of sigma^2 + xi^2 B^2 + 2 rho sigma xi B, with
// B(s) = (1 - exp(-kappa (T - s))) / kappa, by Simpson's rule.
double total_variance(const Params &p) {
  const int n = 2000;
  const double h = p.T / n;
  double sum = 0;
  for (int i = 0; i <= n; i++) {
    const double B = (1 - std::exp(-p.kappa * (p.T - i * h))) / p.kappa;
    const double g = p.v * p.v + p.xi * p.xi * B * B + 2 * p.rho * p.v * p.xi * B;
    sum += g * (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2));
  }
  return sum * h / 3;
}

// European call under dS = S (f dt + v S^(beta - 1) dW) by Crank-Nicolson
// (after Rannacher steps) on a uniform spot grid.
double cev_call_pde(const Params &p, int nt, int ns, double smax) {
  const double h = smax / ns, dt = p.T / nt;
  std::vector<double> S(ns + 1), u(ns + 1), a(ns + 1), d(ns + 1), e(ns + 1), rhs(ns + 1);
  for (int i = 0; i <= ns; i++) {
    S[i] = i * h;
    u[i] = std::max(S[i] - p.K, 0.0);
  }
  for (int n = 0; n < nt; n++) {
    const double theta = n < 4 ? 1.0 : 0.5, tau = (n + 1) * dt;
    std::vector<double> lo(ns + 1), di(ns + 1), up(ns + 1);
    for (int i = 1; i < ns; i++) {
      const double sig = p.v * std::pow(S[i], p.beta - 1);
      const double var = sig * sig * S[i] * S[i], mu = p.f * S[i];
      lo[i] = var / (2 * h * h) - mu / (2 * h);
      up[i] = var / (2 * h * h) + mu / (2 * h);
      di[i] = -(var / (h * h)) - p.f;
    }
    for (int i = 1; i < ns; i++) {
      const double Lu = lo[i] * u[i - 1] + di[i] * u[i] + up[i] * u[i + 1];
      rhs[i] = u[i] + (1 - theta) * dt * Lu;
      a[i] = theta * dt * lo[i];
      d[i] = 1 - theta * dt * di[i];
      e[i] = theta * dt * up[i];
    }
    const double hi = smax - p.K * std::exp(-p.f * tau);
    rhs[ns - 1] += e[ns - 1] * hi;
    for (int i = 2; i < ns; i++) {
      const double w = a[i] / d[i - 1];
      d[i] -= w * e[i - 1];
      rhs[i] += w * rhs[i - 1];
    }
    u[ns - 1] = rhs[ns - 1] / d[ns - 1];
    for (int i = ns - 2; i >= 1; i--) u[i] = (rhs[i] + e[i] * u[i + 1]) / d[i];
    u[0] = 0;
    u[ns] = hi;
  }
  const int i = static_cast<int>(p.S0 / h);
  const double w = (p.S0 - S[i]) / h;
  return (1 - w) * u[i] + w * u[i + 1];
}

TEST(Locvolhw1dModel, ParametersAndChecks) {
  InitErrorMsg();
  Model &m = LOCVOLHW1D_model;
  m.init = 0;
  ASSERT_EQ(m.Init(&m), 0);
  const struct {
    const char *name;
    int type;
    double value;
  } want[] = {{"Current Date", QUORVEL_DATETYPE, 0},   {"Spot", QUORVEL_NONNEGTYPE, 100},
              {"csi", QUORVEL_NONNEGTYPE, 0.007},      {"kappa", QUORVEL_NONNEGTYPE, 0.01},
              {"v", QUORVEL_NONNEGTYPE, 0.2},          {"beta", QUORVEL_NONNEGTYPE, 0.8},
              {"rho", QUORVEL_PLUSMINUSONETYPE, 0.15}, {"Forward rate", QUORVEL_NONNEGTYPE, 0.02}};
  ASSERT_EQ(m.nvar, LOCVOLHW1D_NVAR);
  std::vector<std::string> expected;
  for (const auto &w : want) {
    expected.push_back(w.name);
    EXPECT_EQ(par_of(m, w.name).Vtype, w.type) << w.name;
    EXPECT_EQ(par_value<double>(m, w.name), w.value) << w.name;
  }
  EXPECT_EQ(labels(par_entries(m)), expected);

  // Only the European call is offered.
  PricingMethod &met = LOCVOLHW1D_STD_AP_BGM_Locvolhw;
  for (Option **o = STD_family; *o != nullptr; o++)
    EXPECT_EQ(met.ChkOpt(*o, &m), std::string((*o)->Name) == "CallEuro" ? 0 : 1) << (*o)->Name;

  // A current date at or after the maturity is refused.
  Option &call = STD_CallEuro;
  call.init = 0;
  call.Init(&call, &m);
  const double maturity = call.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  for (double now : {maturity, maturity + 0.5}) {
    m.ModelParams[LOCVOLHW1D_CURRENT_DATE].Vvalue.V_DOUBLE = now;
    testing::internal::CaptureStdout();
    EXPECT_EQ(LOCVOLHW1D_STD_pricing.ChkMix(&call, &m), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Current date greater than maturity!\n");
  }
  m.ModelParams[LOCVOLHW1D_CURRENT_DATE].Vvalue.V_DOUBLE = maturity - 0.25;
  EXPECT_EQ(LOCVOLHW1D_STD_pricing.ChkMix(&call, &m), 0);

  // The compute function reads the time to maturity and the strike.
  met.Init(&met, &call);
  const double K =
      call.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  ASSERT_EQ(met.Compute(call.OptionParams, m.ModelParams, &met), 0);
  Params p;
  p.K = K;
  p.T = 0.25;
  EXPECT_DOUBLE_EQ(res_value<double>(met, "Price"), expansion(p));
  free_quorvel_option(&call);
  free_quorvel_model(&m);
}

// beta = 1: the Black price of F = S0/P with P = exp(-f T) and the
// total variance of the Gaussian-rates Black-Scholes model.
TEST(Locvolhw1dPrice, UnitBetaIsTheBlackPrice) {
  const Params cases[] = {
      {.beta = 1},
      {.K = 80, .T = 3, .xi = 0.02, .kappa = 0.5, .v = 0.3, .beta = 1, .rho = -0.6, .f = 0.05},
      {.S0 = 50, .K = 70, .T = 0.5, .xi = 0.01, .kappa = 2, .v = 0.15, .beta = 1, .rho = 0.9},
  };
  for (const Params &p : cases) {
    const double P = std::exp(-p.f * p.T), F = p.S0 / P;
    const double Sigma = total_variance(p), sq = std::sqrt(Sigma);
    const double d1 = (std::log(F / p.K) + Sigma / 2) / sq;
    const double black = P * (F * kova_cdfnor(d1) - p.K * kova_cdfnor(d1 - sq));
    EXPECT_NEAR(expansion(p), black, 1e-9 * p.S0);
    const LocvolhwTerms t = locvolhw_terms(p.S0, p.T, p.xi, p.kappa, p.v, p.beta, p.rho, p.f);
    EXPECT_DOUBLE_EQ(t.P, P);
    EXPECT_NEAR(t.Sigma, Sigma, 1e-12);
    EXPECT_EQ(t.C2, 0);
    EXPECT_EQ(t.C3, 0);
  }
}

// Without correlation the corrections do not depend on the rate: C2 =
// (beta - 1) s0^4 T^2 / 4 and C3 = (beta - 1) s0^4 T^2 / 2, s0 = v S0^(beta - 1).
TEST(Locvolhw1dPrice, UncorrelatedCorrections) {
  for (double kappa : {0.01, 0.3, 2.0})
    for (double xi : {0.0, 0.007, 0.05}) {
      const Params p{.S0 = 90, .T = 2, .xi = xi, .kappa = kappa, .v = 0.5, .beta = 0.6, .rho = 0};
      const LocvolhwTerms t = locvolhw_terms(p.S0, p.T, p.xi, p.kappa, p.v, p.beta, 0, p.f);
      const double s0 = p.v * std::pow(p.S0, p.beta - 1);
      const double c = (p.beta - 1) * std::pow(s0, 4) * p.T * p.T;
      EXPECT_NEAR(t.C2, c / 4, 1e-12 * std::fabs(c));
      EXPECT_NEAR(t.C3, c / 2, 1e-12 * std::fabs(c));
      Params flat = p;
      flat.beta = 1;
      flat.v = s0;
      EXPECT_NEAR(t.Sigma, total_variance(flat), 1e-12);
    }
}

// Constant rate (xi = 0) and no drift (f = 0): the local volatility model
// alone, whose expansion is of first order in beta - 1. Its corrections
// move the price by several cents away from the money and it lands on the
// finite-difference price within its second-order error (about 1e-3 here).
// (With a drift the volatility stays frozen at the spot, not at the
// forward, which adds an error of first order in beta - 1 times f T.)
TEST(Locvolhw1dPrice, ConstantRateMatchesFiniteDifferences) {
  for (double K : {85.0, 100.0, 115.0}) {
    SCOPED_TRACE(K);
    Params p{.K = K, .T = 1, .xi = 0, .kappa = 0.1, .beta = 0.8, .rho = 0.3, .f = 0};
    p.v = 0.2 * std::pow(p.S0, 1 - p.beta);
    const double pde = cev_call_pde(p, 400, 1200, 400);
    Params black = p;
    black.beta = 1;
    black.v = 0.2;
    if (K != 100.0) {
      EXPECT_GT(std::fabs(expansion(black) - pde), 0.05);
    }
    EXPECT_NEAR(expansion(p), pde, 2e-3);
  }
}

// The terms as first written, in double: accurate while kappa T is not
// small.
LocvolhwTerms direct_terms(const Params &p) {
  const double k = p.kappa, T = p.T, xi = p.xi, rho = p.rho, kT = k * T;
  const double E1 = std::exp(-kT), E2 = std::exp(-2 * kT), G1 = 1 / E1, G2 = 1 / E2;
  const double s0 = p.v * std::pow(p.S0, p.beta - 1), k4 = k * k * k * k;
  const double Sr = (xi * xi / (k * k)) * (T + 2 * E1 / k - E2 / (2 * k) - 1.5 / k);
  const double U1 = (p.beta - 1) * s0 * s0 * E2;
  LocvolhwTerms t;
  t.P = std::exp(-p.f * T);
  t.Sigma = s0 * s0 * T + Sr + ((1 - E1) / k - T) * (-2 * rho * s0 * xi) / k;
  t.C2 = U1 / (4 * k4) *
         ((2 * rho * xi * (kT - 1) + (2 * kT + 1) * k * s0) * 2 * rho * xi * G1 +
          2 * xi * xi * rho * rho +
          G2 * (2 * rho * rho * xi * xi * (kT - 1) * (kT - 1) +
                ((3 * kT - 2) * kT - 2) * s0 * rho * xi * k + T * T * s0 * s0 * k4));
  const double inner = (rho * xi * kT + s0 * k * k * T - rho * xi) * G1 + rho * xi;
  t.C3 = U1 / (2 * k4) * inner * inner;
  return t;
}

// The terms against the closed forms where those are accurate, across the
// switch to the power series at kappa T = 1, and against the limits
// kappa -> 0 (Sigma = s0^2 T + xi^2 T^3 / 3 + rho s0 xi T^2,
// C2 = (beta - 1) s0^2 (s0^2 T^2 + 5/3 rho s0 xi T^3 + rho^2 xi^2 T^4 / 2) / 4,
// C3 = (beta - 1) s0^2 (s0 T + rho xi T^2 / 2)^2 / 2), where the closed
// forms lose every digit.
TEST(Locvolhw1dPrice, RateTermsForEveryMeanReversion) {
  auto near = [](const LocvolhwTerms &a, const LocvolhwTerms &b, double rel) {
    EXPECT_NEAR(a.Sigma, b.Sigma, rel * std::fabs(b.Sigma));
    EXPECT_NEAR(a.C2, b.C2, rel * std::fabs(b.C2));
    EXPECT_NEAR(a.C3, b.C3, rel * std::fabs(b.C3));
  };
  const Params base{.T = 5, .xi = 0.02, .v = 0.6, .beta = 0.7, .rho = 0.5};
  for (double x : {0.1, 0.5, 0.999999, 1.000001, 3.0, 8.0}) {
    SCOPED_TRACE(x);
    Params p = base;
    p.kappa = x / p.T;
    near(locvolhw_terms(p.S0, p.T, p.xi, p.kappa, p.v, p.beta, p.rho, p.f), direct_terms(p),
         x < 0.5 ? 1e-9 : 1e-12);
  }
  for (double rho : {-0.8, 0.5}) {
    Params p = base;
    p.rho = rho;
    const double s0 = p.v * std::pow(p.S0, p.beta - 1), T = p.T, xi = p.xi;
    LocvolhwTerms lim;
    lim.Sigma = s0 * s0 * T + xi * xi * T * T * T / 3 + rho * s0 * xi * T * T;
    lim.C2 = (p.beta - 1) * s0 * s0 / 4 *
             (s0 * s0 * T * T + 5.0 / 3 * rho * s0 * xi * T * T * T +
              rho * rho * xi * xi * T * T * T * T / 2);
    const double w = s0 * T + rho * xi * T * T / 2;
    lim.C3 = (p.beta - 1) * s0 * s0 / 2 * w * w;
    near(locvolhw_terms(p.S0, p.T, p.xi, 1e-12, p.v, p.beta, p.rho, p.f), lim, 1e-10);
    // Continuous down to the limit: within 1e-3 relative at kappa T = 1e-3.
    near(locvolhw_terms(p.S0, p.T, p.xi, 2e-4, p.v, p.beta, p.rho, p.f), lim, 1e-3);
  }
}

TEST(Locvolhw1dPrice, RefusesUndefinedInputs) {
  // The last has no variance at all.
  const Params cases[] = {{.S0 = 0}, {.K = 0}, {.T = 0}, {.kappa = 0}, {.xi = 0, .v = 0}};
  for (const Params &p : cases) {
    double price = -777;
    testing::internal::CaptureStdout();
    EXPECT_NE(AP_BGM_Locvolhw({p.S0, p.K, p.T, p.xi, p.kappa, p.v, p.beta, p.rho, p.f}, &price), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(price, -777);
  }
}

// The first-order expansion in beta - 1 holds while its two coefficients
// stay small: a large rate volatility still prices within the call's
// model-free bounds, and coefficients that are not small (a "csi" of 1e12,
// a "beta" of 3) are refused instead of priced (-64,238 and 100.2 on a spot
// of 100).
TEST(Locvolhw1dPrice, LargeRateVolatilityWithinBoundsOrRefused) {
  for (double xi : {0.007, 1.0, 5.0}) {
    SCOPED_TRACE(xi);
    Params p;
    p.xi = xi;
    const double price = expansion(p);
    EXPECT_GE(price, std::fmax(p.S0 - p.K * std::exp(-p.f * p.T), 0.0));
    EXPECT_LE(price, p.S0);
  }
  const Params refused[] = {{.xi = 1e12}, {.beta = 3.0}, {.beta = 2.0}};
  for (const Params &p : refused) {
    double price = -777;
    testing::internal::CaptureStdout();
    EXPECT_EQ(AP_BGM_Locvolhw({p.S0, p.K, p.T, p.xi, p.kappa, p.v, p.beta, p.rho, p.f}, &price),
              UNTREATED_CASE);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("they must stay within 0.5"),
              std::string::npos);
    EXPECT_EQ(price, -777);
  }
}

}  // namespace
