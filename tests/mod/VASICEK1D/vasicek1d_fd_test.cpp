// Vasicek finite-difference methods against the closed forms: bonds
// converging as the grids refine, bond options, caps, floors and swaptions at
// the defaults, early exercise, the swaption's coupon levels, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_fd.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"
#include "mod/VASICEK1D/vasicek1d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Vasicek1dFdTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(Vasicek1D_model, {STDi_family});
  }
  static double &opt(Option &o, const char *label) { return option_par<double>(o, label); }
  struct Run {
    int status;
    double price;
  };
  // Runs met on o at its defaults, then with the parameters named set to
  // the values given.
  static Run run(PricingMethod &met, Option &o, std::initializer_list<NamedValue> pars = {}) {
    met.Init(&met, &o);
    set_pars(met, pars);
    res_value<double>(met, "Price") = -777;
    const int status = met.Compute(o.OptionParams, Vasicek1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price")};
  }
};

TEST_F(Vasicek1dFdTest, MethodTableAndOptionChecks) {
  const std::set<Option *> bonds = {&STDi_ZeroCouponBond},
                           options = {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponCallBondAmer,
                                      &STDi_ZeroCouponPutBondEuro, &STDi_ZeroCouponPutBondAmer},
                           caps = {&STDi_Cap, &STDi_Floor},
                           swaptions = {&STDi_PayerSwaption, &STDi_ReceiverSwaption};
  const struct {
    const char *name;
    const std::set<Option *> *accepted;
  } rows[] = {
      {"FD_Explicit_Vasicek1d_ZCBond", &bonds},  {"FD_Explicit_Vasicek1d_ZBO", &options},
      {"FD_Explicit_Vasicek1d_CapFloor", &caps}, {"FD_Explicit_Vasicek1d_Swaption", &swaptions},
      {"FD_Gauss_Vasicek1d_ZCBond", &bonds},     {"FD_Gauss_Vasicek1d_ZBO", &options},
      {"FD_Gauss_Vasicek1d_CapFloor", &caps},    {"FD_Gauss_Vasicek1d_Swaption", &swaptions}};
  for (const auto &row : rows) {
    PricingMethod *met = find_method(Vasicek1D_STDi_methods, row.name);
    ASSERT_NE(met, nullptr) << row.name;
    for (Option **o = STDi_family; *o != nullptr; o++)
      EXPECT_EQ(met->ChkOpt(*o, &Vasicek1D_model) == 0, row.accepted->count(*o) == 1)
          << met->Name << " " << (*o)->Name;
  }
}

