// The two-asset Black-Scholes pricings: consistency check, delta operator,
// closed forms against Monte Carlo, one-asset limits and static identities,
// spread approximations against a one-dimensional integral of the
// conditional Black-Scholes price.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/BS2D/BS2D_STD2Dg/bs2d_std2dg.h"
#include "mod/BS2D/bs2d.h"
#include "opt/STD2D/STD2D.h"
#include "opt/STD2Dg/STD2Dg.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// Market of one test case (rates and dividends in annual percent, as the
// model holds them).
struct Market {
  double t0, S1, sigma1, D1, S2, sigma2, D2, rho, R;
};

class Bs2dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS2D_model, {STD2D_family, STD2Dg_family});
  }
  static double &par(const char *label) { return model_par<double>(BS2D_model, label); }
  static void set(const Market &m) {
    par("Current Date") = m.t0;
    par("Spot 1") = m.S1;
    par("Volatility 1") = m.sigma1;
    par("Annual Dividend Rate 1") = m.D1;
    par("Spot 2") = m.S2;
    par("Volatility 2") = m.sigma2;
    par("Annual Dividend Rate 2") = m.D2;
    par("Correlation") = m.rho;
    par("Annual Interest Rate") = m.R;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD2D_MATURITY].Vvalue.V_DOUBLE; }
  static double &strike(Option *o) {
    return o->OptionParams[STD2D_PAYOFF]
        .Vvalue.V_NUMFUNC_2->Par[STD2D_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
  struct Run {
    int status;
    double price, delta1, delta2;
  };
  static Run run(PricingMethod &met, Option *opt) {
    met.init = 0;
    met.Init(&met, opt);
    return rerun(met, opt);
  }
  // Runs with the method's parameters as they are.
  static Run rerun(PricingMethod &met, Option *opt) {
    mark_results(met);
    const int status = met.Compute(opt->OptionParams, BS2D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta1"),
            res_value<double>(met, "Delta2")};
  }
};

const Market kDefaults{0, 100, 0.2, 0, 100, 0.2, 0, 0, 5};
// Unequal spots, volatilities and dividends, correlated, valued after the
// origin (maturity 1.25 in the tests, so the time to maturity is 1).
const Market kSkewed{0.25, 110, 0.3, 2, 90, 0.15, 4, 0.5, 4};

// ---- consistency check and delta operator --------------------------------

TEST_F(Bs2dTest, DatesNotBeforeMaturityAreRefusedByBothPricings) {
  struct Case {
    double now;
    int expected;
  } cases[] = {{0.0, 0}, {0.999, 0}, {1.0, 1}, {1.5, 1}};
  for (const Case &c : cases) {
    par("Current Date") = c.now;
    testing::internal::CaptureStdout();
    const int std2d = BS2D_STD2D_ChkMix(&STD2D_CallMaximumEuro, &BS2D_model);
    const int std2dg = BS2D_STD2Dg_ChkMix(&STD2Dg_CallSpread2dEuro, &BS2D_model);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std2d, c.expected) << c.now;
    EXPECT_EQ(std2dg, c.expected) << c.now;
    EXPECT_EQ(out, c.expected ? "Current date greater than maturity!\n"
                                "Current date greater than maturity!\n"
                              : "")
        << c.now;
  }
}

TEST_F(Bs2dTest, DeltaOperatorDifferentiatesTheBilinearInterpolant) {
  const double u1 = 1.1, d1 = 0.9, u2 = 1.2, d2 = 0.85, s1 = 100, s2 = 80;
  double D1, D2;
  // Equal node values: no slope at all.
  const Bs2dStepFactors f{u1, d1, u2, d2};
  BS2D_STD2D_Delta_Operator(&D1, &D2, f, s1, s2, {7, 7, 7, 7});
  EXPECT_EQ(D1, 0.0);
  EXPECT_EQ(D2, 0.0);
  // Values that depend on the asset-1 factor only: no slope in S2.
  BS2D_STD2D_Delta_Operator(&D1, &D2, f, s1, s2, {9, 9, 4, 4});
  EXPECT_DOUBLE_EQ(D1, 5 / (s1 * (u1 - d1)));
  EXPECT_EQ(D2, 0.0);
  // A linear function of the prices is interpolated exactly: its slopes.
  const double a = 0.6, b = -0.35;
  auto v = [&](double f1, double f2) { return 3 + a * s1 * f1 + b * s2 * f2; };
  BS2D_STD2D_Delta_Operator(&D1, &D2, f, s1, s2, {v(u1, u2), v(u1, d2), v(d1, u2), v(d1, d2)});
  EXPECT_NEAR(D1, a, 1e-12);
  EXPECT_NEAR(D2, b, 1e-12);
}

