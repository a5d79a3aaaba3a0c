// NIG multinomial tree: the record and its place in the menu; European
// prices against the Fourier price as the steps grow; exact parity (the
// discounted tree is a martingale, dividends included); American prices
// against the European ones and the Wiener-Hopf and finite-difference
// methods; refusals. The tree kit itself: the one-step law's mass, its
// matched moments and the roll-back's discounting.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy/multinomial_tree.h"
#include "common/record_builder.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"
#include "mod/NIG1D/nig1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class NigTree : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(NIG1D_model, {&STD_CallEuro, &STD_PutEuro, &STD_CallAmer, &STD_PutAmer});
  }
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
  // Runs the method at strike K with the parameters named set to the
  // values given.
  static Run run(PricingMethod &met, Option *opt, double K,
                 std::initializer_list<NamedValue> pars = {}) {
    strike(opt) = K;
    met.init = 0;
    met.Init(&met, opt);
    set_pars(met, pars);
    met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    met.Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
    testing::internal::CaptureStdout();
    const int status = met.Compute(opt->OptionParams, NIG1D_model.ModelParams, &met);
    const std::string screen = testing::internal::GetCapturedStdout();
    return {status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, met.Res[RES_DELTA].Vvalue.V_DOUBLE, screen};
  }
  static Run tree(Option *opt, double K, int n, int scheme = 1) {
    return run(NIG1D_STD_TR_MSS_NIG, opt, K, {{"TimeStepNumber", n}, {"Type of tree", scheme}});
  }
};

TEST_F(NigTree, RecordAndMenuPlace) {
  PricingMethod &m = NIG1D_STD_TR_MSS_NIG;
  m.init = 0;
  m.Init(&m, &STD_PutEuro);
  EXPECT_STREQ(m.Name, "TR_MSS_NIG");
  EXPECT_EQ(labels(par_entries(m)), (std::vector<std::string>{"TimeStepNumber", "Type of tree"}));
  EXPECT_EQ(par_of(m, "TimeStepNumber").Vtype, QUORVEL_ATLEASTTWOTYPE);
  EXPECT_EQ(par_value<int>(m, "TimeStepNumber"), 100);
  EXPECT_EQ(par_of(m, "Type of tree").Vtype, QUORVEL_ENUMTYPE);
  EXPECT_EQ(par_value<int>(m, "Type of tree"), 1);
  EXPECT_EQ(labels(res_entries(m)), (std::vector<std::string>{"Price", "Delta"}));
  for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_CallAmer, &STD_PutAmer})
    EXPECT_EQ(m.ChkOpt(o, &NIG1D_model), 0) << o->Name;
  EXPECT_NE(m.ChkOpt(&STD_DigitEuro, &NIG1D_model), 0);
  EXPECT_EQ(find_method(NIG1D_STD_methods, "TR_MSS_NIG"), &NIG1D_STD_TR_MSS_NIG);
}

// European puts converge to the Fourier price as the steps grow: the
// largest distance over strikes 90, 100, 110 at maturity 1 was 0.020,
// 0.0060, 0.0010 at 25, 50, 100 steps (the cells alone, without the matched
// step moments, stayed 0.078, 0.081, 0.055 off at strike 110). At short
// maturities the lattice reaches the large jumps (0.001 off at maturity
// 0.25 and 100 steps, where the step sqrt(dt) s alone gave 0.038).
TEST_F(NigTree, EuropeanConvergesToTheFourierPrice) {
  double worst[3] = {0.0, 0.0, 0.0};
  for (double K : {90.0, 100.0, 110.0}) {
    const double ref = run(NIG1D_STD_AP_CarrNIG, &STD_PutEuro, K).price;
    int i = 0;
    for (int n : {25, 50, 100}) {
      const Run r = tree(&STD_PutEuro, K, n);
      ASSERT_EQ(r.status, 0) << K << " " << n;
      worst[i] = std::fmax(worst[i], std::fabs(r.price - ref));
      i++;
    }
  }
  EXPECT_LT(worst[1], worst[0]);
  EXPECT_LT(worst[2], worst[1]);
  EXPECT_LT(worst[2], 2e-3);
}

