// Black-Scholes with discrete cash dividends: the dividend schedule of the
// model, the interpolating binomial tree and the expansion in the dividends,
// checked against the plain binomial tree and the Black-Scholes formula
// without dividends, against put-call parity, and against the European
// price integrated over the stock at the dividend date.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/var.h"
#include "kova/kova_bs.h"
#include "kova/kova_vector.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BSDISDIV1D/BSDISDIV1D_STD/bsdisdiv1d_std.h"
#include "mod/BSDISDIV1D/bsdisdiv1d.h"
#include "opt/LIM/LIM.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class BsdisdivTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    BSDISDIV1D_Init(&BSDISDIV1D_model);
    BS1D_model.init = 0;
    BS1D_Init(&BS1D_model);
    for (Option **o = STD_family; *o != nullptr; o++) {
      (*o)->init = 0;
      (*o)->Init(*o, &BSDISDIV1D_model);
    }
    reset_methods({&BSDISDIV1D_STD_TR_Vellekoop, &BSDISDIV1D_STD_AP_EtoreGobet,
                   &BS1D_STD_TR_CoxRossRubinstein},
                  &STD_CallEuro);
  }
  void TearDown() override { free_quorvel_model(&BSDISDIV1D_model); }

  static VAR *par() { return BSDISDIV1D_model.ModelParams; }
  static double &value(const char *label) { return par_value<double>(BSDISDIV1D_model, label); }
  static std::vector<double> vec(const char *label) {
    const KovaVect *v = par_value<KovaVect *>(BSDISDIV1D_model, label);
    return std::vector<double>(v->array, v->array + v->size);
  }
  // Sets the schedule: dates and amounts paired by position.
  static void schedule(std::vector<double> dates, std::vector<double> amounts) {
    par()[BSDISDIV1D_NB_DIVID].Vvalue.V_INT = static_cast<int>(dates.size());
    set_Nb_Divid(par());
    for (size_t i = 0; i < dates.size(); i++) {
      par()[BSDISDIV1D_DATES].Vvalue.V_VECT->array[i] = dates[i];
      par()[BSDISDIV1D_AMOUNTS].Vvalue.V_VECT->array[i] = amounts[i];
    }
  }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  struct Run {
    int status;
    double price, delta;
  };
  static Run run(PricingMethod &met, Option *opt, Model &mod = BSDISDIV1D_model) {
    res_value<double>(met, "Price") = -777;
    res_value<double>(met, "Delta") = -777;
    const int status = met.Compute(opt->OptionParams, mod.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta")};
  }
  static Run tree(Option *opt, int M) {
    par_value<int>(BSDISDIV1D_STD_TR_Vellekoop, "StepNumbers between dividends dates") = M;
    return run(BSDISDIV1D_STD_TR_Vellekoop, opt);
  }
  static Run expansion(Option *opt) { return run(BSDISDIV1D_STD_AP_EtoreGobet, opt); }
  static double r() { return std::log(1.0 + value("Annual Interest Rate") / 100.0); }

  // European price with one dividend D at t1 (0 < t1 < T): the price from
  // t1 at the ex-dividend stock x (value(x), x > 0; at x <= 0 the stock is
  // worthless), integrated over the lognormal stock at t1 (midpoint rule in
  // the normal variable).
  template <class F>
  static double over_stock_at(double D, double t1, F value_after) {
    const double S0 = value("Spot"), sigma = value("Volatility"), rr = r();
    const int n = 4000;
    const double zmax = 9.0, dz = 2 * zmax / n;
    double sum = 0.0;
    for (int i = 0; i < n; i++) {
      const double z = -zmax + (i + 0.5) * dz;
      const double S1 = S0 * std::exp((rr - sigma * sigma / 2) * t1 + sigma * std::sqrt(t1) * z);
      sum += value_after(S1 - D) * std::exp(-z * z / 2) * dz;
    }
    return std::exp(-rr * t1) * sum / std::sqrt(2 * M_PI);
  }
  // Call or put: Black-Scholes from t1.
  static double integrated(bool call, double D, double t1, double K, double T) {
    const double rr = r(), sigma = value("Volatility");
    return over_stock_at(D, t1, [&](double x) {
      if (x <= 0) return call ? 0.0 : K * std::exp(-rr * (T - t1)) - x;
      return kova_bs_call_put(call, x, K, T - t1, rr, 0.0, sigma);
    });
  }
  // Cash-or-nothing digital paying `cash` when the stock ends at or above K.
  static double integrated_digital(double cash, double D, double t1, double K, double T) {
    const double rr = r(), sigma = value("Volatility"), tau = T - t1;
    return over_stock_at(D, t1, [&](double x) {
      if (x <= 0) return 0.0;
      const double d2 =
          (std::log(x / K) + (rr - sigma * sigma / 2) * tau) / (sigma * std::sqrt(tau));
      return cash * std::exp(-rr * tau) * 0.5 * std::erfc(-d2 / std::sqrt(2.0));
    });
  }
};