// ---- closed forms ---------------------------------------------------------

// Each closed form lies within three standard errors of a million-path
// Monte Carlo of the same option, price and both deltas.
TEST_F(Bs2dTest, ClosedFormsAgreeWithMonteCarlo) {
  struct Case {
    PricingMethod *cf;
    Option *opt;
    double K;
  } cases[] = {{&BS2D_STD2D_CF_CallMax, &STD2D_CallMaximumEuro, 100},
               {&BS2D_STD2D_CF_PutMin, &STD2D_PutMinimumEuro, 100},
               {&BS2D_STD2D_CF_Exchange, &STD2D_ExchangeEuro, 0.75}};
  PricingMethod &mc = BS2D_STD2D_MC_Standard2D;
  for (const Market &m : {kDefaults, kSkewed}) {
    set(m);
    for (const Case &c : cases) {
      maturity(c.opt) = m.t0 + 1.0;
      strike(c.opt) = c.K;
      const Run cf = run(*c.cf, c.opt);
      mc.init = 0;
      mc.Init(&mc, c.opt);
      par_value<long>(mc, "N Iterations") = 1000000;
      const Run sim = rerun(mc, c.opt);
      ASSERT_EQ(cf.status, 0);
      ASSERT_EQ(sim.status, 0);
      const double err_p = res_value<double>(mc, "Error Price"),
                   err_d1 = res_value<double>(mc, "Error Delta1"),
                   err_d2 = res_value<double>(mc, "Error Delta2");
      EXPECT_GT(err_p, 0);
      EXPECT_NEAR(cf.price, sim.price, 3 * err_p) << c.cf->Name << " S1 " << m.S1;
      EXPECT_NEAR(cf.delta1, sim.delta1, 3 * err_d1 + 1e-12) << c.cf->Name << " S1 " << m.S1;
      EXPECT_NEAR(cf.delta2, sim.delta2, 3 * err_d2 + 1e-12) << c.cf->Name << " S1 " << m.S1;
      // The interval is the estimate plus or minus 1.96 errors.
      EXPECT_NEAR(res_value<double>(mc, "Sup Price") - res_value<double>(mc, "Inf Price"),
                  2 * 1.959964 * err_p, 1e-5 * err_p);
    }
  }
}

// Perfectly correlated assets of equal volatility: one-asset options on the
// asset worth more (maximum) or less (minimum) after dividends.
TEST_F(Bs2dTest, PerfectCorrelationGivesTheOneAssetOption) {
  const double tau = 0.8, r = 0.04, sigma = 0.25, K = 95;
  struct Case {
    double S1, q1, S2, q2;
  } cases[] = {{100, 0.0, 90, 0.0}, {90, 0.0, 100, 0.0}, {100, 0.05, 100, 0.01}};
  for (const Case &c : cases) {
    const double A1 = c.S1 * std::exp(-c.q1 * tau), A2 = c.S2 * std::exp(-c.q2 * tau);
    const bool first_larger = A1 >= A2;
    double p, d1, d2, ref, dref;
    CallMaxAn({c.S1, c.S2, K, tau, r, c.q1, c.q2, sigma, sigma, 1.0}, &p, &d1, &d2);
    if (first_larger) {
      kova_cf_call_bs(c.S1, K, tau, r, c.q1, sigma, &ref, &dref);
      EXPECT_NEAR(d1, dref, 1e-12);
      EXPECT_EQ(d2, 0.0);
    } else {
      kova_cf_call_bs(c.S2, K, tau, r, c.q2, sigma, &ref, &dref);
      EXPECT_EQ(d1, 0.0);
      EXPECT_NEAR(d2, dref, 1e-12);
    }
    EXPECT_NEAR(p, ref, 1e-12) << c.S1 << " " << c.S2;
    PutMinAn({c.S1, c.S2, K, tau, r, c.q1, c.q2, sigma, sigma, 1.0}, &p, &d1, &d2);
    if (!first_larger) {
      kova_cf_put_bs(c.S1, K, tau, r, c.q1, sigma, &ref, &dref);
      EXPECT_NEAR(d1, dref, 1e-12);
      EXPECT_EQ(d2, 0.0);
    } else {
      kova_cf_put_bs(c.S2, K, tau, r, c.q2, sigma, &ref, &dref);
      EXPECT_EQ(d1, 0.0);
      EXPECT_NEAR(d2, dref, 1e-12);
    }
    EXPECT_NEAR(p, ref, 1e-12) << c.S1 << " " << c.S2;
  }
}

