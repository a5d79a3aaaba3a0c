// Normal inverse Gaussian model: the records and their place in the
// catalogue, the consistency checks, and the Fourier method with its
// Black-Scholes control against put-call parity, Black-Scholes in the
// near-Gaussian limit and a Lewis integral of the characteristic function
// of the Levy kit.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy/levy_process.h"
#include "common/math/levy_pide/gap_risk.h"
#include "common/record_builder.h"
#include "kova/kova_bs.h"
#include "mod/MER1D/MER1D_STDa/mer1d_stda.h"
#include "mod/MER1D/mer1d.h"
#include "mod/NIG1D/NIG1D_LIM/nig1d_lim.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"
#include "mod/NIG1D/NIG1D_STDa/nig1d_stda.h"
#include "mod/NIG1D/nig1d.h"
#include "opt/LIM/LIM.h"
#include "opt/PAD/PAD.h"
#include "opt/STDa/STDa.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/NIG1D_asian_saddlepoint/lewis_nig.h"
#include "tests/mod/method_run.h"

// Checks the model's records, its pricing methods and its consistency checks by changing global
// model and option records in place and running the methods on them. The fixture resets those
// records before each test, and loops that alter them row by row call the reset again. A price run
// goes through Init, marker results, Compute with the screen captured, and then a comparison with
// a closed form, parity or the Lewis integral. The gap tests go through their own free helpers but
// read the same model record, so a parameter set through the fixture reaches them as well.
extern Model *models_e_j[];
extern Model *models_a[];
extern Pricing *pricings_e[];
extern Pricing *pricings_a[];
extern Model KOU1D_model;