TEST_F(BsdisdivTest, DividendCountKeepsEntriesAndFillsNewOnes) {
  EXPECT_EQ(vec("Dividend Amounts"), std::vector<double>{3.0});
  EXPECT_EQ(vec("Dividend Dates"), std::vector<double>{0.5});
  par()[BSDISDIV1D_AMOUNTS].Vvalue.V_VECT->array[0] = 1.5;
  par()[BSDISDIV1D_DATES].Vvalue.V_VECT->array[0] = 0.2;
  par()[BSDISDIV1D_NB_DIVID].Vvalue.V_INT = 3;
  set_Nb_Divid(par());
  EXPECT_EQ(vec("Dividend Amounts"), (std::vector<double>{1.5, 3.0, 3.0}));
  EXPECT_EQ(vec("Dividend Dates"), (std::vector<double>{0.2, 0.5, 0.5}));
  par()[BSDISDIV1D_NB_DIVID].Vvalue.V_INT = 1;
  set_Nb_Divid(par());
  EXPECT_EQ(vec("Dividend Amounts"), std::vector<double>{1.5});
  EXPECT_EQ(vec("Dividend Dates"), std::vector<double>{0.2});
  // A later Init sizes the vectors again but keeps what was entered.
  BSDISDIV1D_Init(&BSDISDIV1D_model);
  EXPECT_EQ(vec("Dividend Dates"), std::vector<double>{0.2});
}

TEST_F(BsdisdivTest, DividendStepIsTheNearestGridTimeTiesGoingEarlier) {
  struct Case {
    double t;
    int step;
  } cases[] = {{0.5, 50},  {0.504, 50}, {0.506, 51}, {0.505, 50}, {0.0, 0},
               {1.0, 100}, {3.0, 100},  {-0.1, -1},  {0.001, 0},  {0.009, 1}};
  for (const Case &c : cases) EXPECT_EQ(bsdisdiv1d_dividend_step(c.t, 0.01, 100), c.step) << c.t;
}

TEST_F(BsdisdivTest, CurrentDateAtMaturityAndShortAmountsAreRefused) {
  value("Current Date") = 1.0;
  EXPECT_EQ(BSDISDIV1D_STD_ChkMix(&STD_CallEuro, &BSDISDIV1D_model), 1);
  value("Current Date") = 0.0;
  EXPECT_EQ(BSDISDIV1D_STD_ChkMix(&STD_CallEuro, &BSDISDIV1D_model), 0);
  // The expansion prices European calls and puts only.
  for (Option **o = STD_family; *o != nullptr; o++) {
    const bool vanilla = *o == &STD_CallEuro || *o == &STD_PutEuro;
    EXPECT_EQ(BSDISDIV1D_STD_AP_EtoreGobet.ChkOpt(*o, &BSDISDIV1D_model) == 0, vanilla)
        << (*o)->Name;
  }

  schedule({0.25, 0.75}, {1, 2});
  kova_vect_resize(par()[BSDISDIV1D_AMOUNTS].Vvalue.V_VECT, 1);
  for (PricingMethod *m : {&BSDISDIV1D_STD_TR_Vellekoop, &BSDISDIV1D_STD_AP_EtoreGobet}) {
    const Run res = run(*m, &STD_CallEuro);
    EXPECT_EQ(res.status, COMPUTATION_FAILED) << m->Name;
    EXPECT_EQ(res.price, -777) << m->Name;
  }
}

