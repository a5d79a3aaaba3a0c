// The double Heston pricing: the Fourier price against the one-factor
// Heston formula when the second factor is switched off, parity, the Monte
// Carlo schemes against the Fourier price, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "mod/DOUBLEHES1D/DOUBLEHES1D_STD/doublehes1d_std.h"
#include "mod/DOUBLEHES1D/DOUBLEHES1D_VOL/doublehes1d_vol.h"
#include "mod/DOUBLEHES1D/doublehes1d.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class DoubleHes1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(DOUBLEHES1D_model, {STD_family});
    reset_methods(DOUBLEHES1D_STD_methods, &STD_CallEuro);
    set_option(100.0, 1.0);
  }
  static double &value(const char *label) { return par_value<double>(DOUBLEHES1D_model, label); }
  static void set_option(double K, double T) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
      o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    }
  }
  struct Run {
    int status;
    double price, inf, sup;
  };
  // The closed form gives no interval (NaN here).
  static Run run(PricingMethod &met, Option *opt) {
    mark_results(met);
    const int status = met.Compute(opt->OptionParams, DOUBLEHES1D_model.ModelParams, &met);
    auto result = [&](const char *r) { return has_res(met, r) ? res_value<double>(met, r) : NAN; };
    return {status, res_value<double>(met, "Price"), result("Inf Price"), result("Sup Price")};
  }
  static double cf(Option *opt) {
    const Run r = run(DOUBLEHES1D_STD_CF_Carr_DoubleHeston, opt);
    EXPECT_EQ(r.status, 0);
    return r.price;
  }
  static void set_mc(long paths, long steps, int scheme) {
    PricingMethod &m = DOUBLEHES1D_STD_MC_DoubleHeston;
    par_value<long>(m, "N iterations") = paths;
    par_value<long>(m, "TimeStepNumber") = steps;
    par_value<int>(m, "Scheme type") = scheme;
  }
};

TEST_F(DoubleHes1d, RecordsFollowTheCatalogue) {
  EXPECT_STREQ(DOUBLEHES1D_model.ModelParams[DOUBLEHES1D_KAPPA2].Vname,
               "Mean Reversion  of Variance 2");
  EXPECT_EQ(DOUBLEHES1D_model.nvar, DOUBLEHES1D_NVAR);
  EXPECT_NE(find_method(DOUBLEHES1D_STD_methods, "CF_Carr_DoubleHeston"), nullptr);
  EXPECT_NE(find_method(DOUBLEHES1D_STD_methods, "MC_DoubleHeston"), nullptr);

  for (PricingMethod **m = DOUBLEHES1D_STD_methods; *m != nullptr; m++) {
    EXPECT_EQ((*m)->ChkOpt(&STD_CallEuro, &DOUBLEHES1D_model), 0);
    EXPECT_EQ((*m)->ChkOpt(&STD_PutEuro, &DOUBLEHES1D_model), 0);
    EXPECT_NE((*m)->ChkOpt(&STD_CallAmer, &DOUBLEHES1D_model), 0);
    EXPECT_NE((*m)->ChkOpt(&STD_PutAmer, &DOUBLEHES1D_model), 0);
  }
  // A current date at maturity is refused by both pricings.
  value("Current Date") = 1.0;
  EXPECT_EQ(DOUBLEHES1D_STD_ChkMix(&STD_CallEuro, &DOUBLEHES1D_model), 1);
  value("Current Date") = 0.5;
  EXPECT_EQ(DOUBLEHES1D_STD_ChkMix(&STD_CallEuro, &DOUBLEHES1D_model), 0);
}

// With the defaults the call lies between its intrinsic value and the spot,
// and the put is the call by parity.
TEST_F(DoubleHes1d, FourierCallBoundsAndParity) {
  const double r = std::log(1.03), T = 1.0, S0 = 100.0;
  for (double K : {70.0, 100.0, 140.0}) {
    set_option(K, T);
    const double call = cf(&STD_CallEuro), put = cf(&STD_PutEuro);
    EXPECT_GT(call, std::fmax(S0 - K * std::exp(-r * T), 0.0)) << K;
    EXPECT_LT(call, S0) << K;
    EXPECT_NEAR(put, call + K * std::exp(-r * T) - S0, 1e-10) << K;
  }
}

// With the second factor switched off (V2(0) = theta_2 = 1e-8) the price is
// the one-factor Heston price of the first factor's parameters.
TEST_F(DoubleHes1d, FourierReducesToHestonWithoutSecondFactor) {
  struct Case {
    double K, T, V1, kappa1, theta1, sigma1, rho1, D;
  };
  const Case cases[] = {{100, 1.0, 0.36, 0.9, 0.1, 0.1, -0.5, 0.0},
                        {80, 0.5, 0.04, 2.0, 0.06, 0.5, -0.7, 2.0},
                        {120, 2.0, 0.09, 1.5, 0.04, 0.8, 0.3, 0.0},
                        {100, 0.25, 0.0625, 3.0, 0.09, 0.4, 0.0, 1.0}};
  value("Current Variance 2") = 1e-8;
  value("Long-Run of Variance 2") = 1e-8;
  for (const Case &c : cases) {
    value("Current Variance 1") = c.V1;
    value("Mean Reversion of Variance 1") = c.kappa1;
    value("Long-Run of Variance 1") = c.theta1;
    value("Volatility of Variance 1") = c.sigma1;
    value("Rho Spot-Variance 1") = c.rho1;
    value("Annual Dividend Rate") = c.D;
    set_option(c.K, c.T);
    const double r = std::log(1.03), q = std::log(1.0 + c.D / 100.0);
    double heston = 0.0, delta = 0.0;
    ASSERT_EQ(CFCallHeston({.S = 100.0,
                            .K = c.K,
                            .T = c.T,
                            .r = r,
                            .divid = q,
                            .v = c.V1,
                            .kappa = c.kappa1,
                            .theta = c.theta1,
                            .sigma = c.sigma1,
                            .rho = c.rho1},
                           &heston, &delta),
              0);
    EXPECT_NEAR(cf(&STD_CallEuro), heston, 1e-3 * heston) << c.K << " " << c.T;
  }
}