namespace {

using nig_reference::lewis_call;

class Nig1d : public testing::Test {
 protected:
  // The records are globals shared between tests, so values left by one test would feed the next
  // without this reset. Tests also call it by hand inside loops. The four families listed are the
  // ones whose options are edited below.
  void SetUp() override {
    InitErrorMsg();
    reset_model(NIG1D_model, {STD_family, PAD_family, LIM_family, STDa_family});
  }
  // Returns a reference into the global record, so the same call reads a parameter or, on the left
  // of an assignment, changes what the next Compute sees.
  static double &model(const char *label) { return model_par<double>(NIG1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  struct Run {
    int status;
    double price, delta;
    std::string screen;
  };
  // Both results are set to -777 after Init and before Compute, so a test can tell a refusal that
  // wrote nothing from one that left a number. Output is captured around Compute alone; the error
  // stream is appended to the standard one so that a message is found whichever stream carried it.
  static Run run(Option *opt) {
    PricingMethod &met = NIG1D_STD_AP_CarrNIG;
    met.Init(&met, opt);
    met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    met.Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = met.Compute(opt->OptionParams, NIG1D_model.ModelParams, &met);
    std::string screen = testing::internal::GetCapturedStdout();
    screen += testing::internal::GetCapturedStderr();
    return {status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, met.Res[RES_DELTA].Vvalue.V_DOUBLE, screen};
  }
  // Turns an annual percentage into a continuously compounded rate: 10 gives ln 1.1 = 0.09531, so
  // discounting over one year divides by 1.1.
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
  // Reads spot, rates and law from the model record at the time of the call. A test can therefore
  // move the spot and call again to get a bumped reference price.
  static double lewis(double K, double T) {
    return lewis_call(model("Sigma"), model("Theta"), model("Kappa"), model("Spot"), K, T,
                      rate(model("Annual Interest Rate")), rate(model("Annual Dividend Rate")));
  }
};

TEST_F(Nig1d, RecordsAndTheirPlaceInTheCatalogue) {
  EXPECT_STREQ(NIG1D_model.ID, "NIG1D");
  EXPECT_STREQ(NIG1D_model.Name, "NIG1dim");
  ASSERT_EQ(NIG1D_model.nvar, 8);
  // Names and defaults are parallel arrays in record order; the label comparison fixes the order,
  // and the loop then looks up each value by name.
  const char *names[] = {"Current Date",         "Spot",  "Trend", "Annual Dividend Rate",
                         "Annual Interest Rate", "Sigma", "Theta", "Kappa"};
  const double defaults[] = {0, 100, 0, 0, 10, 0.12, -0.33, 0.16};
  EXPECT_EQ(labels(model_entries(NIG1D_model)),
            std::vector<std::string>(std::begin(names), std::end(names)));
  for (int i = 0; i < 8; i++) EXPECT_EQ(model(names[i]), defaults[i]) << names[i];
  // The exponential moment exists at the defaults.
  EXPECT_GT(nig1d_model_inputs(NIG1D_model.ModelParams).moment_margin(), 0.0);
  // A second Init must neither restore the default 0.16 nor change the parameter count: a value
  // already entered by the user survives it.
  model("Kappa") = 0.5;
  NIG1D_Init(&NIG1D_model);
  EXPECT_EQ(model("Kappa"), 0.5);
  EXPECT_EQ(NIG1D_model.nvar, 8);

  // Equity with jumps and insurance.
  EXPECT_EQ(find_model(models_e_j, "NIG1D"), &NIG1D_model);
  EXPECT_EQ(find_model(models_a, "NIG1D"), &NIG1D_model);
  EXPECT_EQ(find_pricing(pricings_e, "NIG1D_STD"), &NIG1D_STD_pricing);
  EXPECT_EQ(find_pricing(pricings_e, "NIG1D_LIM"), &NIG1D_LIM_pricing);
  EXPECT_EQ(find_pricing(pricings_e, "NIG1D_PAD"), &NIG1D_PAD_pricing);
  EXPECT_EQ(find_pricing(pricings_a, "NIG1D_STDa"), &NIG1D_STDa_pricing);
  const char *menu[] = {"AP_FastWH_Nig",      "AP_FastWHDig_Nig",   "FD_ImpExp", "AP_Carr_NIG",
                        "AP_SaddlePoint_NIG", "CF_SaddlePoint_NIG", "TR_MSS_NIG"};
  for (const char *name : menu) EXPECT_NE(find_method(NIG1D_STD_methods, name), nullptr) << name;
  // ChkOpt returns 0 for an option the method accepts. The European call and put pass; the
  // American put and the digital must be turned away.
  EXPECT_EQ(NIG1D_STD_AP_CarrNIG.ChkOpt(&STD_CallEuro, &NIG1D_model), 0);
  EXPECT_EQ(NIG1D_STD_AP_CarrNIG.ChkOpt(&STD_PutEuro, &NIG1D_model), 0);
  EXPECT_NE(NIG1D_STD_AP_CarrNIG.ChkOpt(&STD_PutAmer, &NIG1D_model), 0);
  EXPECT_NE(NIG1D_STD_AP_CarrNIG.ChkOpt(&STD_DigitEuro, &NIG1D_model), 0);
}

TEST_F(Nig1d, ConsistencyChecksCountEachFailure) {
  auto limit = [](Option *o) -> double & {
    return o->OptionParams[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE;
  };
  auto running = [](Option *o) -> double & {
    return o->OptionParams[PAD_PATH_DEP]
        .Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE]
        .Vvalue.V_DOUBLE;
  };
  struct Case {
    const char *what;
    // A pointer to the family's own check, so one loop can run the vanilla, insurance, barrier and
    // path-dependent checks alike. The return value is the number of failed conditions.
    int (*check)(Option *, Model *);
    Option *opt;
    double now;
    double level;  // barrier level or running extreme (NaN: left as is)
    int expected;
    const char *messages;
  };
  // NaN marks rows without a level. It compares unequal even to itself, hence the isnan test in
  // the loop.
  const double keep = NAN;
  const char *date = "Current date greater than maturity!\n";
  const double gmmb_maturity = STDa_GMMB.OptionParams[STDA_MATURITY].Vvalue.V_DOUBLE;
  // A date equal to maturity already counts as a failure, despite the wording of the message: 1.0
  // against 1.0 gives 1, while 0.5 gives 0. Failures add up: date 50 with an up barrier at 99
  // under a spot of 100 gives 2, with both messages in that order.
  const Case cases[] = {
      {"std at maturity", NIG1D_STD_ChkMix, &STD_PutEuro, 1.0, keep, 1, date},
      {"std before", NIG1D_STD_ChkMix, &STD_PutEuro, 0.5, keep, 0, ""},
      {"insurance at maturity", NIG1D_STDa_ChkMix, &STDa_GMMB, gmmb_maturity, keep, 1, date},
      {"insurance before", NIG1D_STDa_ChkMix, &STDa_GMMB, 0.0, keep, 0, ""},
      {"up barrier below spot", NIG1D_LIM_ChkMix, &LIM_CallUpOutEuro, 0.0, 99.0, 1,
       "Limit Up lower than spot!\n"},
      {"and past maturity", NIG1D_LIM_ChkMix, &LIM_CallUpOutEuro, 50.0, 99.0, 2,
       "Current date greater than maturity!\nLimit Up lower than spot!\n"},
      {"min above spot", NIG1D_PAD_ChkMix, &PAD_LookBackCallFloatingEuro, 0.0, 100.5, 1,
       "Minimum greater than spot!\n"},
  };
  for (const Case &c : cases) {
    // Restores the options and the model, so a barrier, running minimum or maturity set by one row
    // does not carry over into the next.
    SetUp();
    model("Current Date") = c.now;
    if (c.opt == &STD_PutEuro) maturity(c.opt) = 1.0;
    if (!std::isnan(c.level)) {
      // The level sits in a different parameter for each family: the limit function for barriers,
      // the path-dependent function for lookbacks. Rows of the other families carry NaN and never
      // get here.
      if (std::strcmp(c.opt->ID, "LIM") == 0)
        limit(c.opt) = c.level;
      else
        running(c.opt) = c.level;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.check(c.opt, &NIG1D_model), c.expected) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.messages) << c.what;
  }
}

TEST_F(Nig1d, ParityInPriceAndDelta) {
  const double T = maturity(&STD_CallEuro);
  for (double K : {80.0, 100.0, 125.0})
    for (double D : {0.0, 5.0}) {
      model("Annual Dividend Rate") = D;
      strike(&STD_CallEuro) = K;
      strike(&STD_PutEuro) = K;
      const Run call = run(&STD_CallEuro), put = run(&STD_PutEuro);
      ASSERT_EQ(call.status, 0);
      ASSERT_EQ(put.status, 0);
      // F is the spot discounted at the dividend rate, not a forward price. With T = 1, D = 5 and
      // K = 80, call minus put is 100/1.05 - 80/1.1 = 95.238 - 72.727 = 22.511. The literals 100
      // and 10 repeat the model's default spot and interest rate and must follow them if they
      // change.
      const double F = 100 * std::exp(-rate(D) * T);
      EXPECT_NEAR(call.price - put.price, F - K * std::exp(-rate(10) * T), 1e-12 * K);
      EXPECT_NEAR(call.delta - put.delta, std::exp(-rate(D) * T), 1e-14);
    }
}

// With theta = 0, sigma = 0.2 and a small kappa the law is close to the
// Gaussian of the control (the gap grows like kappa).
TEST_F(Nig1d, NearGaussianIsBlackScholes) {
  model("Theta") = 0;
  model("Sigma") = 0.2;
  model("Kappa") = 1e-3;
  const double T = maturity(&STD_CallEuro);
  for (double K : {90.0, 100.0, 110.0}) {
    strike(&STD_CallEuro) = K;
    double price = 0, delta = 0;
    // The spot, interest rate and zero dividend are passed as literals equal to the model
    // defaults, and 0.2 repeats the Sigma set above; both sides must describe the same market.
    kova_cf_call_bs(100, K, T, rate(10), 0, 0.2, &price, &delta);
    const Run r = run(&STD_CallEuro);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, price, 1e-3) << K;
    EXPECT_NEAR(r.delta, delta, 1e-4) << K;
  }
}

// Skewed cases (theta != 0, where a sign slip in the transform shows)
// against the Lewis integral; the delta against a difference of prices.
TEST_F(Nig1d, AgainstTheLewisIntegral) {
  struct Case {
    double sigma, theta, kappa, D, T, K;
  };
  const Case cases[] = {{0.12, -0.33, 0.16, 0, 1.0, 100},
                        {0.12, -0.33, 0.16, 0, 1.0, 85},
                        {0.3, 0.2, 0.5, 2, 0.5, 110},
                        {0.25, -0.1, 1.0, 0, 2.0, 100},
                        {0.12, -0.33, 0.16, 0, 0.1, 102}};
  for (const Case &c : cases) {
    // The previous row leaves the spot at 99.99 after its last bump; without this reset the method
    // would price from there.
    SetUp();
    model("Sigma") = c.sigma;
    model("Theta") = c.theta;
    model("Kappa") = c.kappa;
    model("Annual Dividend Rate") = c.D;
    maturity(&STD_CallEuro) = c.T;
    strike(&STD_CallEuro) = c.K;
    const double ref = lewis(c.K, c.T);
    const Run r = run(&STD_CallEuro);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, ref, 1e-6 * 100) << c.theta << " " << c.K;
    // The method has already run at spot 100, so the bumps move only the reference. The central
    // difference has an error of order h squared, well suited to the 1e-5 tolerance.
    const double h = 0.01;
    model("Spot") = 100 + h;
    const double up = lewis(c.K, c.T);
    model("Spot") = 100 - h;
    const double down = lewis(c.K, c.T);
    EXPECT_NEAR(r.delta, (up - down) / (2 * h), 1e-5) << c.theta << " " << c.K;
  }
}