TEST_F(BsdisdivTest, WithoutDividendsTreeIsCrrAndExpansionIsBlackScholes) {
  BS1D_model.ModelParams[BS1D_INTEREST].Vvalue.V_DOUBLE = value("Annual Interest Rate");
  BS1D_model.ModelParams[BS1D_VOLATILITY].Vvalue.V_DOUBLE = value("Volatility");
  schedule({0.3, 0.7}, {0.0, 0.0});
  for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_PutAmer, &STD_CallSpreadAmer}) {
    SCOPED_TRACE(o->Name);
    const Run t = tree(o, 30);
    par_value<int>(BS1D_STD_TR_CoxRossRubinstein, "StepNumber") = 60;
    const Run crr = run(BS1D_STD_TR_CoxRossRubinstein, o, BS1D_model);
    ASSERT_EQ(t.status, 0);
    ASSERT_EQ(crr.status, 0);
    EXPECT_NEAR(t.price, crr.price, 1e-12 * crr.price);
    EXPECT_NEAR(t.delta, crr.delta, 1e-12);
  }
  const double S = value("Spot"), K = strike(&STD_CallEuro), sigma = 0.2;
  double price, delta;
  kova_cf_call_bs(S, K, 1.0, r(), 0.0, sigma, &price, &delta);
  Run e = expansion(&STD_CallEuro);
  EXPECT_NEAR(e.price, price, 1e-12);
  EXPECT_NEAR(e.delta, delta, 1e-12);
  kova_cf_put_bs(S, K, 1.0, r(), 0.0, sigma, &price, &delta);
  e = expansion(&STD_PutEuro);
  EXPECT_NEAR(e.price, price, 1e-12);
  EXPECT_NEAR(e.delta, delta, 1e-12);
}

TEST_F(BsdisdivTest, ExpansionAndTreeMatchTheIntegratedPrice) {
  // The default schedule: 3.0 at 0.5. The expansion is of third order in
  // the dividend; the tree converges as its steps grow.
  for (double K : {90.0, 100.0, 115.0}) {
    SCOPED_TRACE(K);
    strike(&STD_CallEuro) = strike(&STD_PutEuro) = K;
    const double call = integrated(true, 3.0, 0.5, K, 1.0);
    const double put = integrated(false, 3.0, 0.5, K, 1.0);
    EXPECT_NEAR(expansion(&STD_CallEuro).price, call, 2e-3 * call);
    EXPECT_NEAR(expansion(&STD_PutEuro).price, put, 2e-3 * put);
    const Run t = tree(&STD_CallEuro, 100);
    ASSERT_EQ(t.status, 0);
    EXPECT_NEAR(t.price, call, 1e-2 * call);
    EXPECT_NEAR(t.price, expansion(&STD_CallEuro).price, 1e-2 * call);
    EXPECT_NEAR(tree(&STD_CallEuro, 400).price, call, 3e-3 * call);
  }
}

// At an even step count the strike (at the spot) is a terminal node, at an
// odd one it lies between two nodes: the maturity nodes hold the digital
// averaged over their cells, so both counts meet the integrated price
// (paid in full on the node, the even count was +0.034 at 100 steps).
TEST_F(BsdisdivTest, DigitalAtTheDefaultStepsMeetsTheIntegratedPrice) {
  const VAR *payoff = STD_DigitEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par;
  const double ref = integrated_digital(payoff[STD_PAYOFF_REBATE].Vvalue.V_DOUBLE, 3.0, 0.5,
                                        strike(&STD_DigitEuro), 1.0);
  const Run at_default = run(BSDISDIV1D_STD_TR_Vellekoop, &STD_DigitEuro);
  ASSERT_EQ(at_default.status, 0);
  EXPECT_NEAR(at_default.price, ref, 1e-3);
  for (int steps : {50, 51, 100, 101})
    EXPECT_NEAR(tree(&STD_DigitEuro, steps).price, ref, 2e-3) << steps;
}