// Every method at its defaults against the closed form of the same option.
TEST_F(Vasicek1dFdTest, DefaultsMatchTheClosedForms) {
  const struct {
    PricingMethod *fd;
    Option *option;
    PricingMethod *cf;
  } rows[] = {
      {&Vasicek1D_STDi_FD_ZCBond, &STDi_ZeroCouponBond, &Vasicek1D_STDi_CF_ZCBond},
      {&Vasicek1D_STDi_FD_GaussZCBond, &STDi_ZeroCouponBond, &Vasicek1D_STDi_CF_ZCBond},
      {&Vasicek1D_STDi_FD_ZBO, &STDi_ZeroCouponCallBondEuro, &Vasicek1D_STDi_CF_ZCCallBondEuro},
      {&Vasicek1D_STDi_FD_ZBO, &STDi_ZeroCouponPutBondEuro, &Vasicek1D_STDi_CF_ZCPutBondEuro},
      {&Vasicek1D_STDi_FD_GaussZBO, &STDi_ZeroCouponCallBondEuro,
       &Vasicek1D_STDi_CF_ZCCallBondEuro},
      {&Vasicek1D_STDi_FD_GaussZBO, &STDi_ZeroCouponPutBondEuro, &Vasicek1D_STDi_CF_ZCPutBondEuro},
      {&Vasicek1D_STDi_FD_CAPFLOOR, &STDi_Cap, &Vasicek1D_STDi_CF_Cap},
      {&Vasicek1D_STDi_FD_CAPFLOOR, &STDi_Floor, &Vasicek1D_STDi_CF_Floor},
      {&Vasicek1D_STDi_FD_GaussCAPFLOOR, &STDi_Cap, &Vasicek1D_STDi_CF_Cap},
      {&Vasicek1D_STDi_FD_GaussCAPFLOOR, &STDi_Floor, &Vasicek1D_STDi_CF_Floor},
      {&Vasicek1D_STDi_FD_SWAPTION, &STDi_PayerSwaption, &Vasicek1D_STDi_CF_PayerSwaption},
      {&Vasicek1D_STDi_FD_SWAPTION, &STDi_ReceiverSwaption, &Vasicek1D_STDi_CF_ReceiverSwaption},
      {&Vasicek1D_STDi_FD_GaussSWAPTION, &STDi_PayerSwaption, &Vasicek1D_STDi_CF_PayerSwaption},
      {&Vasicek1D_STDi_FD_GaussSWAPTION, &STDi_ReceiverSwaption,
       &Vasicek1D_STDi_CF_ReceiverSwaption},
  };
  for (const auto &row : rows) {
    const Run fd = run(*row.fd, *row.option), cf = run(*row.cf, *row.option);
    ASSERT_EQ(fd.status, 0) << row.fd->Name;
    ASSERT_EQ(cf.status, 0);
    EXPECT_NEAR(fd.price, cf.price, 0.01 * cf.price) << row.fd->Name << " " << row.option->Name;
  }
}

// The theta schemes size their rate grid from the law of r: at a low
// volatility the fixed grid [-2, 2] of 300 nodes held about one node per
// standard deviation of r. The bond option's kink and the swaption's
// critical rate sit on nodes, and so does r0.
TEST_F(Vasicek1dFdTest, ThetaGridsFollowTheLawOfTheRate) {
  Vasicek1D_model.ModelParams[VASICEK1D_VOLATILITY].Vvalue.V_DOUBLE = 0.01;
  const struct {
    PricingMethod *fd;
    Option *option;
    PricingMethod *cf;
  } rows[] = {
      {&Vasicek1D_STDi_FD_GaussZBO, &STDi_ZeroCouponCallBondEuro,
       &Vasicek1D_STDi_CF_ZCCallBondEuro},
      {&Vasicek1D_STDi_FD_GaussZBO, &STDi_ZeroCouponPutBondEuro, &Vasicek1D_STDi_CF_ZCPutBondEuro},
      {&Vasicek1D_STDi_FD_GaussCAPFLOOR, &STDi_Cap, &Vasicek1D_STDi_CF_Cap},
      {&Vasicek1D_STDi_FD_GaussSWAPTION, &STDi_PayerSwaption, &Vasicek1D_STDi_CF_PayerSwaption},
      {&Vasicek1D_STDi_FD_GaussSWAPTION, &STDi_ReceiverSwaption,
       &Vasicek1D_STDi_CF_ReceiverSwaption},
  };
  for (Option *o : {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro})
    o->OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 0.82;
  opt(STDi_Cap, "Cap Rate") = 0.05;
  for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption}) opt(*o, "Strike") = 0.05;
  for (const auto &row : rows) {
    const Run fd = run(*row.fd, *row.option), cf = run(*row.cf, *row.option);
    ASSERT_EQ(fd.status, 0) << row.fd->Name;
    ASSERT_EQ(cf.status, 0);
    ASSERT_GT(cf.price, 1e-3) << row.option->Name;
    EXPECT_NEAR(fd.price, cf.price, 0.003 * cf.price) << row.fd->Name << " " << row.option->Name;
  }
  const Vasicek1d m = vasicek1d_model_inputs(Vasicek1D_model.ModelParams);
  const double kink = vasicek1d_bond_kink(m, 1.0, 5.0, 0.82);
  const Vasicek1dRateGrid g = vasicek1d_rate_grid(m, 5.0, 300, kink);
  EXPECT_NEAR(std::remainder(kink - g.rmin, g.dr), 0.0, 1e-9);
  const Vasicek1dRateGrid plain = vasicek1d_rate_grid(m, 5.0, 300, NAN);
  EXPECT_NEAR(std::remainder(m.r0 - plain.rmin, plain.dr), 0.0, 1e-9);
  EXPECT_NEAR(m.bond(1.0, 5.0, kink), 0.82, 1e-12);
  // 14 standard deviations of r(5) (0.0161 each; no drift from r0 = b) span
  // the grid.
  EXPECT_GT(g.M * g.dr, 14 * 0.016);
  EXPECT_LT(g.M * g.dr, 0.25);
}