// Static identities: max + min = S1 + S2, so call on the maximum plus call
// on the minimum is the sum of the two one-asset calls; the call on the
// minimum follows from the put on the minimum by put-call parity, with the
// strike-0 call on the minimum A1 - exchange(S1, S2, 1). The prices of a
// million-path simulation are not needed: this holds to rounding.
TEST_F(Bs2dTest, MaximumAndMinimumAddUpToTheOneAssetCalls) {
  struct Case {
    double S1, S2, K, tau, r, q1, q2, s1, s2, rho;
  } cases[] = {{100, 100, 100, 1, std::log(1.05), 0, 0, 0.2, 0.2, 0},
               {110, 90, 95, 0.5, 0.03, 0.02, 0.04, 0.3, 0.15, 0.5},
               {80, 120, 130, 2, 0.01, 0.05, 0.0, 0.4, 0.25, -0.7},
               {100, 101, 60, 1, 0.05, 0.0, 0.0, 0.2, 0.21, 0.99}};
  for (const Case &c : cases) {
    double cmax, cmax1, cmax2, pmin, pmin1, pmin2, ex, ex1, ex2, c1, dc1, c2, dc2;
    ASSERT_EQ(CallMaxAn({c.S1, c.S2, c.K, c.tau, c.r, c.q1, c.q2, c.s1, c.s2, c.rho}, &cmax, &cmax1,
                        &cmax2),
              0);
    ASSERT_EQ(PutMinAn({c.S1, c.S2, c.K, c.tau, c.r, c.q1, c.q2, c.s1, c.s2, c.rho}, &pmin, &pmin1,
                       &pmin2),
              0);
    ASSERT_EQ(ExchangeAn(&ex, &ex1, &ex2, c.S1, c.S2, 1.0, c.tau, c.q1, c.q2, c.s1, c.s2, c.rho),
              0);
    kova_cf_call_bs(c.S1, c.K, c.tau, c.r, c.q1, c.s1, &c1, &dc1);
    kova_cf_call_bs(c.S2, c.K, c.tau, c.r, c.q2, c.s2, &c2, &dc2);
    const double e1 = std::exp(-c.q1 * c.tau);
    const double B = c.K * std::exp(-c.r * c.tau);
    const double cmin0 = c.S1 * e1 - ex;
    const double cmin = pmin - B + cmin0;
    EXPECT_NEAR(cmax + cmin, c1 + c2, 1e-8) << c.S1 << " " << c.rho;
    // The same for the deltas.
    EXPECT_NEAR(cmax1 + pmin1 + e1 - ex1, dc1, 1e-8) << c.S1 << " " << c.rho;
    EXPECT_NEAR(cmax2 + pmin2 - ex2, dc2, 1e-8) << c.S1 << " " << c.rho;
  }
}

TEST_F(Bs2dTest, ClosedFormsWithoutVolatilityGiveTheDiscountedIntrinsicValue) {
  const double tau = 1, r = 0.05, q1 = 0.0, q2 = 0.03;
  double p, d1, d2;
  EXPECT_EQ(CallMaxAn({100, 110, 90, tau, r, q1, q2, 0, 0, 0}, &p, &d1, &d2), 0);
  EXPECT_NEAR(p, 110 * std::exp(-q2) - 90 * std::exp(-r), 1e-12);
  EXPECT_EQ(PutMinAn({100, 110, 120, tau, r, q1, q2, 0, 0, 0}, &p, &d1, &d2), 0);
  EXPECT_NEAR(p, 120 * std::exp(-r) - 100, 1e-12);
  EXPECT_EQ(ExchangeAn(&p, &d1, &d2, 100, 100, 0.9, tau, q1, q2, 0.2, 0.2, 1), 0);
  EXPECT_NEAR(p, 100 - 90 * std::exp(-q2), 1e-12);
  EXPECT_NEAR(d2, -0.9 * std::exp(-q2), 1e-12);
}

TEST_F(Bs2dTest, MonteCarloGivesBasketsZeroDeltasAndStopsOnABadGenerator) {
  PricingMethod &mc = BS2D_STD2D_MC_Standard2D;
  const Run basket = run(mc, &STD2D_CallBasketEuro_2d);
  ASSERT_EQ(basket.status, 0);
  EXPECT_GT(basket.price, 0);
  EXPECT_EQ(basket.delta1, 0);
  EXPECT_EQ(basket.delta2, 0);
  EXPECT_EQ(res_value<double>(mc, "Error Delta1"), 0);
  par_value<int>(mc, "RandomGenerator") = 99;
  EXPECT_NE(rerun(mc, &STD2D_CallMaximumEuro).status, 0);
}