// A dividend of nothing leaves Black-Scholes: the American call spread is
// then exercised when the spot first reaches its upper strike, the
// up-and-out call paid its cap at the hit. Exercising at the first node
// above the cap made the tree low by a first-order amount (-1% at 200
// steps); the nodes that reach the cap are set on the line to its value.
TEST_F(BsdisdivTest, AmericanCallSpreadWithoutDividendMeetsTheCappedCall) {
  schedule({0.5}, {0.0});
  Option *ko = &LIM_CallUpOutEuro;
  ko->init = 0;
  ko->Init(ko, &BS1D_model);
  VAR *k = ko->OptionParams;
  k[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE = 110;
  k[LIM_PAYOFF].Vvalue.V_NUMFUNC_1->Par[LIM_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100;
  k[LIM_REBATE].Vvalue.V_NUMFUNC_1->Par[LIM_REBATE_AMOUNT].Vvalue.V_DOUBLE = 10;
  BS1D_model.ModelParams[BS1D_SPOT].Vvalue.V_DOUBLE = value("Spot");
  BS1D_model.ModelParams[BS1D_VOLATILITY].Vvalue.V_DOUBLE = value("Volatility");
  BS1D_model.ModelParams[BS1D_INTEREST].Vvalue.V_DOUBLE = value("Annual Interest Rate");
  BS1D_model.ModelParams[BS1D_DIVIDEND].Vvalue.V_DOUBLE = 0;
  BS1D_LIM_CF_CallUpOut.init = 0;
  BS1D_LIM_CF_CallUpOut.Init(&BS1D_LIM_CF_CallUpOut, ko);
  const double ref = run(BS1D_LIM_CF_CallUpOut, ko, BS1D_model).price;
  strike(&STD_CallSpreadAmer) = 100;
  STD_CallSpreadAmer.OptionParams[STD_PAYOFF]
      .Vvalue.V_NUMFUNC_1->Par[PAYOFF_SECOND]
      .Vvalue.V_DOUBLE = 110;
  for (int steps : {100, 200, 201}) {
    const Run t = tree(&STD_CallSpreadAmer, steps);
    ASSERT_EQ(t.status, 0);
    EXPECT_NEAR(t.price, ref, 4e-3 * ref) << steps;
  }
}

TEST_F(BsdisdivTest, DeltasMatchTheSlopeOfTheIntegratedPrice) {
  const double S = value("Spot"), h = 0.01 * S, K = strike(&STD_CallEuro);
  value("Spot") = S + h;
  const double up = integrated(true, 3.0, 0.5, K, 1.0);
  value("Spot") = S - h;
  const double down = integrated(true, 3.0, 0.5, K, 1.0);
  value("Spot") = S;
  const double slope = (up - down) / (2 * h);
  EXPECT_NEAR(expansion(&STD_CallEuro).delta, slope, 2e-3);
  EXPECT_NEAR(expansion(&STD_PutEuro).delta, slope - 1.0, 2e-3);
  EXPECT_NEAR(tree(&STD_CallEuro, 200).delta, slope, 1e-2);
}

TEST_F(BsdisdivTest, ParityWithDividends) {
  schedule({0.25, 0.75}, {1.0, 2.0});
  const double S = value("Spot"), K = strike(&STD_CallEuro), rr = r();
  const double forward =
      S - 1.0 * std::exp(-rr * 0.25) - 2.0 * std::exp(-rr * 0.75) - K * std::exp(-rr * 1.0);
  const Run c = expansion(&STD_CallEuro), p = expansion(&STD_PutEuro);
  EXPECT_NEAR(c.price - p.price, forward, 1e-12 * S);
  EXPECT_NEAR(c.delta - p.delta, 1.0, 1e-12);
  // The tree pays each dividend at its nearest step; with the dates on the
  // grid parity fails only through the flat extension below the lowest
  // node, which the root hardly sees.
  const Run tc = tree(&STD_CallEuro, 50), tp = tree(&STD_PutEuro, 50);
  EXPECT_NEAR(tc.price - tp.price, forward, 1e-6 * S);
}

TEST_F(BsdisdivTest, TreeAndExpansionPayTheSameSchedule) {
  schedule({0.25, 0.75}, {1.0, 2.0});
  const Run t = tree(&STD_CallEuro, 100), e = expansion(&STD_CallEuro);
  EXPECT_NEAR(t.price, e.price, 5e-3 * e.price);
  // The same dividends listed in the other order price the same...
  schedule({0.75, 0.25}, {2.0, 1.0});
  EXPECT_NEAR(tree(&STD_CallEuro, 100).price, t.price, 1e-12);
  EXPECT_NEAR(expansion(&STD_CallEuro).price, e.price, 1e-12);
  // ...while the other schedule is another price.
  schedule({0.25, 0.75}, {2.0, 1.0});
  EXPECT_GT(std::fabs(tree(&STD_CallEuro, 100).price - t.price), 1e-3);
  EXPECT_GT(std::fabs(expansion(&STD_CallEuro).price - e.price), 1e-3);
}

TEST_F(BsdisdivTest, DividendsSharingAStepAreAllPaid) {
  // Both paid: the price of their sum paid at once, and far from that of
  // the last one alone (about 0.5 higher).
  const double ref = integrated(true, 3.0, 0.5, strike(&STD_CallEuro), 1.0);
  schedule({0.5, 0.5}, {1.0, 2.0});
  const double two = tree(&STD_CallEuro, 100).price;
  EXPECT_NEAR(two, ref, 3e-3 * ref);
}

TEST_F(BsdisdivTest, DividendsOutsideTheLifeChangeNothing) {
  BS1D_model.ModelParams[BS1D_INTEREST].Vvalue.V_DOUBLE = value("Annual Interest Rate");
  par_value<int>(BS1D_STD_TR_CoxRossRubinstein, "StepNumber") = 100;
  const double crr = run(BS1D_STD_TR_CoxRossRubinstein, &STD_CallEuro, BS1D_model).price;
  const double bs = kova_bs_call(value("Spot"), strike(&STD_CallEuro), 1.0, r(), 0.0, 0.2);
  for (double t : {-0.2, 1.5}) {
    SCOPED_TRACE(t);
    schedule({t}, {5.0});
    EXPECT_NEAR(tree(&STD_CallEuro, 100).price, crr, 1e-12);
    EXPECT_NEAR(expansion(&STD_CallEuro).price, bs, 1e-12);
  }
}

// The expansion's third-order term sums over every triple of dividends: 793
// are the most it takes, more are refused before the sum. A count whose
// vectors would pass the memory budget leaves them as they are and is
// refused by every method when the pricing reads the model.
TEST_F(BsdisdivTest, DividendCountsPastAMinuteOrTheBudgetAreRefused) {
  par()[BSDISDIV1D_NB_DIVID].Vvalue.V_INT = 794;
  set_Nb_Divid(par());
  testing::internal::CaptureStdout();
  EXPECT_EQ(expansion(&STD_CallEuro).status, COMPUTATION_FAILED);
  std::string text = testing::internal::GetCapturedStdout();
  EXPECT_NE(text.find("it takes from 1 to 793"), std::string::npos) << text;

  par()[BSDISDIV1D_NB_DIVID].Vvalue.V_INT = 2147483647;
  set_Nb_Divid(par());
  EXPECT_EQ(vec("Dividend Dates").size(), 794u);
  for (PricingMethod *met : {&BSDISDIV1D_STD_AP_EtoreGobet, &BSDISDIV1D_STD_TR_Vellekoop}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(*met, &STD_CallEuro).status, COMPUTATION_FAILED);
    text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("\"Number of Discrete Dividends\" is 2147483647; it takes from 1 to"),
              std::string::npos)
        << text;
  }
}

