// Flat LIBOR market model, the Bermudan bank-account regression and the two
// primal-dual methods: prices against the Longstaff-Schwartz regression and
// the European value, out-of-the-money swaptions worth exactly 0, the dates
// each method refuses (with their messages) and the early exercise dates the
// bank-account regression fills itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/error_msg.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"
#include "mod/LMM1D/lmm1d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Lmm1dDualTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(LMM1D_model, {STDi_family});
    reset_methods(LMM1D_STDi_methods, nullptr);
    // Reduced sizes: each run well under a second in the test build.
    set_par(ped, "N Simulation", 8000);
    set_par(ped, "Time Steps", 2);
    set_par(ab, "N iterations Primal", 4000);
    set_par(ab, "N iterations Dual", 50);
    set_par(ab, "N iterations Dual internal", 50);
    set_par(sch, "N iterations Primal", 4000);
    set_par(sch, "N iterations Dual", 500);
    set_par(sch, "Nbr discretisation step per periode", 2);
    set_par(ls, "N Simulation", 8000);
  }
  static double &opt(Option &o, const char *label) { return par_value<double>(o, label); }
  struct Run {
    int status;
    double price;
    std::string out;
  };
  static Run run(PricingMethod &met, Option &o) {
    res_value<double>(met, "Price") = -777;
    testing::internal::CaptureStdout();
    const int status = met.Compute(o.OptionParams, LMM1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), testing::internal::GetCapturedStdout()};
  }
  PricingMethod &ped = LMM1D_STDi_MC_PED;
  PricingMethod &ab = LMM1D_STDi_MC_AndersenBroadie_BermudanSwaption;
  PricingMethod &sch = LMM1D_STDi_MC_Schoenmakers_BermudanSwaption;
  PricingMethod &ls = LMM1D_STDi_MC_LongstaffSchwartz_BermudanSwaption;
};

TEST_F(Lmm1dDualTest, AcceptedOptionsAndDefaults) {
  EXPECT_EQ(ped.ChkOpt(&STDi_PayerBermudanSwaption, &LMM1D_model), 0);
  EXPECT_NE(ped.ChkOpt(&STDi_ReceiverBermudanSwaption, &LMM1D_model), 0);
  for (PricingMethod *m : {&ab, &sch}) {
    EXPECT_EQ(m->ChkOpt(&STDi_PayerBermudanSwaption, &LMM1D_model), 0);
    EXPECT_EQ(m->ChkOpt(&STDi_ReceiverBermudanSwaption, &LMM1D_model), 0);
    EXPECT_NE(m->ChkOpt(&STDi_PayerSwaption, &LMM1D_model), 0);
  }
  ab.init = 0;
  ab.Init(&ab, nullptr);
  EXPECT_EQ(par_value<long>(ab, "N iterations Dual internal"), 500);
  sch.init = 0;
  sch.Init(&sch, nullptr);
  EXPECT_EQ(par_value<int>(sch, "Nbr discretisation step per periode"), 10);
  EXPECT_EQ(par_of(ped, "Time Steps").Vtype, QUORVEL_INTEGERTYPE);
  // 100000 paths of two log-Euler steps a period: 10000 paths of ten left
  // a standard error near 2.7%, the steps moving the price less than 0.5%.
  ped.init = 0;
  ped.Init(&ped, nullptr);
  EXPECT_EQ(par_value<int>(ped, "Time Steps"), 2);
  EXPECT_EQ(par_value<long>(ped, "N Simulation"), 100000);
}

// At the option defaults (ten exercise dates from T_4) the three methods
// price the Bermudan swaption the regression method prices, and above the
// European value.
TEST_F(Lmm1dDualTest, BermudanPricesAgreeWithRegressionAndExceedEuropean) {
  for (Option *o : {&STDi_PayerBermudanSwaption, &STDi_ReceiverBermudanSwaption}) {
    const bool payer = o == &STDi_PayerBermudanSwaption;
    // The European values of the option dates by the approximation.
    Option &euro = payer ? STDi_PayerSwaption : STDi_ReceiverSwaption;
    const double e = run(LMM1D_STDi_AP_Swaption_LMM, euro).price;
    const Run ref = run(ls, *o);
    ASSERT_EQ(ref.status, 0);
    for (PricingMethod *m : {&ped, &ab, &sch}) {
      if (m == &ped && !payer) continue;
      // Each measure on one side.
      for (int spot : {payer ? 0 : 1}) {
        if (m != &ped) set_par(*m, "Martingale Measure", spot);
        const Run r = run(*m, *o);
        ASSERT_EQ(r.status, 0) << m->Name << r.out;
        // Sampling error of about 1.5 % on each side at these sizes; the
        // bank-account regression is a lower bound some 2 % under.
        EXPECT_NEAR(r.price, ref.price, (m == &ped ? 0.08 : 0.05) * ref.price)
            << m->Name << " " << o->Name << " " << spot;
        EXPECT_GT(r.price, e) << m->Name << " " << o->Name;
      }
    }
  }
}