// ---- spread options --------------------------------------------------------

// Call spread max(S1 - S2 - K, 0) by integrating over the normal driving
// asset 2 the Black-Scholes price of asset 1 given it.
double spread_reference(double S1, double S2, double K, double tau, double r, double q1, double q2,
                        double s1, double s2, double rho) {
  const double sq = std::sqrt(tau), vol = s1 * std::sqrt(1 - rho * rho) * sq;
  double sum = 0;
  const int n = 4000;
  const double h = 20.0 / n;
  for (int i = 0; i <= n; i++) {
    const double z = -10 + i * h;
    const double F1 = S1 * std::exp((r - q1 - s1 * s1 * rho * rho / 2) * tau + s1 * rho * sq * z);
    const double k = S2 * std::exp((r - q2 - s2 * s2 / 2) * tau + s2 * sq * z) + K;
    double v;
    if (k <= 0)
      v = F1 - k;
    else {
      const double d = (std::log(F1 / k) + vol * vol / 2) / vol;
      v = F1 * cdf_nor(d) - k * cdf_nor(d - vol);
    }
    sum += (i == 0 || i == n ? 0.5 : 1.0) * v * kova_normal_density(z);
  }
  return std::exp(-r * tau) * sum * h;
}

TEST_F(Bs2dTest, SpreadApproximationsAgreeWithTheConditionalIntegral) {
  struct Case {
    double S1, S2, K, tau, r, q1, q2, s1, s2, rho;
  } cases[] = {{100, 100, 2, 1, std::log(1.05), 0, 0, 0.2, 0.2, 0},
               {100, 96, 4, 0.5, 0.05, 0.02, 0.01, 0.3, 0.2, 0.6},
               {110, 100, -5, 1, 0.03, 0.0, 0.02, 0.25, 0.35, -0.3}};
  for (const Case &c : cases) {
    const double ref = spread_reference(c.S1, c.S2, c.K, c.tau, c.r, c.q1, c.q2, c.s1, c.s2, c.rho);
    double hz, hz1, hz2, bj, bj1, bj2, cd, cd1, cd2;
    const Bs2dPairInputs in{c.S1, c.S2, c.K, c.tau, c.r, c.q1, c.q2, c.s1, c.s2, c.rho};
    ASSERT_EQ(Spread_HurdZhou_bsAn(in, &hz, &hz1, &hz2), 0);
    ASSERT_EQ(Spread_BjerksundAn(in, &bj, &bj1, &bj2), 0);
    ASSERT_EQ(Spread_CarmonaAn(in, &cd, &cd1, &cd2), 0);
    EXPECT_NEAR(hz, ref, 1e-4 * ref) << c.K;
    EXPECT_NEAR(bj, hz, 0.005 * hz) << c.K;
    EXPECT_LE(cd, hz + 1e-6) << c.K;
    EXPECT_NEAR(cd, ref, 0.005 * ref) << c.K;
    // Deltas against central differences of the reference.
    const double h = 1e-3 * c.S1;
    const double r1 =
        (spread_reference(c.S1 + h, c.S2, c.K, c.tau, c.r, c.q1, c.q2, c.s1, c.s2, c.rho) -
         spread_reference(c.S1 - h, c.S2, c.K, c.tau, c.r, c.q1, c.q2, c.s1, c.s2, c.rho)) /
        (2 * h);
    const double r2 =
        (spread_reference(c.S1, c.S2 + h, c.K, c.tau, c.r, c.q1, c.q2, c.s1, c.s2, c.rho) -
         spread_reference(c.S1, c.S2 - h, c.K, c.tau, c.r, c.q1, c.q2, c.s1, c.s2, c.rho)) /
        (2 * h);
    EXPECT_NEAR(hz1, r1, 1e-4) << c.K;
    EXPECT_NEAR(hz2, r2, 1e-4) << c.K;
    EXPECT_NEAR(bj1, r1, 0.01) << c.K;
    EXPECT_NEAR(bj2, r2, 0.01) << c.K;
  }
}

