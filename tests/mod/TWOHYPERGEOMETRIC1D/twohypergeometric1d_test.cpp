// The two-hypergeometric expansion: its deterministic variance against an
// integration of the variance's equation, the Black-Scholes limit at
// eps = 0, call - put = S0 - K, the delta as the derivative of the price,
// the implied volatility as the inverse of the Black-Scholes price to the
// expansion's order, and the records' checks and refusals.
#include <gtest/gtest.h>

#include <cmath>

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
    }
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
  EXPECT_NEAR(res_of(call, "Price").Vvalue.V_DOUBLE - res_of(put, "Price").Vvalue.V_DOUBLE, 100.0 - K, 1e-8);
  EXPECT_EQ(TWOHYPERGEOMETRIC1D_STD_ChkMix(&STD_CallEuro, &TWOHYPERGEOMETRIC1D_model), 0);
  TWOHYPERGEOMETRIC1D_model.ModelParams[TWOHYPERGEOMETRIC1D_CURRENT_DATE].Vvalue.V_DOUBLE =
      STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  testing::internal::CaptureStdout();
  EXPECT_EQ(TWOHYPERGEOMETRIC1D_STD_ChkMix(&STD_CallEuro, &TWOHYPERGEOMETRIC1D_model), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Current date greater than maturity!\n");
}

}  // namespace
