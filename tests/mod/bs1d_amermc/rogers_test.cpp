/*
 * Tests the Monte Carlo pricer "MC_Rogers" on the American put through its global method record. A
 * test writes inputs by label, runs Compute, then reads results back by label from the same
 * record. Option, model and method are shared globals, so the fixture resets them before each test
 * and the helpers can be static. Prices are judged against a binomial tree run on the same option
 * and model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class RogersTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {STD_family});
    // Clearing the mark makes Init store the default inputs again, so edits made by an earlier
    // test do not carry over.
    met().init = 0;
    met().Init(&met(), &STD_PutAmer);
  }
  static PricingMethod &met() { return BS1D_STD_MC_Rogers; }
  static double &model_value(const char *label) { return model_par<double>(BS1D_model, label); }
  // The delta increment and the confidence value are not set here and keep their current values.
  static void sizes(long N, int n, int Mmin, int gen = 0) {
    par_value<long>(met(), "N iterations") = N;
    par_value<int>(met(), "Time step number") = n;
    par_value<int>(met(), "N iterations Minimisation ") = Mmin;
    par_value<int>(met(), "RandomGenerator") = gen;
  }
  static int run() {
    // Results are marked before Compute, so a value left by an earlier run cannot pass for a new
    // one; a refused run still shows -777.
    mark_results(met());
    return met().Compute(STD_PutAmer.OptionParams, BS1D_model.ModelParams, &met());
  }
  static double res(const char *label) { return res_value<double>(met(), label); }
  // Reads the current model, so a test must change the spot before calling it.
  static double tree_price() {
    PricingMethod &t = BS1D_STD_TR_CoxRossRubinstein;
    t.Init(&t, &STD_PutAmer);
    par_value<int>(t, "StepNumber") = 2000;
    t.Compute(STD_PutAmer.OptionParams, BS1D_model.ModelParams, &t);
    return res_value<double>(t, "Price");
  }
};

TEST_F(RogersTest, DefaultsAndOptionCheck) {
  EXPECT_STREQ(met().Name, "MC_Rogers");
  EXPECT_EQ(labels(par_entries(met())),
            (std::vector<std::string>{"N iterations", "Time step number",
                                      "N iterations Minimisation ", "RandomGenerator",
                                      "Delta Increment  Rel (Digit)", "Confidence Value"}));
  EXPECT_EQ(par_value<long>(met(), "N iterations"), 30000);
  EXPECT_EQ(par_value<int>(met(), "Time step number"), 40);
  EXPECT_EQ(par_value<int>(met(), "N iterations Minimisation "), 300);
  EXPECT_EQ(par_value<double>(met(), "Confidence Value"), 0.95);
  EXPECT_EQ(res_of(met(), "Error Price").Viterable, QUORVEL_ITERABLE);
  EXPECT_EQ(met().ChkOpt(&STD_PutAmer, &BS1D_model), 0);
  for (Option *o : {&STD_CallAmer, &STD_PutEuro, &STD_DigitAmer})
    EXPECT_NE(met().ChkOpt(o, &BS1D_model), 0) << o->Name;
  // A quasi-random choice hides the error and interval results.
  par_value<int>(met(), "RandomGenerator") = 8;
  // The init mark is still set here, so the edited generator survives and Init only updates which
  // results are shown.
  met().Init(&met(), &STD_PutAmer);
  EXPECT_EQ(res_of(met(), "Error Price").Viterable, QUORVEL_HIDDEN);
  EXPECT_EQ(res_of(met(), "Sup Delta").Viterable, QUORVEL_HIDDEN);
}

// A dual (upper) bound: above the tree value less noise, and close to it
// with the European-put martingale; the interval is centred on the price.
TEST_F(RogersTest, UpperBoundNearFineTree) {
  for (double s0 : {90.0, 100.0, 110.0}) {
    model_value("Spot") = s0;
    const double ref = tree_price();
    sizes(3000, 20, 100);
    ASSERT_EQ(run(), 0);
    const double err = res("Error Price");
    EXPECT_GT(err, 0.0);
    EXPECT_GT(res("Price"), ref - 3.0 * err) << s0;
    // For example, a tree value of 5 with an error of 0.02 accepts prices between 4.94 and 5.21.
    EXPECT_LT(res("Price"), ref + 0.03 * ref + 3.0 * err) << s0;
    EXPECT_NEAR(res("Inf Price") + res("Sup Price"), 2.0 * res("Price"), 1e-12);
    // 1.959963985 is the two-sided 95% normal quantile, so this holds only while the confidence
    // value stays at its default 0.95.
    EXPECT_NEAR(res("Sup Price") - res("Inf Price"), 2.0 * 1.959963985 * err, 1e-6);
    EXPECT_LT(res("Delta"), 0.0);
    EXPECT_GT(res("Delta"), -1.0);
  }
}

TEST_F(RogersTest, RepeatsExactly) {
  sizes(500, 10, 50);
  ASSERT_EQ(run(), 0);
  // Copied out because the second run overwrites the record's results.
  const double p = res("Price"), d = res("Delta");
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(res("Price"), p);
  EXPECT_EQ(res("Delta"), d);
}

TEST_F(RogersTest, InvalidInputsReturnAnErrorIndex) {
  struct Case {
    long N;
    int n, Mmin, gen;
    double h, conf;
  };
  // Each row spoils one input of an otherwise valid set (500, 10, 50, 0, 0.01, 0.95). A single
  // path is refused as well as none, and so is the quasi-random generator 8, although Init accepts
  // it.
  const Case cases[] = {{1, 10, 50, 0, 0.01, 0.95},   {0, 10, 50, 0, 0.01, 0.95},
                        {500, 0, 50, 0, 0.01, 0.95},  {500, -4, 50, 0, 0.01, 0.95},
                        {500, 10, 0, 0, 0.01, 0.95},  {500, 10, 50, 0, 0.0, 0.95},
                        {500, 10, 50, 0, 0.01, -0.1}, {500, 10, 50, 0, 0.01, 1.5},
                        {500, 10, 50, 8, 0.01, 0.95}, {500, 10, 50, 99, 0.01, 0.95}};
  for (const Case &c : cases) {
    // All six inputs are rewritten for each case, so a bad value cannot leak into the next one.
    sizes(c.N, c.n, c.Mmin, c.gen);
    par_value<double>(met(), "Delta Increment  Rel (Digit)") = c.h;
    par_value<double>(met(), "Confidence Value") = c.conf;
    EXPECT_NE(run(), 0) << c.N << " " << c.n << " " << c.Mmin << " " << c.gen << " " << c.h << " "
                        << c.conf;
    EXPECT_EQ(res("Price"), -777);
  }
}

}  // namespace
