// Heston with a CIR short rate: the short-maturity expansion of the European
// and American put and the Fourier-cosine pricing with approximate
// characteristic functions, checked against Black-Scholes and Heston closed
// forms in their limits, against each other and a Monte Carlo simulation of
// the three-factor model, by parity and by finite differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HESCIR1D/HESCIR1D_STD/hescir1d_std.h"
#include "mod/HESCIR1D/hescir1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/HESCIR1D/hescir1d_mc.h"

namespace {

using Params = Hescir1dMcParams;

NumFunc_1 payoff(bool call, double K) {
  NumFunc_1 f{};
  f.Compute = call ? Call : Put;
  f.Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  return f;
}

struct Result {
  int status;
  double price, delta;
};

Result ms(const Params &p, bool american, double K, double T) {
  NumFunc_1 f = payoff(false, K);
  Result r{0, NAN, NAN};
  const Hescir1dInputs m{0.0,       p.S,       p.r0,      p.kappa_r, p.theta_r, p.sigma_r, p.V0,
                         p.kappa_v, p.theta_v, p.sigma_v, p.rho_Sr,  p.rho_SV,  p.rho_rV};
  r.status = ApMedvedevScaillet(american ? 1 : 0, &f, m, T, &r.price, &r.delta);
  return r;
}

Result go(const Params &p, int key, bool call, double K, double T) {
  NumFunc_1 f = payoff(call, K);
  Result r{0, NAN, NAN};
  const Hescir1dInputs m{0.0,       p.S,       p.r0,      p.kappa_r, p.theta_r, p.sigma_r, p.V0,
                         p.kappa_v, p.theta_v, p.sigma_v, p.rho_Sr,  p.rho_SV,  p.rho_rV};
  r.status = ApGrzelakOosterlee(&f, key, m, T, &r.price, &r.delta);
  return r;
}

// American put of Black-Scholes by a Cox-Ross-Rubinstein tree.
double crr_american_put(double S, double K, double T, double r, double sigma, int n) {
  const double dt = T / n, u = std::exp(sigma * std::sqrt(dt)), d = 1 / u;
  const double p = (std::exp(r * dt) - d) / (u - d), disc = std::exp(-r * dt);
  std::vector<double> v(n + 1);
  for (int j = 0; j <= n; j++) v[j] = std::max(K - S * std::pow(u, j) * std::pow(d, n - j), 0.0);
  for (int i = n - 1; i >= 0; i--)
    for (int j = 0; j <= i; j++)
      v[j] = std::max(disc * (p * v[j + 1] + (1 - p) * v[j]),
                      K - S * std::pow(u, j) * std::pow(d, i - j));
  return v[0];
}

// Zero-coupon bond of the CIR short rate.
double cir_bond(const Params &p, double T) {
  const double k = p.kappa_r, s2 = p.sigma_r * p.sigma_r, g = std::sqrt(k * k + 2 * s2);
  const double e = std::exp(g * T) - 1, den = (g + k) * e + 2 * g;
  return std::pow(2 * g * std::exp((k + g) * T / 2) / den, 2 * k * p.theta_r / s2) *
         std::exp(-2 * e / den * p.r0);
}

// A frozen variance (V0 = theta_v, no vol of variance) and a frozen rate
// make the model Black-Scholes: the European expansion is exact up to its
// truncation after T^(5/2), and the American search comes close to the
// tree's American put from below.
TEST(Hescir1dExpansion, FrozenFactorsGiveBlackScholes) {
  InitErrorMsg();
  Params p;
  p.V0 = p.theta_v = 0.09;
  p.sigma_v = 0;
  p.sigma_r = 0;
  p.kappa_r = 0;
  p.r0 = 0.05;
  p.rho_SV = -0.5;
  p.rho_Sr = 0.3;
  for (double T : {0.1, 0.25}) {
    for (double S : {85.0, 100.0, 115.0}) {
      SCOPED_TRACE(testing::Message() << "T " << T << " S " << S);
      p.S = S;
      const Result e = ms(p, false, 100, T), a = ms(p, true, 100, T);
      ASSERT_EQ(e.status, 0);
      ASSERT_EQ(a.status, 0);
      EXPECT_NEAR(e.price, kova_bs_put(S, 100, T, 0.05, 0, 0.3), 4e-4 * std::pow(T / 0.25, 3));
      const double tree = crr_american_put(S, 100, T, 0.05, 0.3, 2000);
      EXPECT_NEAR(a.price, tree, 0.01 * tree + 0.005);
    }
  }
}

// Against exact prices of the two affine special cases (Heston with a
// frozen rate; an independent CIR rate, where the deterministic Fourier
// approximation is exact) the expansion's error falls faster than T^3 as
// the maturity halves: every order up to T^(5/2) is right.
TEST(Hescir1dExpansion, ConvergesToAffineCasesFasterThanTCubed) {
  InitErrorMsg();
  Params heston;
  heston.sigma_r = 0;
  heston.kappa_r = 0;
  heston.rho_Sr = 0;
  heston.rho_SV = -0.6;
  Params cir;
  cir.rho_Sr = 0;
  cir.rho_SV = 0;
  cir.sigma_r = 0.2;
  cir.r0 = 0.05;
  const auto heston_put = [&](double T) {
    double price, delta;
    CFPutHeston({.S = 100,
                 .K = 100,
                 .T = T,
                 .r = heston.r0,
                 .divid = 0,
                 .v = heston.V0,
                 .kappa = heston.kappa_v,
                 .theta = heston.theta_v,
                 .sigma = heston.sigma_v,
                 .rho = heston.rho_SV},
                &price, &delta);
    return price;
  };
  const auto cir_put = [&](double T) { return go(cir, 0, false, 100, T).price; };
  struct Case {
    const char *name;
    const Params *p;
    std::function<double(double)> exact;
  } cases[] = {{"Heston", &heston, heston_put}, {"CIR rate", &cir, cir_put}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const double e1 = std::fabs(ms(*c.p, false, 100, 0.1).price - c.exact(0.1));
    const double e2 = std::fabs(ms(*c.p, false, 100, 0.05).price - c.exact(0.05));
    EXPECT_LT(e2, 2e-5);
    EXPECT_GT(e1 / e2, 8.0);
  }
}

// A correlated rate (rho_Sr = 0.5): the expansion and the deterministic
// approximation against a Monte Carlo simulation of the three-factor model.
TEST(Hescir1dPricing, CorrelatedRateAgainstMonteCarlo) {
  InitErrorMsg();
  Params p;
  p.rho_Sr = 0.5;
  p.rho_SV = -0.3;
  p.sigma_r = 0.2;
  p.r0 = 0.05;
  const double T = 0.25;
  const McResult mc = mc_put(p, 100, T, 20000, 40, 11);
  const Result e = ms(p, false, 100, T), g = go(p, 0, false, 100, T);
  ASSERT_EQ(e.status, 0);
  ASSERT_EQ(g.status, 0);
  // Discretisation bias of the Euler scheme is far below the error here.
  EXPECT_NEAR(e.price, mc.price, 3.5 * mc.error);
  EXPECT_NEAR(g.price, mc.price, 3.5 * mc.error);
  EXPECT_NEAR(g.price, e.price, 2e-3);
  // The two methods see the same effect of the spot-rate correlation.
  Params q = p;
  q.rho_Sr = 0;
  const double effect_ms = e.price - ms(q, false, 100, T).price;
  const double effect_go = g.price - go(q, 0, false, 100, T).price;
  EXPECT_GT(effect_ms, 0.03);
  EXPECT_NEAR(effect_go, effect_ms, 0.1 * effect_ms);
}

// With a frozen rate the Fourier pricing is Heston's at the rate's average
// along its drift, for both approximations; the frozen-rate branches join
// the moving-rate formulas continuously.
TEST(Hescir1dFourier, FrozenRateGivesHestonAndBranchesJoin) {
  InitErrorMsg();
  struct Case {
    double kappa_r, r0, theta_r;
  } cases[] = {{0.0, 0.04, 0.04}, {0.8, 0.02, 0.08}};
  const double T = 0.5;
  for (const Case &c : cases) {
    Params p;
    p.sigma_r = 0;
    p.kappa_r = c.kappa_r;
    p.r0 = c.r0;
    p.theta_r = c.theta_r;
    p.rho_Sr = 0;
    p.rho_SV = -0.6;
    const double mean_rate =
        c.kappa_r == 0
            ? c.r0
            : c.theta_r + (c.r0 - c.theta_r) * (1 - std::exp(-c.kappa_r * T)) / (c.kappa_r * T);
    for (bool call : {false, true}) {
      double hp, hd;
      (call ? CFCallHeston : CFPutHeston)({.S = 100,
                                           .K = 105,
                                           .T = T,
                                           .r = mean_rate,
                                           .divid = 0,
                                           .v = p.V0,
                                           .kappa = p.kappa_v,
                                           .theta = p.theta_v,
                                           .sigma = p.sigma_v,
                                           .rho = p.rho_SV},
                                          &hp, &hd);
      SCOPED_TRACE(testing::Message() << "kappa_r " << c.kappa_r << (call ? " call" : " put"));
      EXPECT_NEAR(go(p, 0, call, 105, T).price, hp, 1e-6);
      EXPECT_NEAR(go(p, 1, call, 105, T).price, hp, 2e-4);
      EXPECT_NEAR(go(p, 0, call, 105, T).delta, hd, 1e-5);
      // A barely moving rate prices as the frozen one.
      Params q = p;
      q.sigma_r = 1e-5;
      EXPECT_NEAR(go(q, 0, call, 105, T).price, hp, 1e-5);
    }
  }
  // kappa_r -> 0 with a moving rate: still discounted by the rate.
  Params p;
  p.kappa_r = 0;
  Params q = p;
  q.kappa_r = 1e-7;
  EXPECT_NEAR(go(p, 0, false, 100, 1.0).price, go(q, 0, false, 100, 1.0).price, 1e-5);
  EXPECT_NEAR(go(p, 1, false, 100, 1.0).price, go(q, 1, false, 100, 1.0).price, 1e-5);
}

// Call minus put is the spot less the strike's bond price; the bond is the
// CIR bond when the spot does not move with the rate. The stochastic
// approximation's Gaussian proxies cost the discounted spot its martingale
// property slowly (5e-3 on a spot of 100 at T = 2).
TEST(Hescir1dFourier, ParityWithTheCirBond) {
  InitErrorMsg();
  Params p;
  p.rho_Sr = 0;
  p.rho_SV = -0.4;
  for (int key : {0, 1}) {
    for (double T : {0.25, 2.0}) {
      SCOPED_TRACE(testing::Message() << "key " << key << " T " << T);
      const Result c = go(p, key, true, 95, T), q = go(p, key, false, 95, T);
      EXPECT_NEAR(c.price - q.price, 100 - 95 * cir_bond(p, T), key == 0 ? 2e-4 : 1e-2);
      EXPECT_NEAR(c.delta - q.delta, 1.0, 1e-4);
    }
  }
}

// An initial rate far from its long-term mean: the cosine range follows the
// mean of the integrated rate, so parity with the CIR bond and the bounds
// hold (an initial rate of 50 priced the call at 667,658 on a spot of 100).
TEST(Hescir1dFourier, InitialRateFarFromItsMeanKeepsParityAndBounds) {
  InitErrorMsg();
  Params p;
  p.rho_Sr = 0;
  p.rho_SV = -0.4;
  for (double r0 : {0.5, 5.0, 50.0}) {
    SCOPED_TRACE(r0);
    p.r0 = r0;
    const double bond = cir_bond(p, 1.0);
    const Result c = go(p, 0, true, 95, 1.0), q = go(p, 0, false, 95, 1.0);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(q.status, 0);
    EXPECT_NEAR(c.price - q.price, p.S - 95 * bond, 2e-4);
    EXPECT_LE(c.price, p.S + 1e-6);
    EXPECT_GE(q.price, -1e-6);
    EXPECT_LE(q.price, 95 * bond + 1e-6);
  }
}

// Every method's delta against a central difference of its price.
TEST(Hescir1dPricing, DeltaMatchesCentralDifference) {
  InitErrorMsg();
  Params p;
  p.rho_SV = -0.5;
  struct Case {
    const char *name;
    std::function<Result(const Params &)> price;
    double tol;
  } cases[] = {
      {"expansion European", [](const Params &q) { return ms(q, false, 100, 0.25); }, 1e-3},
      {"expansion American", [](const Params &q) { return ms(q, true, 100, 0.25); }, 5e-3},
      {"deterministic call", [](const Params &q) { return go(q, 0, true, 100, 1.0); }, 1e-4},
      {"deterministic put", [](const Params &q) { return go(q, 0, false, 100, 1.0); }, 1e-4},
      {"stochastic put", [](const Params &q) { return go(q, 1, false, 100, 1.0); }, 1e-4},
  };
  for (const Case &c : cases) {
    for (double S : {90.0, 100.0, 110.0}) {
      SCOPED_TRACE(testing::Message() << c.name << " S " << S);
      const double h = 0.1;
      Params up = p, down = p, mid = p;
      up.S = S + h, down.S = S - h, mid.S = S;
      const Result r = c.price(mid);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.delta, (c.price(up).price - c.price(down).price) / (2 * h), c.tol);
    }
  }
}