// The bond converges to the closed form: within 1e-4 at the defaults, the
// error falling as the steps grow.
TEST_F(Vasicek1dFdTest, BondsConverge) {
  const double exact = run(Vasicek1D_STDi_CF_ZCBond, STDi_ZeroCouponBond).price;
  double previous = 1.0;
  for (long steps : {10L, 40L, 160L}) {
    const Run r = run(Vasicek1D_STDi_FD_ZCBond, STDi_ZeroCouponBond, {{"TimeStepNumber", steps}});
    ASSERT_EQ(r.status, 0);
    const double error = std::fabs(r.price - exact);
    if (steps == 40) {
      EXPECT_LT(error, 1e-4);
    }
    EXPECT_LT(error, previous) << steps;
    previous = error;
  }
  for (double theta : {0.5, 1.0}) {
    previous = 1.0;
    for (int n : {50, 300, 1200}) {
      const Run r = run(Vasicek1D_STDi_FD_GaussZCBond, STDi_ZeroCouponBond,
                        {{"SpaceStepNumber", n}, {"TimeStepNumber", n}, {"Theta", theta}});
      ASSERT_EQ(r.status, 0);
      const double error = std::fabs(r.price - exact);
      if (n == 300 && theta == 0.5) {
        EXPECT_LT(error, 1e-4);
      }
      EXPECT_LT(error, previous) << n << " " << theta;
      previous = error;
    }
  }
}

// American >= European on both schemes; an American option with its
// exercise flag cleared is the European one.
TEST_F(Vasicek1dFdTest, EarlyExercise) {
  for (PricingMethod *met : {&Vasicek1D_STDi_FD_ZBO, &Vasicek1D_STDi_FD_GaussZBO}) {
    for (auto [amer, euro] :
         {std::pair{&STDi_ZeroCouponPutBondAmer, &STDi_ZeroCouponPutBondEuro},
          std::pair{&STDi_ZeroCouponCallBondAmer, &STDi_ZeroCouponCallBondEuro}}) {
      const Run e = run(*met, *euro), a = run(*met, *amer);
      ASSERT_EQ(a.status, 0);
      EXPECT_GE(a.price, e.price - 1e-12) << met->Name << " " << amer->Name;
      amer->OptionParams[STDI_EXERCISE].Vvalue.V_INT = 0;
      EXPECT_DOUBLE_EQ(run(*met, *amer).price, e.price) << met->Name;
    }
  }
  // The put's early exercise is worth something at the defaults.
  EXPECT_GT(run(Vasicek1D_STDi_FD_ZBO, STDi_ZeroCouponPutBondAmer).price, 0.0);
}

