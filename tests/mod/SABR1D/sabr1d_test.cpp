// The SABR Monte Carlo methods: closed forms where the volatility is
// constant (lognormal forward: Black's formula; normal forward absorbed at
// 0: the image formula), agreement of the two schemes, fixed seeding,
// absorption at 0 and the records' checks and refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "kova/kova_cdf.h"
#include "kova/kova_normal.h"
#include "mod/SABR1D/SABR1D_STD/sabr1d_std.h"
#include "mod/SABR1D/sabr1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

SabrInputs inputs(double K, double beta, double alpha, double rho, double sigma0 = 0.3) {
  return {K, 1.0, 100.0, sigma0, beta, alpha, rho};
}

SabrMcResults run(int (*method)(const SabrInputs &, long, int, int, SabrMcResults *),
                  const SabrInputs &in, long N = 20000, int M = 16) {
  SabrMcResults r{NAN, NAN, NAN};
  EXPECT_EQ(method(in, N, M, 0, &r), 0);
  return r;
}

double se(const SabrMcResults &r) { return (r.sup - r.price) / 1.96; }

// E[(F0 + s W - K)+ ; W never took F0 + s W below 0] by the image of the
// killed Brownian motion: Bachelier(F0) - Bachelier(-F0).
double absorbed_bachelier_call(double F0, double K, double sd) {
  auto bachelier = [&](double f) {
    const double d = (f - K) / sd;
    return (f - K) * cdf_nor(d) + sd * kova_normal_density(d);
  };
  return bachelier(F0) - bachelier(-F0);
}

// P(chi2'_df(nc) <= x).
double ncchi2(double x, double df, double nc) {
  int which = 1, status = 0;
  double p = 0.0, q = 0.0, bound = 0.0;
  kova_cdf_chn(&which, &p, &q, &x, &df, &nc, &status, &bound);
  return status == 0 ? p : NAN;
}

// The call on dF = s F^beta dW (beta < 1, 0 absorbing, no rates):
// F0 (1 - P(chi2'_{2 + 1/c}(x) <= y)) - K P(chi2'_{1/c}(y) <= x), c = 1 - beta,
// x = F0^{2c}/(c^2 s^2 T), y = K^{2c}/(c^2 s^2 T).
double cev_call(double F0, double K, double s, double T, double beta) {
  const double c = 1.0 - beta, den = c * c * s * s * T;
  const double x = std::pow(F0, 2.0 * c) / den, y = std::pow(K, 2.0 * c) / den;
  return F0 * (1.0 - ncchi2(y, 2.0 + 1.0 / c, x)) - K * ncchi2(x, 1.0 / c, y);
}

// Without a volatility of sigma the volatility stays sigma0: a lognormal
// forward is priced by Black's formula, whatever the correlation.
TEST(Sabr1dMonteCarlo, ConstantVolatilityLognormalForwardIsBlack) {
  for (double rho : {-0.6, 0.0, 0.9}) {
    for (double K : {80.0, 100.0, 130.0}) {
      const double black = kova_bs_call(100.0, K, 1.0, 0.0, 0.0, 0.3);
      const SabrMcResults o = run(MCOosterleeSabr, inputs(K, 1.0, 0.0, rho));
      EXPECT_NEAR(o.price, black, 4.0 * se(o)) << "K=" << K << " rho=" << rho;
      const SabrMcResults e = run(MCTruncatedEulerSabr, inputs(K, 1.0, 0.0, rho), 10000, 32);
      EXPECT_NEAR(e.price, black, 4.0 * se(e) + 0.02) << "K=" << K << " rho=" << rho;
    }
  }
}

// A normal forward (beta 0) with constant volatility, absorbed at 0: the
// exact conditional law must reproduce the image formula, near and far
// from the absorbing boundary.
TEST(Sabr1dMonteCarlo, ConstantVolatilityNormalForwardIsTheAbsorbedBachelierPrice) {
  for (double sigma0 : {30.0, 80.0}) {
    for (double K : {60.0, 100.0, 140.0}) {
      const double ref = absorbed_bachelier_call(100.0, K, sigma0);
      const SabrMcResults o = run(MCOosterleeSabr, inputs(K, 0.0, 0.0, -0.5, sigma0));
      EXPECT_NEAR(o.price, ref, 4.0 * se(o)) << "K=" << K << " sigma0=" << sigma0;
    }
  }
}

// A CEV forward (beta 1/2) with constant volatility: the quadratic-
// exponential and non-central chi-square draws against the closed form
// (whose beta = 0 case is the image formula above).
TEST(Sabr1dMonteCarlo, ConstantVolatilityCevForwardIsTheClosedForm) {
  EXPECT_NEAR(cev_call(100.0, 90.0, 50.0, 1.0, 0.0), absorbed_bachelier_call(100.0, 90.0, 50.0),
              1e-6);
  for (double K : {70.0, 100.0, 130.0}) {
    const double ref = cev_call(100.0, K, 4.0, 1.0, 0.5);
    const SabrMcResults o = run(MCOosterleeSabr, inputs(K, 0.5, 0.0, -0.3, 4.0));
    EXPECT_NEAR(o.price, ref, 4.0 * se(o)) << "K=" << K;
  }
}

