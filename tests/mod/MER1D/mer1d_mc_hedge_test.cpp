// Merton Monte Carlo against the series closed form and Black-Scholes, and
// the static hedge by calls of a shorter maturity against the price of the
// call it replaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/MER1D/MER1D_STD/mer1d_mc.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"
#include "mod/MER1D/mer1d.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Mer1dMc : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(MER1D_model, {STD_family});
  }
  static double &model(const char *label) { return model_par<double>(MER1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  static int run(PricingMethod &met, Option *opt) {
    return met.Compute(opt->OptionParams, MER1D_model.ModelParams, &met);
  }
  static double res(PricingMethod &met, const char *label) { return res_value<double>(met, label); }
};

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Merton's call written out here: the Poisson mixture of Black-Scholes calls
// on the jump-shifted forward, summed until the weights are negligible.
double merton_call(double S, double K, double T, double r, double d, double sigma, double lambda,
                   double m, double v) {
  const double k = std::exp(m + v / 2) - 1, L = lambda * T;
  double price = 0;
  for (int n = 0; n < 10000; n++) {
    const double w = std::exp(-L + n * std::log(L > 0 ? L : 1) - std::lgamma(n + 1.0));
    const double s = std::sqrt(sigma * sigma * T + n * v);
    const double F = S * std::exp((r - d - lambda * k) * T + n * (m + v / 2));
    const double d1 = (std::log(F / K) + s * s / 2) / s;
    price += w * std::exp(-r * T) * (F * ncdf(d1) - K * ncdf(d1 - s));
    if (L == 0 || (n > L && w < 1e-18)) break;
  }
  return price;
}

// Both Monte Carlo methods on calls and puts, with and without jumps, against
// the closed forms: the price within 3 of its reported standard errors, the
// delta within 3 of its own.
TEST_F(Mer1dMc, MonteCarloAgreesWithTheClosedForms) {
  struct Case {
    double lambda, dividend;
    Option *opt;
    PricingMethod *closed;
  };
  const Case cases[] = {
      {0.5, 2.0, &STD_CallEuro, &MER1D_STD_CF_Call_Merton},
      {0.5, 2.0, &STD_PutEuro, &MER1D_STD_CF_Put_Merton},
      {3.0, 0.0, &STD_CallEuro, &MER1D_STD_CF_Call_Merton},
      {0.0, 3.0, &STD_CallEuro, &MER1D_STD_CF_Call_Merton},
      {0.0, 3.0, &STD_PutEuro, &MER1D_STD_CF_Put_Merton},
  };
  for (PricingMethod *met : {&MER1D_STD_MC_Merton, &MER1D_STD_MC_Privault}) {
    for (const Case &c : cases) {
      SetUp();
      model("Lambda") = c.lambda;
      model("Annual Dividend Rate") = c.dividend;
      model("Mean of Jumps") = -0.1;
      model("Variance of Jumps") = 0.04;
      strike(c.opt) = 105;
      met->init = 0;
      met->Init(met, c.opt);
      ASSERT_EQ(met->Par[MER1D_MC_ITERATIONS].Vvalue.V_LONG, 50000);
      ASSERT_EQ(run(*met, c.opt), 0);
      c.closed->Init(c.closed, c.opt);
      ASSERT_EQ(run(*c.closed, c.opt), 0);
      const double price = res(*c.closed, "Price"), delta = res(*c.closed, "Delta");
      SCOPED_TRACE(std::string(met->Name) + " " + c.opt->Name + " lambda " +
                   std::to_string(c.lambda));
      EXPECT_NEAR(res(*met, "Price"), price, 3 * res(*met, "Error Price"));
      EXPECT_NEAR(res(*met, "Delta"), delta, 3 * res(*met, "Error Delta") + 1e-3);
      EXPECT_GT(res(*met, "Error Price"), 0);
      EXPECT_LT(res(*met, "Error Price"), 0.01 * price + 0.05);
      // The 95 % bounds are 1.96 errors either side.
      EXPECT_NEAR(res(*met, "Sup Price") - res(*met, "Price"), 1.959964 * res(*met, "Error Price"),
                  1e-6);
      EXPECT_NEAR(res(*met, "Delta") - res(*met, "Inf Delta"), 1.959964 * res(*met, "Error Delta"),
                  1e-6);
    }
  }
  // Without jumps the closed form is Black-Scholes with the dividend yield:
  // checked here against a formula written out independently.
  SetUp();
  model("Lambda") = 0;
  model("Annual Dividend Rate") = 3.0;
  strike(&STD_CallEuro) = 105;
  const double r = std::log(1 + model("Annual Interest Rate") / 100), q = std::log(1.03),
               S = model("Spot");
  const double sigma = model("Volatility"), T = maturity(&STD_CallEuro);
  const double d1 = (std::log(S / 105) + (r - q + sigma * sigma / 2) * T) / (sigma * std::sqrt(T));
  const double bs =
      S * std::exp(-q * T) * ncdf(d1) - 105 * std::exp(-r * T) * ncdf(d1 - sigma * std::sqrt(T));
  MER1D_STD_MC_Merton.Init(&MER1D_STD_MC_Merton, &STD_CallEuro);
  ASSERT_EQ(run(MER1D_STD_MC_Merton, &STD_CallEuro), 0);
  EXPECT_NEAR(res(MER1D_STD_MC_Merton, "Price"), bs, 3 * res(MER1D_STD_MC_Merton, "Error Price"));
}

// A fixed generator state gives the same price twice; a large mean number
// of jumps per path still prices (and quickly).
TEST_F(Mer1dMc, RepeatableAndServesManyJumps) {
  PricingMethod &met = MER1D_STD_MC_Merton;
  met.init = 0;
  met.Init(&met, &STD_CallEuro);
  met.Par[MER1D_MC_ITERATIONS].Vvalue.V_LONG = 2000;
  ASSERT_EQ(run(met, &STD_CallEuro), 0);
  const double first = res(met, "Price");
  ASSERT_EQ(run(met, &STD_CallEuro), 0);
  EXPECT_EQ(res(met, "Price"), first);

  model("Lambda") = 5000;
  model("Mean of Jumps") = 0;
  model("Variance of Jumps") = 1e-5;
  met.Par[MER1D_MC_ITERATIONS].Vvalue.V_LONG = 20000;
  ASSERT_EQ(run(met, &STD_CallEuro), 0);
  const double ref = merton_call(model("Spot"), strike(&STD_CallEuro), maturity(&STD_CallEuro),
                                 std::log(1 + model("Annual Interest Rate") / 100),
                                 std::log(1 + model("Annual Dividend Rate") / 100),
                                 model("Volatility"), 5000, 0, 1e-5);
  EXPECT_NEAR(res(met, "Price"), ref, 3 * res(met, "Error Price"));
}

TEST_F(Mer1dMc, OptionChecksInputsAndHiddenResults) {
  for (PricingMethod *met : {&MER1D_STD_MC_Merton, &MER1D_STD_MC_Privault}) {
    EXPECT_EQ(met->ChkOpt(&STD_CallEuro, &MER1D_model), 0);
    EXPECT_EQ(met->ChkOpt(&STD_DigitEuro, &MER1D_model), 0);
    EXPECT_NE(met->ChkOpt(&STD_PutAmer, &MER1D_model), 0);
    met->init = 0;
    met->Init(met, &STD_CallEuro);
    for (const char *r : kMcErrorResults)
      EXPECT_EQ(res_of(met, r).Viterable, QUORVEL_ITERABLE) << r;
    // A quasi-random generator hides the six error and bound results.
    int quasi = -1;
    for (int g = 0; g < 14 && quasi < 0; g++)
      if (kova_rand_or_quasi(g) == 1) quasi = g;
    ASSERT_GE(quasi, 0);
    met->Par[MER1D_MC_GENERATOR].Vvalue.V_INT = quasi;
    met->Init(met, &STD_CallEuro);
    for (const char *r : kMcErrorResults) EXPECT_EQ(res_of(met, r).Viterable, QUORVEL_HIDDEN) << r;
    EXPECT_EQ(met->Res[RES_PRICE].Viterable, QUORVEL_ITERABLE);
    // ... and still runs (the menu's generators are all pseudo-random).
    met->Par[MER1D_MC_ITERATIONS].Vvalue.V_LONG = 2000;
    ASSERT_EQ(run(*met, &STD_CallEuro), 0);
    EXPECT_TRUE(std::isfinite(res(*met, "Price")));
    met->Par[MER1D_MC_GENERATOR].Vvalue.V_INT = 0;
    met->Init(met, &STD_CallEuro);
    for (const char *r : kMcErrorResults)
      EXPECT_EQ(res_of(met, r).Viterable, QUORVEL_ITERABLE) << r;

    // Inputs the draw cannot serve: an error index, no crash.
    testing::internal::CaptureStdout();
    met->Par[MER1D_MC_ITERATIONS].Vvalue.V_LONG = 1;
    EXPECT_EQ(run(*met, &STD_CallEuro), UNTREATED_CASE);
    met->Par[MER1D_MC_ITERATIONS].Vvalue.V_LONG = 100;
    met->Par[MER1D_MC_CONFIDENCE].Vvalue.V_DOUBLE = 1.0;
    EXPECT_EQ(run(*met, &STD_CallEuro), UNTREATED_CASE);
    met->Par[MER1D_MC_CONFIDENCE].Vvalue.V_DOUBLE = 0.95;
    model("Variance of Jumps") = -0.1;
    EXPECT_EQ(run(*met, &STD_CallEuro), UNTREATED_CASE);
    model("Variance of Jumps") = 0.1;
    met->Par[MER1D_MC_GENERATOR].Vvalue.V_INT = 99;
    EXPECT_NE(run(*met, &STD_CallEuro), 0);
    met->Par[MER1D_MC_GENERATOR].Vvalue.V_INT = 0;
    testing::internal::GetCapturedStdout();
  }
}

class Mer1dHedge : public Mer1dMc {
 protected:
  static KovaVect *&strike_vector() {
    return res_value<KovaVect *>(MER1D_STD_AP_STATICHEDGING_CARRWU, "Strikes");
  }
  static KovaVect *&weight_vector() {
    return res_value<KovaVect *>(MER1D_STD_AP_STATICHEDGING_CARRWU, "Strikes Weights");
  }
  static double *strikes() { return strike_vector()->array; }
  static double *weights() { return weight_vector()->array; }
  static double &hedging_maturity() {
    return par_value<double>(MER1D_STD_AP_STATICHEDGING_CARRWU, "Hedging Maturity");
  }
};

// The five calls of maturity t_h in their weights are worth the call of
// maturity T (priced here by an independent series), within 1 %; their
// strikes are symmetric in log-strike around the centre strike.
TEST_F(Mer1dHedge, PortfolioReplicatesTheLongerCall) {
  // The five-point rule is the only approximation (the spanning by the
  // gamma is exact): a long remaining life or heavy jumps over a short one
  // leave it about 2 % off.
  struct Case {
    double K, T, th, lambda, m, v, sigma, D, tol;
  };
  const Case cases[] = {
      {100, 1.0, 0.5, 0.1, -0.1, 0.04, 0.2, 0.0, 0.01},
      {90, 1.0, 0.5, 1.0, -0.05, 0.01, 0.25, 2.0, 0.01},
      {100, 1.0, 0.5, 0.0, 0.0, 0.0, 0.2, 0.0, 0.01},
      {120, 2.0, 0.25, 0.5, 0.1, 0.02, 0.3, 1.0, 0.025},
      {100, 1.0, 0.9, 0.3, -0.2, 0.09, 0.15, 0.0, 0.025},
      // The model's, the option's and the method's defaults: jumps of
      // standard deviation 0.4 over half a year, the hedge 13.4227 against
      // the call's 13.8503 (-3.1%).
      {100, 1.0, 0.5, 0.1, 0.0, 0.16, 0.2, 0.0, 0.035},
  };
  PricingMethod &met = MER1D_STD_AP_STATICHEDGING_CARRWU;
  for (const Case &c : cases) {
    SetUp();
    model("Lambda") = c.lambda;
    model("Mean of Jumps") = c.m;
    model("Variance of Jumps") = c.v;
    model("Volatility") = c.sigma;
    model("Annual Dividend Rate") = c.D;
    strike(&STD_CallEuro) = c.K;
    maturity(&STD_CallEuro) = c.T;
    met.init = 0;
    met.Init(&met, &STD_CallEuro);
    EXPECT_EQ(hedging_maturity(), 0.5);
    hedging_maturity() = c.th;
    ASSERT_EQ(run(met, &STD_CallEuro), 0);
    ASSERT_EQ(strike_vector()->size, 5);
    ASSERT_EQ(weight_vector()->size, 5);
    const double S = model("Spot"), r = std::log(1 + model("Annual Interest Rate") / 100);
    const double d = std::log(1 + c.D / 100);
    double hedge = 0;
    for (int i = 0; i < 5; i++)
      hedge += weights()[i] * merton_call(S, strikes()[i], c.th, r, d, c.sigma, c.lambda, c.m, c.v);
    const double target = merton_call(S, c.K, c.T, r, d, c.sigma, c.lambda, c.m, c.v);
    SCOPED_TRACE("K " + std::to_string(c.K) + " lambda " + std::to_string(c.lambda));
    EXPECT_NEAR(hedge, target, c.tol * target);
    const double G = c.sigma * c.sigma + c.lambda * (c.m * c.m + c.v);
    const double Kc = c.K * std::exp((d - r - G / 2) * (c.T - c.th));
    EXPECT_NEAR(strikes()[0], Kc, 1e-9 * Kc);
    EXPECT_NEAR(strikes()[1] * strikes()[2], Kc * Kc, 1e-9 * Kc * Kc);
    EXPECT_NEAR(strikes()[3] * strikes()[4], Kc * Kc, 1e-9 * Kc * Kc);
    EXPECT_LT(strikes()[4], strikes()[2]);
    EXPECT_LT(strikes()[2], strikes()[0]);
    for (int i = 0; i < 5; i++) EXPECT_GT(weights()[i], 0);
  }
}

TEST_F(Mer1dHedge, HedgingMaturityBoundsAndOptions) {
  PricingMethod &met = MER1D_STD_AP_STATICHEDGING_CARRWU;
  met.init = 0;
  met.Init(&met, &STD_CallEuro);
  EXPECT_EQ(met.ChkOpt(&STD_CallEuro, &MER1D_model), 0);
  EXPECT_NE(met.ChkOpt(&STD_PutEuro, &MER1D_model), 0);
  EXPECT_NE(met.ChkOpt(&STD_CallAmer, &MER1D_model), 0);
  // Beyond the remaining life: refused with its own index and text.
  model("Current Date") = 0.2;
  maturity(&STD_CallEuro) = 1.0;
  hedging_maturity() = 0.81;
  EXPECT_EQ(run(met, &STD_CallEuro), HEDGING_MATURITY_GREATER_THAN_MATURITY);
  EXPECT_STREQ(error_msg[HEDGING_MATURITY_GREATER_THAN_MATURITY],
               "HEGDING_MATURITY_GREATER_THAN_MATURITY");
  // Equal to it: the hedge is the call itself.
  hedging_maturity() = 0.8;
  ASSERT_EQ(run(met, &STD_CallEuro), 0);
  EXPECT_DOUBLE_EQ(strikes()[0], strike(&STD_CallEuro));
  EXPECT_DOUBLE_EQ(weights()[0], 1.0);
  for (int i = 1; i < 5; i++) EXPECT_EQ(weights()[i], 0.0);
  // A later Init keeps five entries even if the vectors were resized.
  kova_vect_resize(strike_vector(), 2);
  met.Init(&met, &STD_CallEuro);
  EXPECT_EQ(strike_vector()->size, 5);
  // No volatility while variance is left: refused rather than divided by 0.
  testing::internal::CaptureStdout();
  hedging_maturity() = 0.5;
  model("Volatility") = 0;
  EXPECT_EQ(run(met, &STD_CallEuro), UNTREATED_CASE);
  testing::internal::GetCapturedStdout();
}

}  // namespace