// Without a finite exponential moment (1 - 2 kappa theta - kappa sigma^2
// <= 0) there is no martingale correction: refused, nothing written.
TEST_F(Nig1d, RefusesALawWithoutFiniteMean) {
  // The first value puts the margin at zero up to rounding: theta = 3.125 - 0.0072 = 3.1178 gives
  // 1 - 0.32 * 3.1178 - 0.16 * 0.0144 = 0. The second is clearly beyond, at about -0.282. Both use
  // the default sigma 0.12 and kappa 0.16 as literals.
  const double thetas[] = {1.0 / (2 * 0.16) - 0.12 * 0.12 / 2, 4.0};
  for (double theta : thetas) {
    model("Theta") = theta;
    const Run r = run(&STD_CallEuro);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << theta;
    EXPECT_EQ(r.price, -777);
    EXPECT_NE(r.screen.find("finite mean"), std::string::npos) << r.screen;
  }
}

// The gap risk of a rebalanced portfolio.
int run_gap(double *price, double *delta) {
  // Unlike the fixture's run, this sets no marker values first, so after a nonzero status the two
  // outputs carry no meaning and callers look at the status alone.
  PricingMethod &met = NIG1D_STDa_AP_GAP_NIG;
  met.Init(&met, &STDa_Gap);
  const int status = met.Compute(STDa_Gap.OptionParams, NIG1D_model.ModelParams, &met);
  *price = met.Res[RES_PRICE].Vvalue.V_DOUBLE;
  *delta = met.Res[RES_DELTA].Vvalue.V_DOUBLE;
  return status;
}
double &gap_strike() {
  return STDa_Gap.OptionParams[STDA_PAYOFF]
      .Vvalue.V_NUMFUNC_1->Par[STDA_PAYOFF_STRIKE]
      .Vvalue.V_DOUBLE;
}