TEST_F(BsdisdivTest, AmericanBoundsAndCallMonotonicity) {
  const Run ae = tree(&STD_PutEuro, 100), aa = tree(&STD_PutAmer, 100);
  EXPECT_GE(aa.price, ae.price);
  EXPECT_GE(aa.price, strike(&STD_PutAmer) - value("Spot"));
  // Early exercise just before a large dividend is worth something.
  schedule({0.5}, {15.0});
  EXPECT_GT(tree(&STD_CallAmer, 100).price, tree(&STD_CallEuro, 100).price + 0.1);
  double last = 1e9;
  for (double D : {0.0, 2.0, 5.0}) {
    schedule({0.5}, {D});
    const double c = tree(&STD_CallEuro, 100).price;
    EXPECT_LT(c, last);
    last = c;
  }
}

// The tree takes 8 steps over the maturity at least (7 leave the call 4.7%
// off): with one dividend 7 steps between dates are refused with the range,
// and 8 price within 5% of 2000.
TEST_F(BsdisdivTest, TreeRefusesFewerStepsThanResolveTheCall) {
  const Run seven = tree(&STD_CallEuro, 7);
  EXPECT_EQ(seven.status, COMPUTATION_FAILED);
  EXPECT_EQ(seven.price, -777);
  const double fine = tree(&STD_CallEuro, 2000).price;
  EXPECT_NEAR(tree(&STD_CallEuro, 8).price, fine, 0.05 * fine);
  value("Volatility") = 0.4;
  const double fine_04 = tree(&STD_CallEuro, 2000).price;
  EXPECT_NEAR(tree(&STD_CallEuro, 8).price, fine_04, 0.05 * fine_04);
}

TEST_F(BsdisdivTest, ProbabilityOutsideTheUnitIntervalIsRefused) {
  value("Annual Interest Rate") = 1000.0;
  value("Volatility") = 0.01;
  const Run t = tree(&STD_CallEuro, 8);  // the fewest steps the tree takes
  EXPECT_EQ(t.status, NEGATIVE_PROBABILITY);
  EXPECT_EQ(t.price, -777);
}

}  // namespace