// The American search: never below immediate exercise, never below the
// European price where exercise is not immediate, and K - S exactly where
// no strategy beats exercising now.
TEST(Hescir1dExpansion, AmericanSearchBounds) {
  InitErrorMsg();
  Params p;
  for (double T : {0.1, 0.5}) {
    for (double S : {60.0, 90.0, 100.0, 110.0, 140.0}) {
      SCOPED_TRACE(testing::Message() << "T " << T << " S " << S);
      p.S = S;
      const Result a = ms(p, true, 100, T), e = ms(p, false, 100, T);
      ASSERT_EQ(a.status, 0);
      EXPECT_GE(a.price, 100 - S);
      if (S >= 90) {
        EXPECT_GE(a.price, e.price);
      }
    }
  }
  // Deep in the money the best strategy is (almost) immediate exercise.
  p.S = 60;
  EXPECT_NEAR(ms(p, true, 100, 0.1).price, 40.0, 0.01);
  EXPECT_NEAR(ms(p, true, 100, 0.1).delta, -1.0, 0.01);
}

class Hescir1dRecords : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(HESCIR1D_model, {&STD_PutEuro, &STD_PutAmer, &STD_CallEuro});
    for (PricingMethod *m :
         {&HESCIR1D_STD_AP_MedvedevScaillet, &HESCIR1D_STD_AP_GrzelakOosterlee}) {
      m->init = 0;
      m->Init(m, &STD_PutEuro);
    }
  }
  static double &value(const char *label) { return par_value<double>(HESCIR1D_model, label); }
  static Result run(PricingMethod &m, Option *o, int key = 0) {
    if (&m == &HESCIR1D_STD_AP_GrzelakOosterlee)
      par_value<int>(m, "Approximation method (Rho r V=0)") = key;
    res_value<double>(m, "Price") = res_value<double>(m, "Delta") = -777;
    const int status = m.Compute(o->OptionParams, HESCIR1D_model.ModelParams, &m);
    return {status, res_value<double>(m, "Price"), res_value<double>(m, "Delta")};
  }
};