TEST_F(Nig1d, GapRegisteredAndRefusals) {
  EXPECT_EQ(find_method(NIG1D_STDa_methods, "AP_GAP_NIG"), &NIG1D_STDa_AP_GAP_NIG);

  EXPECT_EQ(NIG1D_STDa_AP_GAP_NIG.ChkOpt(&STDa_Gap, &NIG1D_model), 0);
  EXPECT_NE(NIG1D_STDa_AP_GAP_NIG.ChkOpt(&STDa_GMMB, &NIG1D_model), 0);
  double price, delta;
  // A strike just above the default spot of 100 is refused, while 100 itself, the boundary, is
  // accepted.
  gap_strike() = 100.5;
  EXPECT_EQ(run_gap(&price, &delta), GAP_SHOULD_BE_NEGATIVE);
  gap_strike() = 100.0;
  // The defaults: 252 monitoring dates a year, whose periods need a longer
  // frequency grid than 2048 nodes.
  ASSERT_EQ(run_gap(&price, &delta), 0);
  // The put-like gap loss gains value as the spot falls, hence a negative delta. The finiteness
  // test is there because an infinite price would pass the sign test.
  EXPECT_TRUE(price > 0.0 && std::isfinite(price) && delta < 0.0);
  // No finite mean: refused instead of NaN results.
  model("Theta") = 5.0;
  EXPECT_EQ(run_gap(&price, &delta), COMPUTATION_FAILED);
}