// With a stochastic volatility the two schemes agree for the lognormal
// forward; for beta < 1 within the Euler scheme's bias at 64 steps.
TEST(Sabr1dMonteCarlo, TheTwoSchemesAgree) {
  struct Case {
    double K, beta, alpha, rho;
  };
  const Case cases[] = {{100, 1.0, 0.8, -0.6}, {120, 1.0, 0.5, 0.4}, {90, 0.5, 0.4, -0.3}};
  for (const Case &c : cases) {
    const double sigma0 = c.beta == 1.0 ? 0.3 : 3.0;
    const SabrInputs in = inputs(c.K, c.beta, c.alpha, c.rho, sigma0);
    const SabrMcResults o = run(MCOosterleeSabr, in, 20000, 8);
    const SabrMcResults e = run(MCTruncatedEulerSabr, in, 20000, 64);
    EXPECT_NEAR(o.price, e.price, 4.0 * std::hypot(se(o), se(e)) + 0.05)
        << "K=" << c.K << " beta=" << c.beta;
  }
}

TEST(Sabr1dMonteCarlo, RunsRepeatAndZeroIsAbsorbing) {
  const SabrInputs in = inputs(100.0, 0.4, 0.8, -0.6, 0.4);
  for (auto method : {MCOosterleeSabr, MCTruncatedEulerSabr}) {
    const SabrMcResults a = run(method, in, 2000), b = run(method, in, 2000);
    EXPECT_EQ(a.price, b.price);
    EXPECT_LT(a.inf, a.price);
    EXPECT_GT(a.sup, a.price);
    SabrInputs zero = in;
    zero.F0 = 0.0, zero.K = 0.0;
    EXPECT_EQ(run(method, zero, 100).price, 0.0);
  }
}

TEST(Sabr1dMonteCarlo, UnusableInputsAreRefused) {
  SabrMcResults r{};
  testing::internal::CaptureStdout();
  for (auto method : {MCOosterleeSabr, MCTruncatedEulerSabr}) {
    EXPECT_EQ(method(inputs(100, 0.5, 0.8, -1.5), 1000, 4, 0, &r), COMPUTATION_FAILED);
    EXPECT_EQ(method(inputs(100, 0.5, 0.8, 0.0), 1, 4, 0, &r), COMPUTATION_FAILED);
    EXPECT_EQ(method(inputs(100, 0.5, 0.8, 0.0), 1000, 0, 0, &r), COMPUTATION_FAILED);
    EXPECT_EQ(method(inputs(100, 0.5, NAN, 0.0), 1000, 4, 0, &r), COMPUTATION_FAILED);
  }
  // The conditional law needs |rho| < 1 below beta = 1.
  EXPECT_EQ(MCOosterleeSabr(inputs(100, 0.5, 0.8, 1.0), 1000, 4, 0, &r), COMPUTATION_FAILED);
  EXPECT_EQ(MCOosterleeSabr(inputs(100, 1.5, 0.8, 0.0), 1000, 4, 0, &r), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

TEST(Sabr1dRecords, OnlyTheEuropeanCallIsOffered) {
  InitErrorMsg();
  reset_model(SABR1D_model, {&STD_CallEuro, &STD_PutEuro});
  EXPECT_NE(find_method(SABR1D_STD_methods, "MC_Oosterlee"), nullptr);
  PricingMethod *euler = find_method(SABR1D_STD_methods, "MC_TruncatedEuler_Sabr");
  ASSERT_NE(euler, nullptr);
  for (PricingMethod **m = SABR1D_STD_methods; *m != nullptr; m++) {
    (*m)->init = 0;
    (*m)->Init(*m, &STD_CallEuro);
    EXPECT_EQ((*m)->Par[SABR_MC_PATHS].Vvalue.V_LONG, 100000);
    EXPECT_EQ((*m)->ChkOpt(&STD_CallEuro, &SABR1D_model), 0);
    EXPECT_NE((*m)->ChkOpt(&STD_PutEuro, &SABR1D_model), 0);
    (*m)->Par[SABR_MC_PATHS].Vvalue.V_LONG = 2000;
    ASSERT_EQ((*m)->Compute(STD_CallEuro.OptionParams, SABR1D_model.ModelParams, *m), 0);
    EXPECT_GT((*m)->Res[SABR_RES_PRICE].Vvalue.V_DOUBLE, 0.0);
  }
  EXPECT_STREQ(euler->HelpDocName, "mc_truncatedeulersabr");

  EXPECT_EQ(SABR1D_STD_ChkMix(&STD_CallEuro, &SABR1D_model), 0);
}

}  // namespace