// The compute functions hand "Rho S V" to the variance factor and
// "Rho S r" to the rate: with a frozen rate the spot-variance correlation
// must show as Heston's rho. "Rho r V" moves the expansion only.
TEST_F(Hescir1dRecords, CorrelationsReachTheirFactors) {
  value("Interest Rate Volatility") = 0;
  value("Interest Rate Speed of Mean Reversion") = 0;
  value("Rho S V") = -0.7;
  STD_PutEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = 0.1;
  double hp, hd;
  CFPutHeston({.S = 100,
               .K = 100,
               .T = 0.1,
               .r = 0.04,
               .divid = 0,
               .v = 0.1,
               .kappa = 1.5,
               .theta = 0.02,
               .sigma = 0.2,
               .rho = -0.7},
              &hp, &hd);
  EXPECT_NEAR(run(HESCIR1D_STD_AP_GrzelakOosterlee, &STD_PutEuro).price, hp, 1e-6);
  EXPECT_NEAR(run(HESCIR1D_STD_AP_MedvedevScaillet, &STD_PutEuro).price, hp, 5e-4);

  value("Interest Rate Volatility") = 0.1;
  value("Interest Rate Speed of Mean Reversion") = 0.3;
  for (int key : {0, 1}) {
    const double before = run(HESCIR1D_STD_AP_GrzelakOosterlee, &STD_PutEuro, key).price;
    value("Rho r V") = 0.6;
    EXPECT_EQ(run(HESCIR1D_STD_AP_GrzelakOosterlee, &STD_PutEuro, key).price, before);
    value("Rho r V") = 0;
  }
  const double before = run(HESCIR1D_STD_AP_MedvedevScaillet, &STD_PutEuro).price;
  value("Rho r V") = 0.6;
  EXPECT_NE(run(HESCIR1D_STD_AP_MedvedevScaillet, &STD_PutEuro).price, before);
}