TEST_F(Bs2dTest, ZeroStrikeSpreadIsTheExchangeOption) {
  const double tau = 1, r = 0.04, q1 = 0.01, q2 = 0.03, s1 = 0.3, s2 = 0.2, rho = 0.4;
  double ex, ex1, ex2, p, d1, d2;
  ExchangeAn(&ex, &ex1, &ex2, 100, 95, 1.0, tau, q1, q2, s1, s2, rho);
  testing::internal::CaptureStdout();
  const Bs2dPairInputs in{100, 95, 0.0, tau, r, q1, q2, s1, s2, rho};
  ASSERT_EQ(Spread_HurdZhou_bsAn(in, &p, &d1, &d2), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "strike = 0 ! use margrabe ! ");
  EXPECT_EQ(p, ex);
  EXPECT_EQ(d1, ex1);
  EXPECT_EQ(d2, ex2);
  ASSERT_EQ(Spread_BjerksundAn(in, &p, &d1, &d2), 0);
  EXPECT_NEAR(p, ex, 1e-10);
  EXPECT_NEAR(d1, ex1, 1e-12);
  EXPECT_NEAR(d2, ex2, 1e-12);
}

// The method records on the two spread options: the call spread is the
// kernel of its strike; the put spread max(X - S1 + S2, 0) satisfies
// put-call parity with it, and under the symmetric defaults equals the call
// spread of strike -X.
TEST_F(Bs2dTest, SpreadMethodsPriceBothSpreadOptions) {
  using Kernel = Bs2dSpreadKernel;
  struct Method {
    PricingMethod *met;
    Kernel kernel;
  } methods[] = {{&BS2D_STD2Dg_AP_Spread_Carmona, Spread_CarmonaAn},
                 {&BS2D_STD2Dg_AP_Spread_Bjerksund, Spread_BjerksundAn},
                 {&BS2D_STD2Dg_AP_Spread_HurdZhou_bs, Spread_HurdZhou_bsAn}};
  for (const Market &m : {kDefaults, kSkewed}) {
    set(m);
    const double tau = 1, r = std::log(1 + m.R / 100), q1 = std::log(1 + m.D1 / 100),
                 q2 = std::log(1 + m.D2 / 100);
    const double X = 2;
    for (Option *o : {&STD2Dg_CallSpread2dEuro, &STD2Dg_PutSpread2dEuro}) {
      maturity(o) = m.t0 + tau;
      strike(o) = X;
      EXPECT_EQ(BS2D_STD2Dg_ChkMix(o, &BS2D_model), 0);
    }
    const double fwd =
        m.S1 * std::exp(-q1 * tau) - m.S2 * std::exp(-q2 * tau) - X * std::exp(-r * tau);
    for (const Method &mm : methods) {
      PricingMethod *met = mm.met;
      const Run call = run(*met, &STD2Dg_CallSpread2dEuro);
      const Run put = run(*met, &STD2Dg_PutSpread2dEuro);
      ASSERT_EQ(call.status, 0) << met->Name;
      ASSERT_EQ(put.status, 0) << met->Name;
      double p, d1, d2;
      mm.kernel({m.S1, m.S2, X, tau, r, q1, q2, m.sigma1, m.sigma2, m.rho}, &p, &d1, &d2);
      EXPECT_EQ(call.price, p) << met->Name;
      EXPECT_EQ(call.delta1, d1) << met->Name;
      const double ref = spread_reference(m.S1, m.S2, X, tau, r, q1, q2, m.sigma1, m.sigma2, m.rho);
      const double ref_put =
          spread_reference(m.S2, m.S1, -X, tau, r, q2, q1, m.sigma2, m.sigma1, m.rho);
      EXPECT_NEAR(call.price, ref, 0.005 * ref) << met->Name;
      EXPECT_NEAR(put.price, ref_put, 0.005 * ref_put) << met->Name;
      if (mm.kernel == Spread_HurdZhou_bsAn) {
        // Exact up to the Fourier sum's error: parity holds closely.
        EXPECT_NEAR(call.price - put.price, fwd, 1e-4);
        EXPECT_NEAR(call.delta1 - put.delta1, std::exp(-q1 * tau), 1e-5);
        EXPECT_NEAR(call.delta2 - put.delta2, -std::exp(-q2 * tau), 1e-5);
      }
      if (m.S1 == m.S2 && m.sigma1 == m.sigma2 && m.D1 == m.D2) {
        // Symmetric assets: the put spread is the call spread of strike -X.
        mm.kernel({m.S1, m.S2, -X, tau, r, q1, q2, m.sigma1, m.sigma2, m.rho}, &p, &d1, &d2);
        EXPECT_NEAR(put.price, p, 1e-9) << met->Name;
      }
    }
  }
}

}  // namespace