TEST_F(NigTree, ShortMaturitiesReachTheLargeJumps) {
  struct Case {
    double T, K, tol;
  } cases[] = {{0.25, 90.0, 3e-3}, {0.25, 110.0, 3e-3}, {0.05, 100.0, 0.01}};
  for (const Case &c : cases) {
    maturity(&STD_PutEuro) = c.T;
    const double ref = run(NIG1D_STD_AP_CarrNIG, &STD_PutEuro, c.K).price;
    const Run r = tree(&STD_PutEuro, c.K, 100);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, ref, c.tol) << c.T << " " << c.K;
  }
}

// The small-time scheme converges at first order (measured 0.034, 0.021,
// 0.011 off at 25, 50, 100 steps at the money).
TEST_F(NigTree, SmallTimeSchemeConverges) {
  const double ref = run(NIG1D_STD_AP_CarrNIG, &STD_PutEuro, 100.0).price;
  double last = 1e9;
  for (int n : {25, 50, 100}) {
    const Run r = tree(&STD_PutEuro, 100.0, n, 2);
    ASSERT_EQ(r.status, 0) << n;
    const double err = std::fabs(r.price - ref);
    EXPECT_LT(err, 0.7 * last) << n;
    last = err;
  }
  EXPECT_LT(last, 0.02);
}

// Calls and puts satisfy parity with the discounted forward to rounding:
// the moves' probabilities sum to e^(-r dt) and the drift makes the tree's
// discounted price a martingale, with and without dividends, in both
// schemes.
TEST_F(NigTree, ParityIsExact) {
  const double S = model("Spot");
  struct Case {
    double dividend, K, T;
    int n, scheme;
  } cases[] = {{0.0, 100.0, 1.0, 40, 1},
               {3.0, 90.0, 1.0, 40, 1},
               {3.0, 120.0, 2.0, 31, 1},
               {0.0, 100.0, 0.25, 40, 2},
               {5.0, 105.0, 0.25, 40, 2}};
  for (const Case &c : cases) {
    model("Annual Dividend Rate") = c.dividend;
    maturity(&STD_CallEuro) = maturity(&STD_PutEuro) = c.T;
    const Run call = tree(&STD_CallEuro, c.K, c.n, c.scheme);
    const Run put = tree(&STD_PutEuro, c.K, c.n, c.scheme);
    ASSERT_EQ(call.status, 0) << c.scheme << " " << call.screen;
    ASSERT_EQ(put.status, 0);
    const double r = std::log(1.1), q = std::log(1.0 + c.dividend / 100.0);
    EXPECT_NEAR(call.price - put.price, S * std::exp(-q * c.T) - c.K * std::exp(-r * c.T), 1e-9)
        << c.dividend << " " << c.K << " " << c.scheme;
  }
}

// With a dividend the tree agrees with the Fourier price too.
TEST_F(NigTree, DividendAgainstTheFourierPrice) {
  model("Annual Dividend Rate") = 4.0;
  for (Option *opt : {&STD_CallEuro, &STD_PutEuro}) {
    const Run ref = run(NIG1D_STD_AP_CarrNIG, opt, 105.0);
    const Run r = tree(opt, 105.0, 100);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, ref.price, 3e-3) << opt->Name;
    EXPECT_NEAR(r.delta, ref.delta, 0.01) << opt->Name;
  }
}

// American options: the call without dividends is never exercised early;
// the put is worth more than the European put and agrees with the
// finite-difference method (10.03063 against 10.03066 at strike 110; the
// Wiener-Hopf method, whose error falls at first order in its time steps,
// gives 10.0888 at 400 steps).
TEST_F(NigTree, AmericanAgainstEuropeanAndOtherMethods) {
  const Run ec = tree(&STD_CallEuro, 100.0, 60);
  const Run ac = tree(&STD_CallAmer, 100.0, 60);
  ASSERT_EQ(ac.status, 0);
  EXPECT_NEAR(ac.price, ec.price, 1e-12);

  const double K = 110.0;
  const Run ep = tree(&STD_PutEuro, K, 100);
  const Run ap = tree(&STD_PutAmer, K, 100);
  ASSERT_EQ(ap.status, 0);
  EXPECT_GT(ap.price, ep.price + 0.1);
  EXPECT_GE(ap.price, K - model("Spot"));
  EXPECT_LT(ap.delta, 0.0);
  const Run fd =
      run(NIG1D_STD_FD_ImpExp, &STD_PutAmer, K,
          {{"Space Discretization Step", 0.002}, {"TimeStepNumber", 200}, {"Explicit Part", 2}});
  ASSERT_EQ(fd.status, 0);
  EXPECT_NEAR(ap.price, fd.price, 2e-3);
}