TEST_F(Hescir1dRecords, OffersRefusalsAndErrors) {
  // Options offered to each method.
  EXPECT_EQ(HESCIR1D_STD_AP_MedvedevScaillet.ChkOpt(&STD_PutAmer, &HESCIR1D_model), 0);
  EXPECT_EQ(HESCIR1D_STD_AP_MedvedevScaillet.ChkOpt(&STD_PutEuro, &HESCIR1D_model), 0);
  EXPECT_EQ(HESCIR1D_STD_AP_MedvedevScaillet.ChkOpt(&STD_CallEuro, &HESCIR1D_model), 1);
  EXPECT_EQ(HESCIR1D_STD_AP_GrzelakOosterlee.ChkOpt(&STD_CallEuro, &HESCIR1D_model), 0);
  EXPECT_EQ(HESCIR1D_STD_AP_GrzelakOosterlee.ChkOpt(&STD_PutEuro, &HESCIR1D_model), 0);
  EXPECT_EQ(HESCIR1D_STD_AP_GrzelakOosterlee.ChkOpt(&STD_PutAmer, &HESCIR1D_model), 1);
  // Maturity at the current date.
  value("Current Date") = STD_PutEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  EXPECT_EQ(HESCIR1D_STD_ChkMix(&STD_PutEuro, &HESCIR1D_model), 1);
  value("Current Date") = 0;
  EXPECT_EQ(HESCIR1D_STD_ChkMix(&STD_PutEuro, &HESCIR1D_model), 0);
  // Inputs the formulas cannot take are refused, not priced as NaN.
  struct Case {
    PricingMethod *method;
    const char *param;
    double value;
    int status;
  } cases[] = {
      {&HESCIR1D_STD_AP_GrzelakOosterlee, "Speed of Mean Reversion Variance", 0.0, UNTREATED_CASE},
      {&HESCIR1D_STD_AP_GrzelakOosterlee, "Volatility of Variance", 0.0, UNTREATED_CASE},
      {&HESCIR1D_STD_AP_GrzelakOosterlee, "Current Variance", -0.01, UNTREATED_CASE},
      {&HESCIR1D_STD_AP_MedvedevScaillet, "Current Variance", 0.0, UNTREATED_CASE},
      {&HESCIR1D_STD_AP_MedvedevScaillet, "Current Interest Rate", 0.0, UNTREATED_CASE},
      {&HESCIR1D_STD_AP_MedvedevScaillet, "Spot", 0.0, UNTREATED_CASE},
      {&HESCIR1D_STD_AP_GrzelakOosterlee, "Current Interest Rate", 0.0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.method->Name << " parameter " << c.param);
    const double kept = value(c.param);
    value(c.param) = c.value;
    const Result r = run(*c.method, &STD_PutAmer);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
      EXPECT_TRUE(std::isfinite(r.price) && std::isfinite(r.delta));
    }
    value(c.param) = kept;
  }
  // A frozen rate at zero is fine for the expansion.
  value("Current Interest Rate") = 0;
  value("Interest Rate Volatility") = 0;
  EXPECT_EQ(run(HESCIR1D_STD_AP_MedvedevScaillet, &STD_PutAmer).status, 0);
}

}  // namespace
