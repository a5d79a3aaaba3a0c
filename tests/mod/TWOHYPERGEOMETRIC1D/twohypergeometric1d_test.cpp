// The two-hypergeometric expansion: its deterministic variance against an
// integration of the variance's equation, the Black-Scholes limit at
// eps = 0, its correction terms and its default price against simulations
// of the model, call - put = S0 - K, the delta as the derivative of the price,
// the implied volatility as the inverse of the Black-Scholes price to the
// expansion's order, and the records' checks and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/TWOHYPERGEOMETRIC1D/TWOHYPERGEOMETRIC1D_STD/twohypergeometric1d_std.h"
#include "mod/TWOHYPERGEOMETRIC1D/twohypergeometric1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"

namespace {

TwoHyperGeometricInputs inputs(double K = 100.0, double eps = 0.01, bool put = false) {
  TwoHyperGeometricInputs in;
  in.S0 = 100.0, in.K = K, in.tau = 1.0, in.y0 = std::log(0.25), in.a = 0.5, in.c = 2.0;
  in.eps = eps, in.eta = 0.5, in.rho = -0.5, in.put = put;
  return in;
}

TwoHyperGeometricResults run(const TwoHyperGeometricInputs &in) {
  TwoHyperGeometricResults r{NAN, NAN, NAN};
  EXPECT_EQ(two_hypergeometric_expansion(in, &r), 0);
  return r;
}

// int_0^tau V dt with dV/dt = 2a V - c V^2, V(0) = e^{2 y0}, by RK4.
double integrated_variance(const TwoHyperGeometricInputs &in) {
  const int n = 20000;
  const double h = in.tau / n;
  auto f = [&](double v) { return 2.0 * in.a * v - in.c * v * v; };
  double v = std::exp(2.0 * in.y0), total = 0.0;
  for (int i = 0; i < n; i++) {
    const double k1 = f(v), k2 = f(v + 0.5 * h * k1), k3 = f(v + 0.5 * h * k2), k4 = f(v + h * k3);
    const double next = v + h * (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
    total += h * (v + 4.0 * (v + 0.5 * h * k1 + v + 0.5 * h * k2) / 2.0 + next) / 6.0;
    v = next;
  }
  return total;
}

// At eps = 0: the Black-Scholes price without rates at the deterministic
// variance, its delta and the volatility s / sqrt(tau).
TEST(TwoHyperGeometric, NoNoiseIsBlackScholesAtTheDeterministicVariance) {
  struct Case {
    double K, tau, y0, a, c;
  };
  const Case cases[] = {{100, 1, std::log(0.25), 0.5, 2},
                        {80, 0.5, std::log(0.4), 1, 2},
                        {130, 2, std::log(0.2), -0.3, 0.5},
                        {100, 1, std::log(0.3), 0.0, 1}};
  for (const Case &c : cases) {
    for (bool put : {false, true}) {
      TwoHyperGeometricInputs in = inputs(c.K, 0.0, put);
      in.tau = c.tau, in.y0 = c.y0, in.a = c.a, in.c = c.c;
      const double s2 = integrated_variance(in);
      const double vol = std::sqrt(s2 / c.tau);
      double p, d;
      if (put)
        kova_cf_put_bs(100.0, c.K, c.tau, 0.0, 0.0, vol, &p, &d);
      else
        kova_cf_call_bs(100.0, c.K, c.tau, 0.0, 0.0, vol, &p, &d);
      const TwoHyperGeometricResults r = run(in);
      EXPECT_NEAR(r.implied_vol, vol, 1e-9) << "K=" << c.K << " a=" << c.a;
      EXPECT_NEAR(r.price, p, 1e-7);
      EXPECT_NEAR(r.delta, d, 1e-9);
      // Without the volatility's noise (eta = 0) eps changes nothing.
      in.eta = 0.0, in.eps = 0.3;
      const TwoHyperGeometricResults q = run(in);
      EXPECT_NEAR(q.price, r.price, 1e-10);
      EXPECT_NEAR(q.delta, r.delta, 1e-12);
      EXPECT_NEAR(q.implied_vol, r.implied_vol, 1e-12);
    }
  }
}

// The model's first and second derivatives in eps at eps = 0, simulated:
// given the volatility's noise W2 the log-spot is Gaussian, so each path
// gives Black-Scholes' conditional put; the same noise serves eps, -eps and
// 0 (and its mirror image), and the central differences estimate
// P1 = dP/deps and P2 = d^2P/deps^2 / 2 with a small error. The log-volatility
// takes the drift's exact flow over a step, then the step's noise.
struct SimulatedTerms {
  double p1, p1_se, p2, p2_se;
};

SimulatedTerms simulate_terms(const TwoHyperGeometricInputs &in, double e, int paths, int steps,
                              unsigned seed) {
  const double h = in.tau / steps, E = std::expm1(2.0 * in.a * h);
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> normal;
  std::vector<double> dW(steps);
  auto conditional_put = [&](double eps, double sign) {
    double y = in.y0, I = 0.0, X = 0.0;  // int V dt, int e^Y dW2
    for (int i = 0; i < steps; i++) {
      const double V = std::exp(2.0 * y), den = 1.0 + in.c * V * E / (2.0 * in.a);
      const double inc = std::log(den) / in.c;
      X += std::sqrt(inc / h) * sign * dW[i];
      I += inc;
      y = 0.5 * std::log(V * (E + 1.0) / den) + eps * in.eta * sign * dW[i];
    }
    const double F = in.S0 * std::exp(in.rho * X - 0.5 * in.rho * in.rho * I);
    const double sd = std::sqrt((1.0 - in.rho * in.rho) * I);
    return kova_bs_put(F, in.K, 1.0, 0.0, 0.0, sd);
  };
  double m1 = 0, q1 = 0, m2 = 0, q2 = 0;
  for (int p = 0; p < paths; p++) {
    for (double &w : dW) w = std::sqrt(h) * normal(gen);
    double d1 = 0.0, d2 = 0.0;
    for (double sign : {1.0, -1.0}) {
      const double up = conditional_put(e, sign), down = conditional_put(-e, sign);
      const double mid = conditional_put(0.0, sign);
      d1 += 0.5 * (up - down) / (2.0 * e);
      d2 += 0.5 * (up + down - 2.0 * mid) / (2.0 * e * e);
    }
    m1 += d1, q1 += d1 * d1, m2 += d2, q2 += d2 * d2;
  }
  m1 /= paths, m2 /= paths;
  return {m1, std::sqrt((q1 / paths - m1 * m1) / paths), m2,
          std::sqrt((q2 / paths - m2 * m2) / paths)};
}

// The expansion is exactly quadratic in eps: its terms from three values.
void expansion_terms(TwoHyperGeometricInputs in, double e, double *p1, double *p2) {
  in.eps = e;
  const double up = run(in).price;
  in.eps = -e;
  const double down = run(in).price;
  in.eps = 0.0;
  const double mid = run(in).price;
  *p1 = (up - down) / (2.0 * e);
  *p2 = (up + down - 2.0 * mid) / (2.0 * e * e);
}

// The first- and second-order terms are the model's: the expansion's error
// is of third order in the volatility's noise. Cases cover the correlation's
// sign (the first-order term), no correlation (only the noise's variance)
// and strikes on both sides; the tolerance is 4 standard errors plus 3% for
// the coarse time grid. The old coefficients missed both terms by factors
// of 5 to several hundred, too small or too large.
TEST(TwoHyperGeometric, CorrectionTermsMatchASimulationOfTheModel) {
  struct Case {
    double K, rho, y0, a, c;
  };
  const Case cases[] = {{100, -0.8, std::log(0.3), 0.5, 2},
                        {115, 0.6, std::log(0.3), 0.5, 2},
                        {90, 0.0, std::log(0.45), -0.2, 1}};
  for (const Case &k : cases) {
    TwoHyperGeometricInputs in = inputs(k.K, 0.0, true);
    in.rho = k.rho, in.y0 = k.y0, in.a = k.a, in.c = k.c, in.eta = 1.0;
    double p1, p2;
    expansion_terms(in, 0.1, &p1, &p2);
    const SimulatedTerms sim = simulate_terms(in, 0.1, 6000, 100, 11);
    EXPECT_NEAR(p1, sim.p1, 4.0 * sim.p1_se + 0.03 * std::fabs(p1) + 1e-3)
        << "K=" << k.K << " rho=" << k.rho;
    EXPECT_NEAR(p2, sim.p2, 4.0 * sim.p2_se + 0.03 * std::fabs(p2))
        << "K=" << k.K << " rho=" << k.rho;
    std::printf("K=%g rho=%g: P1 %.5f sim %.5f +- %.5f; P2 %.5f sim %.5f +- %.5f\n", k.K, k.rho, p1,
                sim.p1, sim.p1_se, p2, sim.p2, sim.p2_se);
  }
}

// At the defaults the variance starts at e^{11.8} and falls to 2a/c = 1
// within 1e-5 years, so the noise acts mostly late in the option's life.
// A simulation of the model (400,000 paths on a geometric grid of 800
// steps) gives 80.8368 +- 0.0207 for the call and the put (at the strike of
// the spot they are equal); the old coefficients gave 78.101991.
TEST(TwoHyperGeometric, DefaultsMatchTheSimulatedPrice) {
  InitErrorMsg();
  TWOHYPERGEOMETRIC1D_model.init = 0;
  TWOHYPERGEOMETRIC1D_model.Init(&TWOHYPERGEOMETRIC1D_model);
  for (const char *name : {"AP_CALLPRIVAULTSHE", "AP_PUTPRIVAULTSHE"}) {
    const bool call = name[3] == 'C';
    Option *opt = call ? &STD_CallEuro : &STD_PutEuro;
    opt->init = 0;
    opt->Init(opt, &TWOHYPERGEOMETRIC1D_model);
    PricingMethod *m = find_method(TWOHYPERGEOMETRIC1D_STD_methods, name);
    ASSERT_NE(m, nullptr);
    m->init = 0;
    m->Init(m, opt);
    ASSERT_EQ(m->Compute(opt->OptionParams, TWOHYPERGEOMETRIC1D_model.ModelParams, m), 0);
    EXPECT_NEAR(res_value<double>(m, "Price"), 80.8368, 1e-4 * 80.8368) << name;
  }
}

TEST(TwoHyperGeometric, CallMinusPutIsSpotMinusStrikeForEveryEps) {
  for (double eps : {0.0, 0.01, 0.1, 0.5}) {
    for (double K : {70.0, 100.0, 140.0}) {
      const TwoHyperGeometricResults c = run(inputs(K, eps)), p = run(inputs(K, eps, true));
      EXPECT_NEAR(c.price - p.price, 100.0 - K, 1e-10);
      EXPECT_NEAR(c.delta - p.delta, 1.0, 1e-12);
      EXPECT_EQ(c.implied_vol, p.implied_vol);
    }
  }
}

// The delta is the derivative in S0 of the whole price expansion.
TEST(TwoHyperGeometric, DeltaIsTheDerivativeOfThePrice) {
  for (double K : {80.0, 100.0, 125.0}) {
    for (double rho : {-0.7, 0.4}) {
      TwoHyperGeometricInputs in = inputs(K, 0.2);
      in.rho = rho;
      const double d = run(in).delta, h = 1e-3;
      in.S0 = 100.0 + h;
      const double up = run(in).price;
      in.S0 = 100.0 - h;
      const double dn = run(in).price;
      EXPECT_NEAR(d, (up - dn) / (2.0 * h), 1e-7) << "K=" << K << " rho=" << rho;
    }
  }
}

// The expansion's implied volatility inverts the Black-Scholes price of the
// expansion up to terms of third order in eps: halving eps divides the gap
// by 8 or more (by 2 or 4 with a wrong first or second term).
TEST(TwoHyperGeometric, ImpliedVolatilityInvertsThePriceToSecondOrder) {
  for (double K : {85.0, 100.0, 115.0}) {
    double gap[2];
    for (int i = 0; i < 2; i++) {
      const TwoHyperGeometricInputs in = inputs(K, i == 0 ? 0.025 : 0.0125);
      const TwoHyperGeometricResults r = run(in);
      gap[i] = std::fabs(kova_bs_call(100.0, K, 1.0, 0.0, 0.0, r.implied_vol) - r.price);
    }
    EXPECT_GT(gap[0] / gap[1], 6.0) << "K=" << K;
  }
}

// A variance that starts many orders of magnitude below or above its level
// 2a/c is priced (the path's integrals follow it in a few thousand steps),
// finitely, and its noise terms stay small when the option sees almost no
// variance.
TEST(TwoHyperGeometric, VariancesFarFromTheirLevelArePriced) {
  for (double y0 : {-20.0, -3.0, 8.0}) {
    TwoHyperGeometricInputs in = inputs(100.0, 0.01);
    in.y0 = y0, in.a = 1.0, in.c = 2.0, in.eta = 2.0;
    const TwoHyperGeometricResults r = run(in);
    in.eps = 0.0;
    const TwoHyperGeometricResults r0 = run(in);
    EXPECT_TRUE(std::isfinite(r.price) && std::isfinite(r.delta) && std::isfinite(r.implied_vol));
    EXPECT_NEAR(r.price, r0.price, 0.01 * r0.price + 1e-12) << "y0=" << y0;
  }
}

TEST(TwoHyperGeometric, InputsWithoutAFiniteExpansionAreRefused) {
  TwoHyperGeometricInputs in = inputs();
  in.c = 0.0;
  TwoHyperGeometricResults r;
  testing::internal::CaptureStdout();
  EXPECT_EQ(two_hypergeometric_expansion(in, &r), COMPUTATION_FAILED);
  in = inputs();
  in.c = -50.0;  // 1 + c nu (e^{2 a tau} - 1)/(2a) below 0: no logarithm
  EXPECT_EQ(two_hypergeometric_expansion(in, &r), COMPUTATION_FAILED);
  in = inputs();
  in.tau = 0.0;
  EXPECT_EQ(two_hypergeometric_expansion(in, &r), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

TEST(TwoHyperGeometric, RecordsOfferOneOptionEachAndCheckTheDates) {
  InitErrorMsg();
  TWOHYPERGEOMETRIC1D_model.init = 0;
  TWOHYPERGEOMETRIC1D_model.Init(&TWOHYPERGEOMETRIC1D_model);
  EXPECT_STREQ(TWOHYPERGEOMETRIC1D_model.HelpDocName, "TWOHYPERGEOMETRIC1D");
  for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_CallAmer}) {
    o->init = 0;
    o->Init(o, &TWOHYPERGEOMETRIC1D_model);
  }
  PricingMethod *call = find_method(TWOHYPERGEOMETRIC1D_STD_methods, "AP_CALLPRIVAULTSHE");
  PricingMethod *put = find_method(TWOHYPERGEOMETRIC1D_STD_methods, "AP_PUTPRIVAULTSHE");
  ASSERT_NE(call, nullptr);
  ASSERT_NE(put, nullptr);
  EXPECT_EQ(call->ChkOpt(&STD_CallEuro, &TWOHYPERGEOMETRIC1D_model), 0);
  EXPECT_NE(call->ChkOpt(&STD_PutEuro, &TWOHYPERGEOMETRIC1D_model), 0);
  EXPECT_EQ(put->ChkOpt(&STD_PutEuro, &TWOHYPERGEOMETRIC1D_model), 0);
  EXPECT_NE(put->ChkOpt(&STD_CallEuro, &TWOHYPERGEOMETRIC1D_model), 0);
  EXPECT_NE(put->ChkOpt(&STD_CallAmer, &TWOHYPERGEOMETRIC1D_model), 0);
  for (PricingMethod *m : {call, put}) {
    m->init = 0;
    m->Init(m, &STD_CallEuro);
    EXPECT_STREQ(m->HelpDocName, "ap_callprivaultshe_2hypergeom");
  }
  // The defaults price (a log-volatility of 5.9 is a huge volatility, but
  // the expansion stays finite).
  ASSERT_EQ(call->Compute(STD_CallEuro.OptionParams, TWOHYPERGEOMETRIC1D_model.ModelParams, call),
            0);
  ASSERT_EQ(put->Compute(STD_PutEuro.OptionParams, TWOHYPERGEOMETRIC1D_model.ModelParams, put), 0);
  const double K = STD_CallEuro.OptionParams[STD_PAYOFF]
                       .Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE]
                       .Vvalue.V_DOUBLE;
  EXPECT_NEAR(res_value<double>(call, "Price") - res_value<double>(put, "Price"), 100.0 - K, 1e-8);
  EXPECT_EQ(TWOHYPERGEOMETRIC1D_STD_ChkMix(&STD_CallEuro, &TWOHYPERGEOMETRIC1D_model), 0);
  TWOHYPERGEOMETRIC1D_model.ModelParams[TWOHYPERGEOMETRIC1D_CURRENT_DATE].Vvalue.V_DOUBLE =
      STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  testing::internal::CaptureStdout();
  EXPECT_EQ(TWOHYPERGEOMETRIC1D_STD_ChkMix(&STD_CallEuro, &TWOHYPERGEOMETRIC1D_model), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Current date greater than maturity!\n");
}

}  // namespace
