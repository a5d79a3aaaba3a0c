// Black-Scholes with CIR rates and its hybrid lattice: the admissibility and
// date checks, the Black-Scholes limit of a nearly deterministic rate, the
// CIR bond price through a put that is always exercised, and a Monte Carlo
// simulation of the correlated model.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BSCIR2D/BSCIR2D_STD/bscir2d_std.h"
#include "mod/BSCIR2D/bscir2d.h"
#include "opt/LIM/LIM.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Bscir2dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BSCIR2D_model, {STD_family});
    BSCIR2D_STD_TR_acz.init = 0;
    BSCIR2D_STD_TR_acz.Init(&BSCIR2D_STD_TR_acz, &STD_CallEuro);
  }
  static double &value(const char *label) { return par_value<double>(BSCIR2D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  struct Run {
    int status;
    double price;
  };
  static Run run(Option *opt, int N = 50) {
    PricingMethod &m = BSCIR2D_STD_TR_acz;
    par_value<int>(m, "Step Numbers") = N;
    res_value<double>(m, "Price") = -777;
    const int status = m.Compute(opt->OptionParams, BSCIR2D_model.ModelParams, &m);
    return {status, res_value<double>(m, "Price")};
  }
  // Zero-coupon bond of the CIR rate over T.
  static double cir_bond(double T) {
    const double kappa = value("Speed of Mean Reversion"), theta = value("Long Term Mean");
    const double omega = value("Volatility of Interest Rate"), r0 = value("Current Rate");
    const double g = std::sqrt(kappa * kappa + 2 * omega * omega), e = std::exp(g * T) - 1;
    const double den = (g + kappa) * e + 2 * g;
    const double A =
        std::pow(2 * g * std::exp((kappa + g) * T / 2) / den, 2 * kappa * theta / (omega * omega));
    return A * std::exp(-2 * e / den * r0);
  }
};

TEST_F(Bscir2dTest, DefaultsPriceAndEquityVolatilityDoesNotDecideAdmissibility) {
  const Run call = run(&STD_CallEuro);
  ASSERT_EQ(call.status, 0);
  const double bs = kova_bs_call(100, strike(&STD_CallEuro), 1.0, 0.04, 0, 0.1358);
  EXPECT_NEAR(call.price, bs, 0.02 * bs);
  // sigma^2 = 0.25 above 2 kappa theta = 0.08: still priced.
  value("Volatility") = 0.5;
  EXPECT_EQ(run(&STD_CallEuro).status, 0);
}

TEST_F(Bscir2dTest, RefusedInputs) {
  struct Case {
    const char *param;
    double value;
  } cases[] = {{"Volatility of Interest Rate", 0.3},  // omega^2 = 0.09 > 2 kappa theta
               {"Volatility of Interest Rate", 0.0},
               {"Volatility", 0.0},
               {"Volatility", -0.2},
               {"Spot", 0.0},
               {"Correlation", 1.5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.param);
    const double kept = value(c.param);
    value(c.param) = c.value;
    const Run res = run(&STD_CallEuro);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.price, -777);
    value(c.param) = kept;
  }
  value("Current Date") = maturity(&STD_CallEuro);
  EXPECT_EQ(BSCIR2D_STD_ChkMix(&STD_CallEuro, &BSCIR2D_model), 1);
  value("Current Date") = 0.0;
  EXPECT_EQ(BSCIR2D_STD_ChkMix(&STD_CallEuro, &BSCIR2D_model), 0);
}

TEST_F(Bscir2dTest, NearlyDeterministicRateGivesBlackScholes) {
  value("Volatility of Interest Rate") = 1e-4;
  for (double rho : {0.0, 0.7}) {
    value("Correlation") = rho;
    for (double K : {90.0, 100.0, 110.0}) {
      SCOPED_TRACE(K);
      strike(&STD_CallEuro) = strike(&STD_PutEuro) = K;
      const double call = kova_bs_call(100, K, 1.0, 0.04, 0, 0.1358);
      const double put = kova_bs_put(100, K, 1.0, 0.04, 0, 0.1358);
      EXPECT_NEAR(run(&STD_CallEuro).price, call, 5e-3 * call);
      // The put, worth less, carries a larger relative lattice error.
      EXPECT_NEAR(run(&STD_PutEuro).price, put, 1e-2 * put);
    }
  }
}

// With a nearly deterministic rate the digital is the Black-Scholes one. At
// an even step count the at-the-money strike is a terminal node, which was
// paid the full rebate over a cell straddling it (+9% at the default 50
// steps, right at 51): the maturity nodes hold the payoff averaged over
// their cells, so every step count is right.
// The lattice takes 6 steps at least: 5 are refused with the range, and 6
// price the call within 5% of 300 steps at the defaults and at volatility
// 0.4.
TEST_F(Bscir2dTest, FewestStepsResolveTheCall) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(&STD_CallEuro, 5).status, COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("it takes from 6 to"), std::string::npos);
  for (double sigma : {0.1358, 0.4}) {
    value("Volatility") = sigma;
    const Run fine = run(&STD_CallEuro, 300), low = run(&STD_CallEuro, 6);
    ASSERT_EQ(low.status, 0);
    EXPECT_NEAR(low.price, fine.price, 0.05 * fine.price) << sigma;
  }
}

