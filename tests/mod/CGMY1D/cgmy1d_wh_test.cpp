// CGMY fast Wiener-Hopf lookbacks: the parity between fixed- and
// floating-strike lookbacks at the money, the bounds by the European
// options of the Fourier-cosine method, the strike's effect and the refused
// shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy/levy_simulators.h"
#include "common/record_builder.h"
#include "kova/kova_rand.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"
#include "mod/CGMY1D/CGMY1D_STDg/cgmy1d_stdg.h"
#include "mod/CGMY1D/CGMY1D_STDr/cgmy1d_stdr.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "opt/PAD/PAD.h"
#include "opt/STD/STD.h"
#include "opt/STDg/STDg.h"
#include "opt/STDr/STDr.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Cgmy1dWh : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(CGMY1D_model, {STD_family, PAD_family, STDg_family, STDr_family});
  }
  static double &model(const char *label) { return par_value<double>(CGMY1D_model, label); }
  static double &pad_strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &std_strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  using Run = MethodRun;
  static Run run(PricingMethod &met, Option *opt, std::initializer_list<NamedValue> pars = {}) {
    return run_named(met, opt, CGMY1D_model, pars);
  }
  static double rate(const char *label) { return std::log(1.0 + model(label) / 100.0); }
};

// At the money with running extremes at the spot, (max - S0) - (max - S_T)
// = S_T - S0: fixed call minus floating put is S0 (e^(-qT) - e^(-rT)), and
// fixed put minus floating call the opposite; each fixed-strike lookback
// is worth more than the European option of its strike.
TEST_F(Cgmy1dWh, LookbackParityAndEuropeanBounds) {
  EXPECT_NE(find_method(CGMY1D_PAD_methods, "AP_FastWH_CGMY"), nullptr);
  model("Annual Dividend Rate") = 3.0;
  const double S = model("Spot"), T = 1.0;
  const double carry = S * (std::exp(-rate("Annual Dividend Rate") * T) -
                            std::exp(-rate("Annual Interest Rate") * T));
  struct Shape {
    double C, G, M, Y;
  };
  for (const Shape &s : {Shape{0.0244, 0.0765, 7.5515, 1.2945}, Shape{0.5, 3.0, 5.0, 0.7}}) {
    model("C") = s.C;
    model("G") = s.G;
    model("M") = s.M;
    model("Y") = s.Y;
    const std::initializer_list<NamedValue> grid = {{"Scale of logprice range", 4.0},
                                                    {"Space Discretization Step", 0.002}};
    PricingMethod &wh = CGMY1D_PAD_AP_WH_Lookback;
    const Run fxc = run(wh, &PAD_LookBackCallFixedEuro, grid);
    const Run fxp = run(wh, &PAD_LookBackPutFixedEuro, grid);
    const Run flc = run(wh, &PAD_LookBackCallFloatingEuro, grid);
    const Run flp = run(wh, &PAD_LookBackPutFloatingEuro, grid);
    for (const Run &r : {fxc, fxp, flc, flp}) ASSERT_EQ(r.status, 0) << s.Y;
    EXPECT_NEAR(fxc.price - flp.price, carry, 2e-2) << s.Y;
    EXPECT_NEAR(fxp.price - flc.price, -carry, 2e-2) << s.Y;
    std_strike(&STD_CallEuro) = std_strike(&STD_PutEuro) = pad_strike(&PAD_LookBackCallFixedEuro);
    EXPECT_GT(fxc.price, run(CGMY1D_STD_AP_Cosine_Euro, &STD_CallEuro).price) << s.Y;
    EXPECT_GT(fxp.price, run(CGMY1D_STD_AP_Cosine_Euro, &STD_PutEuro).price) << s.Y;
  }
}

// The fixed-strike price moves with the strike; the floating one does not.
TEST_F(Cgmy1dWh, StrikeMovesOnlyTheFixedLookback) {
  PricingMethod &wh = CGMY1D_PAD_AP_WH_Lookback;
  const double fixed = run(wh, &PAD_LookBackCallFixedEuro,
                           {{"Scale of logprice range", 2.0}, {"Space Discretization Step", 0.004}})
                           .price;
  const double floating =
      run(wh, &PAD_LookBackCallFloatingEuro,
          {{"Scale of logprice range", 2.0}, {"Space Discretization Step", 0.004}})
          .price;
  pad_strike(&PAD_LookBackCallFixedEuro) = 110.0;
  pad_strike(&PAD_LookBackCallFloatingEuro) = 110.0;
  EXPECT_LT(run(wh, &PAD_LookBackCallFixedEuro,
                {{"Scale of logprice range", 2.0}, {"Space Discretization Step", 0.004}})
                .price,
            fixed - 1.0);
  EXPECT_EQ(run(wh, &PAD_LookBackCallFloatingEuro,
                {{"Scale of logprice range", 2.0}, {"Space Discretization Step", 0.004}})
                .price,
            floating);
}