// A payer swaption whose strike no rate reaches: every payoff is 0, the
// regressions give 0, no path exercises and the duality gap is 0.
TEST_F(Lmm1dDualTest, OutOfTheMoneyIsWorthExactlyZero) {
  set_par(ped, "N Simulation", 1000);
  set_par(ab, "N iterations Primal", 1000);
  set_par(sch, "N iterations Primal", 1000);
  opt(STDi_PayerBermudanSwaption, "Strike") = 5.0;
  // Inner simulations of a billion paths would be refused over the memory
  // budget: the policy never exercises, so none runs.
  set_par(ab, "N iterations Dual internal", 1000000000);
  for (PricingMethod *m : {&ped, &ab, &sch}) {
    const Run r = run(*m, STDi_PayerBermudanSwaption);
    ASSERT_EQ(r.status, 0) << m->Name << r.out;
    EXPECT_EQ(r.price, 0.0) << m->Name;
  }
}

// Two exercise dates: the dual passes make one step (the last one).
TEST_F(Lmm1dDualTest, TwoExerciseDates) {
  Option &o = STDi_PayerBermudanSwaption;
  opt(o, "Option Maturity") = 6;
  const Run ref = run(ls, o);
  for (PricingMethod *m : {&ped, &ab, &sch}) {
    const Run r = run(*m, o);
    ASSERT_EQ(r.status, 0) << m->Name << r.out;
    EXPECT_NEAR(r.price, ref.price, 0.08 * ref.price) << m->Name;
  }
}

// The dates the bank-account regression cannot use are refused with the
// message of the first failing check, in the checks' order; what the
// primal-dual methods cannot use is refused too.
TEST_F(Lmm1dDualTest, RefusedDatesAndSizes) {
  Option &o = STDi_PayerBermudanSwaption;
  struct Case {
    double To, Tc, delta;
    const char *message;
  };
  for (const Case &c : {
           Case{7, 7, 0.5, " swaption maturity must be lower than swap maturity !"},
           Case{0.3, 1, 0.1, " swaption maturity must be a multiple of period"},
           Case{0.2, 0.7, 0.1, " swap maturity must be a multiple of period"},
           Case{6.5, 7, 0.5, "payoff_as_Regressor value is not valid"},
       }) {
    opt(o, "Option Maturity") = c.To;
    opt(o, "Contract Maturity") = c.Tc;
    opt(o, "Reset Period") = c.delta;
    const Run r = run(ped, o);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << c.message;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  opt(o, "Reset Period") = 0.5;
  opt(o, "Contract Maturity") = 7;
  // One exercise date, or a first one on the current date.
  for (double To : {6.5, 0.0}) {
    opt(o, "Option Maturity") = To;
    for (PricingMethod *m : {&ab, &sch}) EXPECT_EQ(run(*m, o).status, COMPUTATION_FAILED) << To;
  }
  opt(o, "Option Maturity") = 2;
  set_par(ab, "N iterations Dual", 0);
  set_par(sch, "N iterations Dual", 0);
  set_par(ab, "N iterations Dual internal", 100);
  for (PricingMethod *m : {&ab, &sch}) EXPECT_EQ(run(*m, o).status, COMPUTATION_FAILED);
  set_par(ab, "N iterations Dual", 100);
  set_par(ab, "N iterations Dual internal", 0);
  EXPECT_EQ(run(ab, o).status, COMPUTATION_FAILED);
  // Working storage over the memory budget is refused before it is taken.
  set_par(ab, "N iterations Dual internal", 100);
  set_par(sch, "N iterations Dual", 100);
  setenv("QUORVEL_MEMORY_BUDGET", "64M", 1);
  for (PricingMethod *m : {&ped, &ab, &sch}) {
    set_par(*m, m == &ped ? "N Simulation" : "N iterations Primal", 4000000);
    EXPECT_EQ(run(*m, o).status, MEMORY_ALLOCATION_FAILURE) << m->Name;
  }
  unsetenv("QUORVEL_MEMORY_BUDGET");
}

// First exercise dates on or one period after the current date: the bank
// account there is 1 and 1 + delta L_0, the swap value at T_0 that of the
// initial state; the price agrees with the regression method's.
TEST_F(Lmm1dDualTest, EarlyFirstExerciseDates) {
  Option &o = STDi_PayerBermudanSwaption;
  opt(o, "Contract Maturity") = 3;
  opt(o, "Strike") = 0.045;
  for (double To : {0.0, 0.5}) {
    opt(o, "Option Maturity") = To;
    const Run r = run(ped, o), ref = run(ls, o);
    ASSERT_EQ(r.status, 0) << To << r.out;
    ASSERT_EQ(ref.status, 0);
    EXPECT_NEAR(r.price, ref.price, 0.06 * ref.price) << To;
  }
}

}  // namespace