// t 0, S 7, T 2, delta 0.5, 30 levels a period: the coupons of 2.5 .. 6.5
// fall on levels 150, 180, ..., 390 of the 420.
TEST_F(Vasicek1dFdTest, SwaptionCouponLevels) {
  std::vector<int> levels;
  ASSERT_EQ(vasicek1d_coupon_levels(0.0, 2.0, 7.0, 0.5, 7.0 / 420, 420, &levels), 0);
  std::vector<int> expected;
  for (int j = 150; j <= 390; j += 30) expected.push_back(j);
  EXPECT_EQ(levels, expected);
  // Both theta schemes converge on the swaption of those dates.
  for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption}) {
    opt(*o, "Option Maturity") = 2.0;
    opt(*o, "Contract Maturity") = 7.0;
    opt(*o, "Reset Period") = 0.5;
    const double exact = run(o == &STDi_PayerSwaption ? Vasicek1D_STDi_CF_PayerSwaption
                                                      : Vasicek1D_STDi_CF_ReceiverSwaption,
                             *o)
                             .price;
    EXPECT_NEAR(run(Vasicek1D_STDi_FD_SWAPTION, *o).price, exact, 0.01 * exact) << o->Name;
    for (double theta : {0.5, 1.0}) {
      const Run r = run(Vasicek1D_STDi_FD_GaussSWAPTION, *o, {{"Theta", theta}});
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.price, exact, 0.01 * exact) << o->Name << " theta " << theta;
    }
  }
}

// The levels step by whole reset periods: an expiry within the first period
// (once priced at about 0 against 0.0082 by the closed form at 0.25) or
// between two resets, or a swap of a broken number of periods, is refused;
// one period on prices as the closed form.
TEST_F(Vasicek1dFdTest, SwaptionExpiryOffTheResetDatesIsRefused) {
  Option &o = STDi_PayerSwaption;
  struct Case {
    double T, S;
    bool priced;
  };
  const Case cases[] = {{0.25, 7.0, false}, {0.75, 7.0, false}, {2.0, 5.2, false},
                        {0.5, 7.0, true}};
  for (const Case &c : cases) {
    opt(o, "Option Maturity") = c.T;
    opt(o, "Contract Maturity") = c.S;
    opt(o, "Reset Period") = 0.5;
    const double exact = run(Vasicek1D_STDi_CF_PayerSwaption, o).price;
    for (PricingMethod *met : {&Vasicek1D_STDi_FD_SWAPTION, &Vasicek1D_STDi_FD_GaussSWAPTION}) {
      const Run r = run(*met, o, {{"TimeStepNumber for Period", 120}});
      if (!c.priced) {
        EXPECT_EQ(r.status, COMPUTATION_FAILED) << met->Name << " " << c.T << " " << c.S;
        continue;
      }
      ASSERT_EQ(r.status, 0) << met->Name;
      EXPECT_NEAR(r.price, exact, 0.01 * exact) << met->Name;
    }
  }
  opt(o, "Option Maturity") = 2.0;
  opt(o, "Contract Maturity") = 7.0;
}

// A cap whose contract ends less than a period after the first reset has no
// caplet; rates off the grid and bad scheme sizes are refused.
TEST_F(Vasicek1dFdTest, EdgeCasesAndRefusals) {
  opt(STDi_Cap, "First Reset Date") =
      opt(STDi_Cap, "Contract Maturity") - 0.5 * opt(STDi_Cap, "Reset Period");
  for (PricingMethod *met : {&Vasicek1D_STDi_FD_CAPFLOOR, &Vasicek1D_STDi_FD_GaussCAPFLOOR}) {
    const Run r = run(*met, STDi_Cap);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.price, 0.0) << met->Name;
  }
  // The theta grids follow the law of r wherever it starts.
  Vasicek1D_model.ModelParams[VASICEK1D_CURRENT_RATE].Vvalue.V_DOUBLE = 2.5;
  const Run far = run(Vasicek1D_STDi_FD_GaussZCBond, STDi_ZeroCouponBond);
  ASSERT_EQ(far.status, 0);
  const double far_cf = run(Vasicek1D_STDi_CF_ZCBond, STDi_ZeroCouponBond).price;
  EXPECT_NEAR(far.price, far_cf, 0.01 * far_cf);
  const Run theta = run(Vasicek1D_STDi_FD_GaussZCBond, STDi_ZeroCouponBond, {{"Theta", 1.5}});
  EXPECT_NE(theta.status, 0);
  const Run few = run(Vasicek1D_STDi_FD_GaussZCBond, STDi_ZeroCouponBond, {{"SpaceStepNumber", 1}});
  EXPECT_NE(few.status, 0);
  EXPECT_NE(run(Vasicek1D_STDi_FD_ZCBond, STDi_ZeroCouponBond, {{"TimeStepNumber", 0}}).status, 0);
}

}  // namespace