// One swing right is a Bermudan put on the exercise dates, close to the
// American put of the Fourier-cosine method and closer with more dates; a second right adds value
// but less than a whole put, and none when the refracting period outlasts the option. Futures are
// refused.
TEST_F(Cgmy1dWh, SwingRights) {
  PricingMethod &sw = CGMY1D_STDg_AP_CGMY_SWING_WIENERHOPF;
  EXPECT_EQ(find_method(CGMY1D_STDg_methods, "AP_CGMY_SWING_WIENERHOPF"), &sw);
  EXPECT_EQ(sw.ChkOpt(&STDg_Swing, &CGMY1D_model), 0);
  EXPECT_NE(sw.ChkOpt(&STDg_CallFuture, &CGMY1D_model), 0);
  EXPECT_NE(sw.ChkOpt(&STDg_PutFuture, &CGMY1D_model), 0);
  model("C") = 0.5;
  model("G") = 3.0;
  model("M") = 5.0;
  model("Y") = 0.7;
  VAR *o = STDg_Swing.OptionParams;
  // A log-price range of 2^(+-2) around the strike: the default 2^(+-1)
  // cuts this wide law's tails and overprices (11.51 with 100 dates).
  const std::initializer_list<NamedValue> grid = {
      {"Space Discretization Step", 0.004}, {"Scale parameter", 2.0}, {"TimeStepNumber", 100}};
  o[STDG_NB_OF_PUT_EXERCISE].Vvalue.V_INT = 1;
  const Run one = run(sw, &STDg_Swing, grid);
  ASSERT_EQ(one.status, 0);
  const Run amer = run(CGMY1D_STD_AP_Cosine_Amer, &STD_PutAmer);
  ASSERT_EQ(amer.status, 0);
  EXPECT_NEAR(one.price, amer.price, 0.01 * amer.price);
  EXPECT_LT(one.price, amer.price);
  const Run finer = run(
      sw, &STDg_Swing,
      {{"Space Discretization Step", 0.004}, {"Scale parameter", 2.0}, {"TimeStepNumber", 400}});
  ASSERT_EQ(finer.status, 0);
  EXPECT_LT(std::fabs(finer.price - amer.price), std::fabs(one.price - amer.price));
  o[STDG_NB_OF_PUT_EXERCISE].Vvalue.V_INT = 2;
  const Run two = run(sw, &STDg_Swing, grid);
  ASSERT_EQ(two.status, 0);
  EXPECT_GT(two.price, one.price + 0.1);
  EXPECT_LT(two.price, 2 * one.price);
  o[STDG_REFRACTING_PERIOD].Vvalue.V_DOUBLE = 2.0;
  EXPECT_NEAR(run(sw, &STDg_Swing, grid).price, one.price, 1e-9);
}

// The value at risk is S0 e^(x) - K at the Alpha-quantile x of the
// log-return: against the empirical quantile of 40000 increments of the
// subordinated-Brownian simulator; the interest rate leaves it unchanged,
// a trend shift d moves S0 e^(x) by the factor e^(d T); the tail
// expectation lies beyond it.
TEST_F(Cgmy1dWh, ValueAtRisk) {
  PricingMethod &var = CGMY1D_STDr_AP_VAR_FFT;
  EXPECT_EQ(find_method(CGMY1D_STDr_methods, "AP_VAR_FFT"), &var);

  VAR *o = STDr_VaRisk.OptionParams;
  // The option's own level is one the method takes.
  STDr_VaRisk.init = 0;
  STDr_VaRisk.Init(&STDr_VaRisk, &CGMY1D_model);
  EXPECT_EQ(o[STDR_ALPHA].Vvalue.V_DOUBLE, 0.95);
  // At the model's defaults the lower tail decays slowly (G 0.0765): both
  // figures against a Gil-Pelaez inversion of the exact characteristic
  // function (the 0.95-quantile of the log-return 0.1455289).
  const Run defaults = run(var, &STDr_VaRisk);
  EXPECT_EQ(defaults.status, 0);
  EXPECT_NEAR(defaults.price, 15.6651164, 0.02);
  EXPECT_NEAR(defaults.delta, 24.4058878, 0.05);
  const double K = o[STDR_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDR_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  const double S = model("Spot"), T = o[STDR_MATURITY].Vvalue.V_DOUBLE;
  model("C") = 0.5;
  model("G") = 3.0;
  model("M") = 5.0;
  model("Y") = 0.7;
  const Run base = run(var, &STDr_VaRisk);
  ASSERT_EQ(base.status, 0);
  EXPECT_GT(base.delta, base.price);

  ASSERT_EQ(kova_rand_init(0, 1, 40000), 0);
  CGMYSimulator sim(0.5, 3.0, 5.0, 0.7, 1e-4, 0);
  std::vector<double> x(40000);
  for (double &v : x) v = sim.sim(T);
  std::nth_element(x.begin(), x.begin() + 38000, x.end());
  EXPECT_NEAR(base.price, S * std::exp(x[38000]) - K, 0.03 * S);

  model("Annual Interest Rate") = 2.0;
  const Run rate = run(var, &STDr_VaRisk);
  EXPECT_EQ(rate.price, base.price);
  EXPECT_EQ(rate.delta, base.delta);
  model("Trend") = 0.1;
  const Run trend = run(var, &STDr_VaRisk);
  EXPECT_NEAR((trend.price + K) / (base.price + K), std::exp(0.1 * T), 2e-4);
  o[STDR_ALPHA].Vvalue.V_DOUBLE = 0.0;
  EXPECT_EQ(run(var, &STDr_VaRisk).status, COMPUTATION_FAILED);
}

TEST_F(Cgmy1dWh, RefusedShapes) {
  struct Case {
    const char *param;
    double value;
    int expected;
  };
  for (const Case &c : {Case{"Y", 1.0, ALPHA_Y_EQUAL_TO_ONE}, Case{"M", 0.5, COMPUTATION_FAILED},
                        Case{"Y", 2.0, COMPUTATION_FAILED}}) {
    SetUp();
    model(c.param) = c.value;
    const Run r = run(CGMY1D_PAD_AP_WH_Lookback, &PAD_LookBackCallFixedEuro);
    EXPECT_EQ(r.status, c.expected) << c.param << " " << c.value;
    EXPECT_EQ(r.price, -777);
  }
}

}  // namespace