TEST_F(Bscir2dTest, DigitalAtEveryStepCount) {
  value("Volatility of Interest Rate") = 1e-4;
  for (double K : {100.0, 104.0}) {
    strike(&STD_DigitEuro) = K;
    const double sigma = 0.1358;
    const double d2 = (std::log(100.0 / K) + 0.04 - 0.5 * sigma * sigma) / sigma;
    const double cf = std::exp(-0.04) * cdf_nor(d2);
    for (int N : {50, 51, 100, 101}) {
      const Run r = run(&STD_DigitEuro, N);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.price, cf, 3e-3) << "K " << K << " N " << N;
    }
  }
}

// Without dividends an American call spread is exercised when the spot
// first reaches its upper strike; with a nearly deterministic rate it is
// the Black-Scholes up-and-out call paid its cap at the hit. A lattice that
// exercises at the first node above the cap is low by a first-order amount
// (-0.5% at 50 steps, -0.4% at 200). Even step counts keep the lower strike
// (at the spot) on a terminal node, whose own odd-even swing is not at
// issue here.
TEST_F(Bscir2dTest, AmericanCallSpreadMeetsTheCappedCall) {
  value("Volatility of Interest Rate") = 1e-4;
  BS1D_model.init = 0;
  BS1D_Init(&BS1D_model);
  BS1D_model.ModelParams[BS1D_VOLATILITY].Vvalue.V_DOUBLE = 0.1358;
  BS1D_model.ModelParams[BS1D_INTEREST].Vvalue.V_DOUBLE = 100.0 * std::expm1(0.04);
  LIM_CallUpOutEuro.init = 0;
  LIM_CallUpOutEuro.Init(&LIM_CallUpOutEuro, &BS1D_model);
  VAR *ko = LIM_CallUpOutEuro.OptionParams;
  ko[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE = 110;
  ko[LIM_PAYOFF].Vvalue.V_NUMFUNC_1->Par[LIM_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100;
  ko[LIM_REBATE].Vvalue.V_NUMFUNC_1->Par[LIM_REBATE_AMOUNT].Vvalue.V_DOUBLE = 10;
  PricingMethod &cf = BS1D_LIM_CF_CallUpOut;
  cf.init = 0;
  cf.Init(&cf, &LIM_CallUpOutEuro);
  ASSERT_EQ(cf.Compute(ko, BS1D_model.ModelParams, &cf), 0);
  const double ref = cf.Res[RES_PRICE].Vvalue.V_DOUBLE;
  for (int N : {50, 100, 200}) EXPECT_NEAR(run(&STD_CallSpreadAmer, N).price, ref, 3e-3 * ref) << N;
}

TEST_F(Bscir2dTest, AmericanPutAboveIntrinsicAndEuropean) {
  for (double K : {90.0, 100.0, 130.0}) {
    SCOPED_TRACE(K);
    strike(&STD_PutAmer) = strike(&STD_PutEuro) = K;
    const Run amer = run(&STD_PutAmer), euro = run(&STD_PutEuro);
    ASSERT_EQ(amer.status, 0);
    EXPECT_GE(amer.price, std::fmax(K - 100.0, 0.0));
    EXPECT_GE(amer.price, euro.price);
  }
  // Without dividends the American call is the European one.
  EXPECT_NEAR(run(&STD_CallAmer).price, run(&STD_CallEuro).price, 1e-9);
}

TEST_F(Bscir2dTest, DeepPutIsTheCirBondAndConverges) {
  // max(K - S_T, 0) = K - S_T on every node that matters: the put is worth
  // K P(0, T) - S0 with P the CIR bond.
  strike(&STD_PutEuro) = 1000.0;
  const double exact = 1000.0 * cir_bond(1.0) - 100.0;
  const double e50 = std::fabs(run(&STD_PutEuro, 50).price - exact);
  const double e200 = std::fabs(run(&STD_PutEuro, 200).price - exact);
  EXPECT_LT(e200, 1e-6 * exact);
  EXPECT_LT(e200, e50);
}

TEST_F(Bscir2dTest, CorrelatedCallMatchesMonteCarlo) {
  value("Volatility") = 0.25;
  value("Volatility of Interest Rate") = 0.25;
  value("Long Term Mean") = 0.06;
  std::mt19937_64 gen(20261216);
  std::normal_distribution<double> z;
  for (double rho : {-0.8, 0.8}) {
    SCOPED_TRACE(rho);
    value("Correlation") = rho;
    // Log-Euler for the equity, full truncation for the rate.
    const int paths = 20000, steps = 50;
    const double dt = 1.0 / steps, sigma = 0.25, omega = 0.25, kappa = 1.0, theta = 0.06;
    double sum = 0, sum2 = 0;
    for (int p = 0; p < paths; p++) {
      double lnS = std::log(100.0), r = 0.04, integral = 0;
      for (int i = 0; i < steps; i++) {
        const double z1 = z(gen), z2 = rho * z1 + std::sqrt(1 - rho * rho) * z(gen);
        const double rp = std::fmax(r, 0.0);
        lnS += (rp - sigma * sigma / 2) * dt + sigma * std::sqrt(dt) * z1;
        integral += rp * dt;
        r += kappa * (theta - rp) * dt + omega * std::sqrt(rp * dt) * z2;
      }
      const double v = std::exp(-integral) * std::fmax(std::exp(lnS) - 100.0, 0.0);
      sum += v;
      sum2 += v * v;
    }
    const double mean = sum / paths, se = std::sqrt((sum2 / paths - mean * mean) / paths);
    const Run tree = run(&STD_CallEuro, 100);
    ASSERT_EQ(tree.status, 0);
    EXPECT_NEAR(tree.price, mean, 3 * se + 0.01 * mean);
  }
}

}  // namespace
