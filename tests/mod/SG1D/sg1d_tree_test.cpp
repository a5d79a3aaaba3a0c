// Squared-Gaussian tree methods: the fitted tree reprices the curve, every
// method at its defaults against the closed forms, early exercise, the grid
// date of the option maturity, one-date Bermudan swaptions and one-caplet
// caps, and the curve's range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/SG1D/sg1d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Sg1dTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    ASSERT_EQ(reset_model(SG1D_model, {STDi_family}), 0);
  }
  void TearDown() override { free_quorvel_model(&SG1D_model); }

  static VAR *params() { return SG1D_model.ModelParams; }
  static double &opt(Option &o, const char *label) { return option_par<double>(o, label); }
  struct Run {
    int status;
    double price;
  };
  static Run run(PricingMethod &met, Option &o, long steps = 0) {
    met.Init(&met, &o);
    if (steps > 0) par_value<long>(met, "TimeStepNumber") = steps;
    res_value<double>(met, "Price") = -777;
    const int status = met.Compute(o.OptionParams, params(), &met);
    return {status, res_value<double>(met, "Price")};
  }
  static std::string write_curve(const char *name, double last) {
    const std::string path = testing::TempDir() + name;
    FILE *f = fopen(path.c_str(), "w");
    for (double t = 0.5; t <= last + 1e-9; t += 0.5)
      fprintf(f, "%.8f t=%g\n", std::exp(-(0.03 + 0.004 * t) * t), t);
    fclose(f);
    return path;
  }
  static void use_curve_file(const std::string &path) {
    params()[SG1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = SG1D_FILE_CURVE;
    snprintf(SG1D_GetCurve(params()), QUORVEL_PATH_SIZE, "%s", path.c_str());
  }
};

TEST_F(Sg1dTreeTest, MethodTableAndOptionChecks) {
  const std::set<Option *> bonds = {&STDi_ZeroCouponBond},
                           options = {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponCallBondAmer,
                                      &STDi_ZeroCouponPutBondEuro, &STDi_ZeroCouponPutBondAmer},
                           caps = {&STDi_Cap, &STDi_Floor},
                           swaptions = {&STDi_PayerSwaption, &STDi_ReceiverSwaption},
                           bermudans = {&STDi_PayerBermudanSwaption,
                                        &STDi_ReceiverBermudanSwaption};
  const struct {
    const char *name;
    const std::set<Option *> *accepted;
  } rows[] = {{"TR_SquareGaussian1d1d_ZCBond", &bonds},
              {"TR_SquareGaussian1d1d_ZBO", &options},
              {"TR_SquareGaussian1d_CapFloor", &caps},
              {"TR_SquareGaussian1d_Swaption", &swaptions},
              {"TR_SquareGaussian1d_BermudanSwaption", &bermudans}};
  for (const auto &row : rows) {
    PricingMethod *met = find_method(SG1D_STDi_methods, row.name);
    ASSERT_NE(met, nullptr) << row.name;
    for (Option **o = STDi_family; *o != nullptr; o++)
      EXPECT_EQ(met->ChkOpt(*o, &SG1D_model) == 0, row.accepted->count(*o) == 1)
          << met->Name << " " << (*o)->Name;
  }
}