// Every scheme's estimate agrees with the Fourier price within three
// standard errors and a small discretisation allowance; the interval is
// centred on the price with half-width 1.96 standard errors. The Euler
// scheme carries a first-order bias (at the defaults with 24 steps the call
// is some 3 % low), so it runs with 96 steps.
TEST_F(DoubleHes1d, MonteCarloSchemesAgreeWithFourier) {
  const struct {
    int scheme;
    long steps;
  } cases[] = {{DOUBLEHESTON_EXACT_ZHU, 24},
               {DOUBLEHESTON_ALFONSI2, 24},
               {DOUBLEHESTON_ALFONSI3, 24},
               {DOUBLEHESTON_QE_MARTINGALE, 24},
               {DOUBLEHESTON_EULER, 96}};
  for (Option *opt : {&STD_CallEuro, &STD_PutEuro}) {
    const double ref = cf(opt);
    for (const auto &c : cases) {
      set_mc(10000, c.steps, c.scheme);
      const Run r = run(DOUBLEHES1D_STD_MC_DoubleHeston, opt);
      ASSERT_EQ(r.status, 0) << c.scheme;
      const double se = (r.sup - r.price) / 1.96;
      EXPECT_NEAR(r.price - r.inf, r.sup - r.price, 1e-9);
      EXPECT_GT(se, 0.0);
      EXPECT_NEAR(r.price, ref, 3.0 * se + 0.005 * ref) << opt->Name << " scheme " << c.scheme;
    }
  }
}

// No step leaves X = ln S0 on every path: the estimate is the discounted
// intrinsic value of the forward, without spread; and a seeded generator
// repeats its run.
TEST_F(DoubleHes1d, MonteCarloWithoutStepsAndRepeatability) {
  set_mc(1000, 0, DOUBLEHESTON_QE_MARTINGALE);
  const double r = std::log(1.03);
  const Run z = run(DOUBLEHES1D_STD_MC_DoubleHeston, &STD_PutEuro);
  ASSERT_EQ(z.status, 0);
  EXPECT_NEAR(z.price, std::fmax(100.0 * std::exp(-r) - 100.0, 0.0), 1e-12);
  set_option(90.0, 1.0);
  const Run c = run(DOUBLEHES1D_STD_MC_DoubleHeston, &STD_CallEuro);
  EXPECT_NEAR(c.price, 100.0 - 90.0 * std::exp(-r), 1e-9);
  EXPECT_DOUBLE_EQ(c.inf, c.price);
  for (int scheme : {DOUBLEHESTON_EXACT_ZHU, DOUBLEHESTON_ALFONSI3}) {
    set_mc(500, 6, scheme);
    const Run a = run(DOUBLEHES1D_STD_MC_DoubleHeston, &STD_CallEuro);
    const Run b = run(DOUBLEHES1D_STD_MC_DoubleHeston, &STD_CallEuro);
    EXPECT_EQ(a.price, b.price);
    EXPECT_EQ(a.sup, b.sup);
  }
}

// Inputs the formulas cannot take are refused with an error index and the
// results are left unwritten.
TEST_F(DoubleHes1d, RefusesDegenerateFactors) {
  value("Volatility of Variance 1") = 0.0;
  Run r = run(DOUBLEHES1D_STD_CF_Carr_DoubleHeston, &STD_CallEuro);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_EQ(r.price, -777);
  value("Volatility of Variance 1") = 0.1;
  set_mc(1000, 4, DOUBLEHESTON_EULER);
  for (const char *param : {"Volatility of Variance 2", "Mean Reversion of Variance 1"}) {
    const double keep = value(param);
    value(param) = 0.0;
    r = run(DOUBLEHES1D_STD_MC_DoubleHeston, &STD_CallEuro);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << param;
    EXPECT_EQ(r.price, -777) << param;
    value(param) = keep;
  }
  set_mc(1, 4, DOUBLEHESTON_EULER);
  EXPECT_EQ(run(DOUBLEHES1D_STD_MC_DoubleHeston, &STD_CallEuro).status, COMPUTATION_FAILED);
  set_mc(1000, 4, 6);
  EXPECT_EQ(run(DOUBLEHES1D_STD_MC_DoubleHeston, &STD_CallEuro).status, COMPUTATION_FAILED);
}

}  // namespace