// One step writes the price but no delta (there is no layer before the
// root); two steps write both. A symmetric law (Theta 0) fits on a single
// step's three offsets.
TEST_F(NigTree, DeltaNeedsTwoSteps) {
  model("Theta") = 0.0;
  const Run one = tree(&STD_PutEuro, 100.0, 1);
  EXPECT_EQ(one.status, 0);
  EXPECT_GT(one.price, 0.0);
  EXPECT_EQ(one.delta, -777);
  const Run two = tree(&STD_PutEuro, 100.0, 2);
  EXPECT_EQ(two.status, 0);
  EXPECT_LT(two.delta, 0.0);
  EXPECT_GT(two.delta, -1.0);
}

// Inputs the tree cannot price return an error index with a message and
// write nothing.
TEST_F(NigTree, Refusals) {
  struct Case {
    const char *what;
    int n, scheme;
    double T, theta, kappa;
    int status;
  } cases[] = {
      {"no steps", 0, 1, 1.0, -0.33, 0.16, STEP_NUMBER_TOO_SMALL},
      {"too many steps", 2001, 1, 1.0, -0.33, 0.16, COMPUTATION_FAILED},
      {"too few steps to carry the step's variance", 5, 1, 1.0, -0.33, 0.16, NEGATIVE_PROBABILITY},
      {"small-time scheme at a long maturity", 50, 2, 3.0, -0.33, 0.16, NEGATIVE_PROBABILITY},
      {"no exponential moment", 20, 1, 1.0, 0.5, 5.0, COMPUTATION_FAILED},
  };
  for (const Case &c : cases) {
    model("Theta") = c.theta;
    model("Kappa") = c.kappa;
    maturity(&STD_PutEuro) = c.T;
    const Run r = tree(&STD_PutEuro, 100.0, c.n, c.scheme);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.price, -777) << c.what;
    EXPECT_FALSE(r.screen.empty()) << c.what;
  }
}

// The kit on a law with a known mass per cell (a normal law of mean 0.03
// and standard deviation 2 dx): the central offset takes the rest, matching
// moves the mean and variance to the asked values keeping the mass, and a
// constant payoff of 1 rolls back to e^(-rT).
TEST(MultinomialTree, LawMomentsAndDiscounting) {
  const long long n = 6;
  const double dx = 0.1, sd = 0.2;
  auto mass = [&](double lo, double hi) {
    return 0.5 * (std::erfc(-(hi - 0.03) / (sd * std::sqrt(2.0))) -
                  std::erfc(-(lo - 0.03) / (sd * std::sqrt(2.0))));
  };
  MultinomialLaw law = multinomial_cell_law(n, dx, mass);
  ASSERT_EQ(law.p.size(), 13u);
  double total = 0.0;
  for (double p : law.p) total += p;
  EXPECT_NEAR(total, 1.0, 1e-15);
  EXPECT_NEAR(law.p[n], mass(-dx / 2, dx / 2) + mass(0.65, 10.0) + mass(-10.0, -0.65), 1e-12);
  ASSERT_TRUE(multinomial_match_moments(law, 0.01, 0.041));
  double m1 = 0.0, m2 = 0.0;
  total = 0.0;
  for (std::size_t j = 0; j < law.p.size(); j++) {
    total += law.p[j];
    m1 += law.p[j] * law.x[j];
    m2 += law.p[j] * law.x[j] * law.x[j];
  }
  EXPECT_NEAR(total, 1.0, 1e-14);
  EXPECT_NEAR(m1, 0.01, 1e-15);
  EXPECT_NEAR(m2 - m1 * m1, 0.041, 1e-14);
  // A variance the lattice cannot carry needs a negative central mass.
  MultinomialLaw wide = multinomial_cell_law(n, dx, mass);
  EXPECT_FALSE(multinomial_match_moments(wide, 0.0, 0.5));

  NumFunc_1 one{};
  one.Compute = [](VAR *, double) { return 1.0; };
  double delta = -777;
  const double r = 0.05, T = 2.0;
  const double price = multinomial_tree_rollback(law, 100.0, T, r, m1, 0.0, false, &one, &delta);
  EXPECT_NEAR(price, std::exp(-r * T), 1e-14);
  EXPECT_NEAR(delta, 0.0, 1e-14);
}

}  // namespace