// The tree is fitted to the curve: the bond is the curve's price, flat or
// read from a file.
TEST_F(Sg1dTreeTest, BondRepricesTheCurve) {
  for (double S : {1.0, 4.0, 9.5}) {
    opt(STDi_ZeroCouponBond, "Contract Maturity") = S;
    const Run cf = run(SG1D_STDi_CF_ZCBondSG1D, STDi_ZeroCouponBond);
    const Run tr = run(SG1D_STDi_TR_ZCBondSG1D, STDi_ZeroCouponBond);
    ASSERT_EQ(tr.status, 0);
    EXPECT_NEAR(tr.price, std::exp(-0.05 * S), 1e-9) << S;
    EXPECT_NEAR(tr.price, cf.price, 1e-4) << S;
  }
  use_curve_file(write_curve("sg1d_tree_curve.dat", 10.0));
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 7.0;
  const Run tr = run(SG1D_STDi_TR_ZCBondSG1D, STDi_ZeroCouponBond);
  ASSERT_EQ(tr.status, 0);
  EXPECT_NEAR(tr.price, std::exp(-(0.03 + 0.004 * 7.0) * 7.0), 1e-8);
  // Beyond the file's last maturity: the range error, no price.
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 12.0;
  EXPECT_EQ(run(SG1D_STDi_TR_ZCBondSG1D, STDi_ZeroCouponBond).status,
            TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
}

TEST_F(Sg1dTreeTest, DefaultsMatchTheClosedForms) {
  const struct {
    PricingMethod *tree;
    Option *option;
    PricingMethod *cf;
  } rows[] = {
      {&SG1D_STDi_TR_ZBOSG1D, &STDi_ZeroCouponCallBondEuro, &SG1D_STDi_CF_ZCCallBondEuroSG1D},
      {&SG1D_STDi_TR_ZBOSG1D, &STDi_ZeroCouponPutBondEuro, &SG1D_STDi_CF_ZCPutBondEuroSG1D},
      {&SG1D_STDi_TR_CapFloorSG1D, &STDi_Cap, &SG1D_STDi_CF_CapSG1D},
      {&SG1D_STDi_TR_CapFloorSG1D, &STDi_Floor, &SG1D_STDi_CF_FloorSG1D},
      {&SG1D_STDi_TR_SwaptionSG1D, &STDi_PayerSwaption, &SG1D_STDi_CF_PayerSwaptionSG1D},
      {&SG1D_STDi_TR_SwaptionSG1D, &STDi_ReceiverSwaption, &SG1D_STDi_CF_ReceiverSwaptionSG1D},
  };
  for (const auto &row : rows) {
    const Run tr = run(*row.tree, *row.option), cf = run(*row.cf, *row.option);
    ASSERT_EQ(tr.status, 0) << row.tree->Name;
    ASSERT_EQ(cf.status, 0);
    EXPECT_NEAR(tr.price, cf.price, 0.002 * cf.price) << row.tree->Name << " " << row.option->Name;
  }
}

// Near the volatility beyond which the model can no longer fit the curve
// the swaptions fall as the volatility rises (the fitted mean of the state
// goes to 0): a property of the model, on which the closed forms and the
// tree agree. Beyond it every swaption method refuses with the fit message
// (the tree swaption, fitted only to the expiry, priced 0 with status 0).
TEST_F(Sg1dTreeTest, SwaptionsNearAndBeyondTheFittingLimit) {
  params()[SG1D_VOLATILITY].Vvalue.V_DOUBLE = 0.17;
  for (auto [tree, cf, o] :
       {std::tuple{&SG1D_STDi_TR_SwaptionSG1D, &SG1D_STDi_CF_PayerSwaptionSG1D,
                   &STDi_PayerSwaption},
        std::tuple{&SG1D_STDi_TR_SwaptionSG1D, &SG1D_STDi_CF_ReceiverSwaptionSG1D,
                   &STDi_ReceiverSwaption}}) {
    const Run tr = run(*tree, *o), c = run(*cf, *o);
    ASSERT_EQ(tr.status, 0);
    ASSERT_EQ(c.status, 0);
    EXPECT_NEAR(tr.price, c.price, 0.002 * c.price) << o->Name;
  }
  params()[SG1D_VOLATILITY].Vvalue.V_DOUBLE = 0.2;
  for (auto [met, o] : {std::pair{&SG1D_STDi_TR_SwaptionSG1D, &STDi_PayerSwaption},
                        std::pair{&SG1D_STDi_TR_SwaptionSG1D, &STDi_ReceiverSwaption},
                        std::pair{&SG1D_STDi_CF_PayerSwaptionSG1D, &STDi_PayerSwaption},
                        std::pair{&SG1D_STDi_CF_ZCBondSG1D, &STDi_ZeroCouponBond},
                        std::pair{&SG1D_STDi_CF_CapSG1D, &STDi_Cap}}) {
    opt(STDi_ZeroCouponBond, "Contract Maturity") = 7.0;
    testing::internal::CaptureStdout();
    const Run r = run(*met, *o);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << met->Name;
    EXPECT_NE(out.find("cannot fit the zero-coupon curve"), std::string::npos) << met->Name;
  }
}

// American >= European on the same tree; the flag cleared gives the European
// price. The maturity 1.003 on 500 steps to 5 years falls on the grid date
// 1.01.
TEST_F(Sg1dTreeTest, EarlyExerciseAndExpiryDate) {
  EXPECT_GT(run(SG1D_STDi_TR_ZBOSG1D, STDi_ZeroCouponPutBondAmer).price,
            run(SG1D_STDi_TR_ZBOSG1D, STDi_ZeroCouponPutBondEuro).price + 1e-3);
  for (auto [amer, euro] :
       {std::pair{&STDi_ZeroCouponPutBondAmer, &STDi_ZeroCouponPutBondEuro},
        std::pair{&STDi_ZeroCouponCallBondAmer, &STDi_ZeroCouponCallBondEuro}}) {
    const Run e = run(SG1D_STDi_TR_ZBOSG1D, *euro), a = run(SG1D_STDi_TR_ZBOSG1D, *amer);
    ASSERT_EQ(a.status, 0);
    EXPECT_GE(a.price, e.price - 1e-12) << amer->Name;
    amer->OptionParams[STDI_EXERCISE].Vvalue.V_INT = 0;
    EXPECT_DOUBLE_EQ(run(SG1D_STDi_TR_ZBOSG1D, *amer).price, e.price);
  }

  // The option's maturity is a grid date: at 1.003 on 500 steps to 5 years
  // the option expired at the grid date 1.01 (the put 0.7% lower).
  Sg1dTree t(0.1, 0.05);
  ASSERT_EQ(short_rate_tree_expiry_grid(&t, 500, 1.003, 5.0), 0);
  EXPECT_NEAR(t.tree.t->array[sg1d_tree_step(&t, 1.003)], 1.003, 1e-12);
  EXPECT_NEAR(t.tree.N, 500, 1);
  Option &o = STDi_ZeroCouponPutBondEuro;
  opt(o, "Contract Maturity") = 5.0;
  o.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 0.83;
  opt(o, "Option Maturity") = 1.003;
  const double cf = run(SG1D_STDi_CF_ZCPutBondEuroSG1D, o).price;
  EXPECT_NEAR(run(SG1D_STDi_TR_ZBOSG1D, o, 500).price, cf, 0.002 * cf);
}

// A Bermudan swaption with one exercise date is the European swaption of
// that date; with more dates it is worth at least the European one. A cap of
// one period is the caplet resetting at S - delta.
TEST_F(Sg1dTreeTest, OneDateBermudanAndOneCaplet) {
  for (auto [berm, euro, cf] : {std::tuple{&STDi_PayerBermudanSwaption, &STDi_PayerSwaption,
                                           &SG1D_STDi_CF_PayerSwaptionSG1D},
                                std::tuple{&STDi_ReceiverBermudanSwaption, &STDi_ReceiverSwaption,
                                           &SG1D_STDi_CF_ReceiverSwaptionSG1D}}) {
    for (Option *o : {berm, euro}) {
      opt(*o, "Option Maturity") = 2.0;
      opt(*o, "Contract Maturity") = 5.0;
      opt(*o, "Reset Period") = 0.5;
      opt(*o, "Strike") = 0.05;
    }
    const Run many = run(SG1D_STDi_TR_BermudianSwaptionSG1D, *berm);
    ASSERT_EQ(many.status, 0);
    EXPECT_GE(many.price, run(*cf, *euro).price) << berm->Name;
    for (Option *o : {berm, euro}) opt(*o, "Contract Maturity") = 2.5;
    const Run one = run(SG1D_STDi_TR_BermudianSwaptionSG1D, *berm);
    const double european = run(*cf, *euro).price;
    ASSERT_EQ(one.status, 0);
    EXPECT_NEAR(one.price, european, 0.005 * european) << berm->Name;
    EXPECT_NEAR(run(SG1D_STDi_TR_SwaptionSG1D, *euro).price, european, 0.005 * european);
  }
  // One caplet: resetting at S - delta; with a contract that is not a whole
  // number of periods after the first reset, the caplet of the first reset
  // date, as the closed form lays it.
  for (double F : {2.5, 2.3}) {
    for (Option *o : {&STDi_Cap, &STDi_Floor}) {
      opt(*o, "Contract Maturity") = 3.0;
      opt(*o, "Reset Period") = 0.5;
      opt(*o, "First Reset Date") = F;
    }
    for (auto [o, cf] : {std::pair{&STDi_Cap, &SG1D_STDi_CF_CapSG1D},
                         std::pair{&STDi_Floor, &SG1D_STDi_CF_FloorSG1D}}) {
      const Run tree = run(SG1D_STDi_TR_CapFloorSG1D, *o);
      const double caplet = run(*cf, *o).price;
      ASSERT_EQ(tree.status, 0);
      EXPECT_NEAR(tree.price, caplet, 0.005 * caplet) << o->Name << " " << F;
    }
  }
}

}  // namespace