// The size rules at inputs away from the defaults (volatility 0.02, other
// dates): each method refuses the count just below the lower end its refusal
// states, and prices within 5% of the closed form at that lower end.
TEST_F(Vasicek1dFdTest, SizeRulesHoldAwayFromTheDefaults) {
  Vasicek1D_model.ModelParams[VASICEK1D_VOLATILITY].Vvalue.V_DOUBLE = 0.02;
  const struct {
    PricingMethod *fd;
    Option *option;
    const char *param;
    double maturity, contract;  // the first reset date, for the caps
    PricingMethod *cf;
  } rows[] = {
      {&Vasicek1D_STDi_FD_GaussZBO, &STDi_ZeroCouponCallBondEuro, "SpaceStepNumber", 3, 6,
       &Vasicek1D_STDi_CF_ZCCallBondEuro},
      {&Vasicek1D_STDi_FD_GaussSWAPTION, &STDi_PayerSwaption, "SpaceStepNumber", 3, 6,
       &Vasicek1D_STDi_CF_PayerSwaption},
      {&Vasicek1D_STDi_FD_GaussCAPFLOOR, &STDi_Cap, "SpaceStepNumber", 1, 5,
       &Vasicek1D_STDi_CF_Cap},
      {&Vasicek1D_STDi_FD_GaussZBO, &STDi_ZeroCouponCallBondEuro, "TimeStepNumber", 2, 3,
       &Vasicek1D_STDi_CF_ZCCallBondEuro},
      {&Vasicek1D_STDi_FD_ZBO, &STDi_ZeroCouponCallBondEuro, "TimeStepNumber", 0.5, 4,
       &Vasicek1D_STDi_CF_ZCCallBondEuro},
      {&Vasicek1D_STDi_FD_SWAPTION, &STDi_PayerSwaption, "TimeStepNumber for Period", 3, 6,
       &Vasicek1D_STDi_CF_PayerSwaption},
      {&Vasicek1D_STDi_FD_CAPFLOOR, &STDi_Cap, "TimeStepNumber for Period", 1, 5,
       &Vasicek1D_STDi_CF_Cap},
  };
  for (const auto &row : rows) {
    const std::string what = std::string(row.fd->Name) + " " + row.param;
    opt(*row.option, row.option == &STDi_Cap ? "First Reset Date" : "Option Maturity") =
        row.maturity;
    opt(*row.option, "Contract Maturity") = row.contract;
    const Run cf = run(*row.cf, *row.option);
    ASSERT_EQ(cf.status, 0) << what;
    testing::internal::CaptureStdout();
    const Run coarse = run(*row.fd, *row.option, {{row.param, 2}});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(coarse.status, 0) << what;
    const size_t at = out.find("takes from ");
    ASSERT_NE(at, std::string::npos) << what << "\n" << out;
    const double lo = std::stod(out.substr(at + 11));
    testing::internal::CaptureStdout();
    const Run below = run(*row.fd, *row.option, {{row.param, lo - 1}});
    testing::internal::GetCapturedStdout();
    EXPECT_NE(below.status, 0) << what << " " << lo - 1;
    const Run at_lo = run(*row.fd, *row.option, {{row.param, lo}});
    ASSERT_EQ(at_lo.status, 0) << what << " " << lo;
    EXPECT_NEAR(at_lo.price, cf.price, 0.05 * cf.price) << what << " " << lo;
  }
}