TEST_F(Nig1d, GapOnePeriodAgainstTheLewisIntegral) {
  const Nig1dModelInputs m = nig1d_model_inputs(NIG1D_model.ModelParams);
  const NIG_measure measure(m.theta, m.sigma, m.kappa, 0.1);
  ASSERT_EQ(measure.status, 0);
  // Half a year and one trading day: the shorter the period, the more peaked the density and the
  // slower its transform decays, so the second case is the harder one for the frequency grid.
  for (const double D : {0.5, 1.0 / 252}) {
    SCOPED_TRACE(D);
    const double K = 97.0;
    // Put from the Lewis call by parity, as a function of spot so that the delta can be
    // differenced. For D = 0.5 at r = ln 1.1 and q = 0, the strike term is 97/sqrt(1.1) = 92.486,
    // so the put at 100 is the call minus 7.514.
    auto put = [&](double S) {
      return lewis_call(m.sigma, m.theta, m.kappa, S, K, D, m.r, m.q) - S * std::exp(-m.q * D) +
             K * std::exp(-m.r * D);
    };
    GapPeriod p;
    ASSERT_EQ(gap_period(measure, m.S, K, D, m.r, m.q, 0.9, &p), 0);
    EXPECT_NEAR(p.put, put(m.S), 1e-6);
    EXPECT_NEAR(p.put_delta, (put(m.S + 0.01) - put(m.S - 0.01)) / 0.02, 1e-5);
    EXPECT_GT(p.probability, 0.0);
    EXPECT_LT(p.probability, 1.0);
  }
}

TEST_F(Nig1d, GapNearGaussianMatchesMertonWithoutJumps) {
  // theta = 0 and a small kappa make the NIG law nearly normal with
  // variance sigma^2 per year: the same gap as a Merton model without
  // jumps, both integrals being taken against the same reference.
  model("Theta") = 0.0;
  model("Kappa") = 1e-5;
  model("Sigma") = 0.25;
  // The fixture does not reset the Merton model, so clearing init makes Init fill in its defaults
  // again. Only volatility and intensity are then set; the comparison relies on its default spot
  // and rates agreeing with those of the NIG model.
  MER1D_model.init = 0;
  MER1D_Init(&MER1D_model);
  MER1D_model.ModelParams[MER1D_VOLATILITY].Vvalue.V_DOUBLE = 0.25;
  MER1D_model.ModelParams[MER1D_LAMBDA].Vvalue.V_DOUBLE = 0.0;
  gap_strike() = 95.0;
  STDa_Gap.OptionParams[STDA_ALPHA].Vvalue.V_DOUBLE = 0.8;
  for (const long n : {1L, 12L}) {
    SCOPED_TRACE(n);
    // Both methods read this one option record, so the strike, alpha and number of dates are
    // shared and any difference in price comes from the models.
    STDa_Gap.OptionParams[STDA_NUMBER_OF_MONITORING_DATES].Vvalue.V_INT = n;
    double price, delta;
    ASSERT_EQ(run_gap(&price, &delta), 0);
    PricingMethod &mer = MER1D_STDa_AP_GAP_MERTON;
    mer.Init(&mer, &STDa_Gap);
    ASSERT_EQ(mer.Compute(STDa_Gap.OptionParams, MER1D_model.ModelParams, &mer), 0);
    EXPECT_NEAR(price, mer.Res[RES_PRICE].Vvalue.V_DOUBLE, 1e-3);
    EXPECT_NEAR(delta, mer.Res[RES_DELTA].Vvalue.V_DOUBLE, 1e-4);
  }
}

}  // namespace
