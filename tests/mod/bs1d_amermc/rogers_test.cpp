#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class RogersTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {STD_family});
    met().init = 0;
    met().Init(&met(), &STD_PutAmer);
  }
  static PricingMethod &met() { return BS1D_STD_MC_Rogers; }
  static double &model_value(int i) { return BS1D_model.ModelParams[i].Vvalue.V_DOUBLE; }
  static void sizes(long N, int n, int Mmin, int gen = 0) {
    met().Par[0].Vvalue.V_LONG = N;
    met().Par[1].Vvalue.V_INT = n;
    met().Par[2].Vvalue.V_INT = Mmin;
    met().Par[3].Vvalue.V_INT = gen;
  }
  static int run() {
    for (int k = 0; k < 8; k++) met().Res[k].Vvalue.V_DOUBLE = -777;
    return met().Compute(STD_PutAmer.OptionParams, BS1D_model.ModelParams, &met());
  }
  static double res(int k) { return met().Res[k].Vvalue.V_DOUBLE; }
  static double tree_price() {
    PricingMethod &t = BS1D_STD_TR_CoxRossRubinstein;
    t.Init(&t, &STD_PutAmer);
    t.Par[0].Vvalue.V_INT = 2000;
    t.Compute(STD_PutAmer.OptionParams, BS1D_model.ModelParams, &t);
    return res_of(t, "Price").Vvalue.V_DOUBLE;
  }
};

TEST_F(RogersTest, DefaultsAndOptionCheck) {
  EXPECT_STREQ(met().Name, "MC_Rogers");
  EXPECT_EQ(met().Par[0].Vvalue.V_LONG, 30000);
  EXPECT_EQ(met().Par[1].Vvalue.V_INT, 40);
  EXPECT_EQ(met().Par[2].Vvalue.V_INT, 300);
  EXPECT_STREQ(met().Par[2].Vname, "N iterations Minimisation ");
  EXPECT_STREQ(met().Par[4].Vname, "Delta Increment  Rel (Digit)");
  EXPECT_EQ(met().Par[5].Vvalue.V_DOUBLE, 0.95);
  EXPECT_EQ(met().Res[2].Viterable, QUORVEL_ITERABLE);
  EXPECT_EQ(met().ChkOpt(&STD_PutAmer, &BS1D_model), 0);
  for (Option *o : {&STD_CallAmer, &STD_PutEuro, &STD_DigitAmer})
    EXPECT_NE(met().ChkOpt(o, &BS1D_model), 0) << o->Name;
  // A quasi-random choice hides the error and interval results.
  met().Par[3].Vvalue.V_INT = 8;
  met().Init(&met(), &STD_PutAmer);
  EXPECT_EQ(met().Res[2].Viterable, QUORVEL_HIDDEN);
  EXPECT_EQ(met().Res[7].Viterable, QUORVEL_HIDDEN);
}

// A dual (upper) bound: above the tree value less noise, and close to it
// with the European-put martingale; the interval is centred on the price.
TEST_F(RogersTest, UpperBoundNearFineTree) {
  for (double s0 : {90.0, 100.0, 110.0}) {
    model_value(BS1D_SPOT) = s0;
    const double ref = tree_price();
    sizes(3000, 20, 100);
    ASSERT_EQ(run(), 0);
    const double err = res(2);
    EXPECT_GT(err, 0.0);
    EXPECT_GT(res(0), ref - 3.0 * err) << s0;
    EXPECT_LT(res(0), ref + 0.03 * ref + 3.0 * err) << s0;
    EXPECT_NEAR(res(4) + res(5), 2.0 * res(0), 1e-12);
    EXPECT_NEAR(res(5) - res(4), 2.0 * 1.959963985 * err, 1e-6);
    EXPECT_LT(res(1), 0.0);
    EXPECT_GT(res(1), -1.0);
  }
}

TEST_F(RogersTest, RepeatsExactly) {
  sizes(500, 10, 50);
  ASSERT_EQ(run(), 0);
  const double p = res(0), d = res(1);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(res(0), p);
  EXPECT_EQ(res(1), d);
}

TEST_F(RogersTest, InvalidInputsReturnAnErrorIndex) {
  struct Case {
    long N;
    int n, Mmin, gen;
    double h, conf;
  };
  const Case cases[] = {{1, 10, 50, 0, 0.01, 0.95},   {0, 10, 50, 0, 0.01, 0.95},
                        {500, 0, 50, 0, 0.01, 0.95},  {500, -4, 50, 0, 0.01, 0.95},
                        {500, 10, 0, 0, 0.01, 0.95},  {500, 10, 50, 0, 0.0, 0.95},
                        {500, 10, 50, 0, 0.01, -0.1}, {500, 10, 50, 0, 0.01, 1.5},
                        {500, 10, 50, 8, 0.01, 0.95}, {500, 10, 50, 99, 0.01, 0.95}};
  for (const Case &c : cases) {
    sizes(c.N, c.n, c.Mmin, c.gen);
    met().Par[4].Vvalue.V_DOUBLE = c.h;
    met().Par[5].Vvalue.V_DOUBLE = c.conf;
    EXPECT_NE(run(), 0) << c.N << " " << c.n << " " << c.Mmin << " " << c.gen << " " << c.h << " "
                        << c.conf;
    EXPECT_EQ(res(0), -777);
  }
}

}  // namespace
