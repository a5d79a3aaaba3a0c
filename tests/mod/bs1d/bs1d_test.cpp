/*
 * Checks the one-dimensional Black-Scholes pricing methods for standard options: the model's
 * record, the date check, the closed forms, which options each method accepts, and the lattices
 * against those closed forms. The fixture writes spot, rates and strikes straight into global
 * model and option records, and its run helper initialises a method, sets the step count, computes
 * and hands back status, price and delta. Because that state is global, a value set in a test
 * stays in force for its later runs, so the order of assignments and runs matters. Expected prices
 * come from put-call parity, from differences of other prices or from a closed form run under the
 * same parameters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// The model and an option with their defaults restored for each test.
class Bs1dTest : public testing::Test {
 protected:
  // Tests assign through references into global records and do not undo it, so without this reset
  // a strike or spot from one test would carry over into the next one in the same process.
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {STD_family});
  }
  static VAR *model() { return BS1D_model.ModelParams; }
  // Hands back a reference into the model's parameter, so assigning to the result changes what the
  // next run reads.
  static double &model_value(const char *label) { return model_par<double>(BS1D_model, label); }
  // The strike of the option, or the upper strike of a spread.
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &upper_strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE2].Vvalue.V_DOUBLE;
  }
  // Runs a method on an option and returns (status, price, delta).
  struct Run {
    // Price and delta are meaningful when status is 0; after a refusal they can still hold the
    // -777 that run puts there.
    int status;
    double price, delta;
  };
  // With steps left at 0 the StepNumber lookup is skipped, which lets closed forms go through the
  // same helper as the trees.
  static Run run(PricingMethod &met, Option *opt, int steps = 0) {
    met.Init(&met, opt);
    if (steps > 0) par_value<int>(met, "StepNumber") = steps;
    // The marker must be written before Compute: a method that returns an error without touching
    // its results then shows -777, and a stale price from an earlier run cannot pass for a new
    // one.
    res_value<double>(met, "Price") = -777;
    res_value<double>(met, "Delta") = -777;
    const int status = met.Compute(opt->OptionParams, BS1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta")};
  }
};

TEST_F(Bs1dTest, ModelRecordDefaults) {
  EXPECT_STREQ(BS1D_model.ID, "BS1D");
  EXPECT_STREQ(BS1D_model.Name, "BlackScholes1dim");
  EXPECT_EQ(BS1D_model.nvar, 6);
  const char *labels[] = {
      "Current Date",        "Spot", "Trend", "Volatility", "Annual Dividend Rate",
      "Annual Interest Rate"};
  const int types[] = {5, 4, 2, 13, 2, 2};  // a volatility of 0 is refused
  const double defaults[] = {0, 100, 0, 0.2, 0, 10};
  // The leading :: is needed because the local array labels hides the function of the same name.
  // Comparing whole vectors checks the order of the parameters as well as their names.
  EXPECT_EQ(::labels(model_entries(BS1D_model)),
            std::vector<std::string>(std::begin(labels), std::end(labels)));
  for (int i = 0; i < 6; i++) {
    const VAR &p = model_of(BS1D_model, labels[i]);
    EXPECT_EQ(p.Vtype, types[i]) << labels[i];
    EXPECT_EQ(model_value(labels[i]), defaults[i]) << labels[i];
    EXPECT_EQ(p.Viterable, -1) << labels[i];
  }
  // The record holds annual rates in percent while the pricing inputs are continuous: 10 becomes
  // ln(1 + 10/100) = ln 1.1, about 0.0953. A dividend rate of 0 gives q = 0, and T is the time
  // left from current date 0.
  const Bs1dInputs in = bs1d_inputs(STD_CallEuro.OptionParams, model());
  EXPECT_DOUBLE_EQ(in.r, std::log(1.1));
  EXPECT_EQ(in.q, 0.0);
  EXPECT_EQ(in.T, 1.0);
}

TEST_F(Bs1dTest, MixingCheckRefusesCurrentDateAtOrAfterMaturity) {
  EXPECT_EQ(BS1D_STD_ChkMix(&STD_CallEuro, &BS1D_model), 0);
  // Past the maturity of 1, which has its own message, different from the one for equal dates.
  // Output capture has to start before the call that prints, and reading it ends the capture, so
  // each refusal starts a new one.
  model_value("Current Date") = 1.5;
  testing::internal::CaptureStdout();
  EXPECT_EQ(BS1D_STD_ChkMix(&STD_CallEuro, &BS1D_model), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Current date greater than maturity!\n");
  // Equal dates: the message says what is wrong.
  model_value("Current Date") = 1.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(BS1D_STD_ChkMix(&STD_CallEuro, &BS1D_model), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "The maturity must be after the current date!\n");
  // Just before maturity is accepted again: a remaining life of 0.01 is short but positive.
  model_value("Current Date") = 0.99;
  EXPECT_EQ(BS1D_STD_ChkMix(&STD_CallEuro, &BS1D_model), 0);
}

TEST_F(Bs1dTest, ClosedFormsAtTheDefaults) {
  const Run c = run(BS1D_STD_CF_Call, &STD_CallEuro);
  const Run p = run(BS1D_STD_CF_Put, &STD_PutEuro);
  EXPECT_EQ(c.status, 0);
  EXPECT_NEAR(c.price, 12.99274, 5e-6);
  EXPECT_NEAR(c.delta, 0.717879, 5e-7);
  EXPECT_NEAR(p.price, 3.90183, 5e-6);
  // Put-call parity without dividends: C - P = S - K e^{-rT} = 100 - 100/1.1 = 9.0909, which is
  // also 12.99274 - 3.90183. It holds to rounding, hence the far tighter tolerance than on the
  // quoted prices.
  EXPECT_NEAR(c.price - p.price, 100 - 100 / 1.1, 1e-12);
  // Differentiating parity in the spot gives e^{-qT}, which is 1 at a zero dividend rate.
  EXPECT_NEAR(c.delta - p.delta, 1.0, 1e-12);

  // Call spread = difference of two calls; equal strikes give 0.
  strike(&STD_CallSpreadEuro) = 90;
  upper_strike(&STD_CallSpreadEuro) = 110;
  const Run cs = run(BS1D_STD_CF_CallSpread, &STD_CallSpreadEuro);
  strike(&STD_CallEuro) = 90;
  const Run c90 = run(BS1D_STD_CF_Call, &STD_CallEuro);
  strike(&STD_CallEuro) = 110;
  const Run c110 = run(BS1D_STD_CF_Call, &STD_CallEuro);
  EXPECT_NEAR(cs.price, c90.price - c110.price, 1e-12);
  EXPECT_NEAR(cs.delta, c90.delta - c110.delta, 1e-12);
  upper_strike(&STD_CallSpreadEuro) = 90;
  const Run cs0 = run(BS1D_STD_CF_CallSpread, &STD_CallSpreadEuro);
  EXPECT_EQ(cs0.price, 0.0);
  EXPECT_EQ(cs0.delta, 0.0);

  // Digital: A e^{-rT} N(d2), and the derivative of the price in S.
  const Run d = run(BS1D_STD_CF_Digit, &STD_DigitEuro);
  const double v = 0.2, r = std::log(1.1);
  // Spot equals strike and T is 1, so the ln(S/K) term vanishes: d2 = 0.0953/0.2 - 0.1, about
  // 0.377. Then N(d2) is about 0.647 and the price for a rebate of 1 about 0.588.
  const double d2 = (r + 0.0) / v - v / 2;
  EXPECT_NEAR(d.price, std::exp(-r) * 0.5 * std::erfc(-d2 / std::sqrt(2.0)), 1e-14);
  model_value("Spot") = 100 + 1e-4;
  const double up = run(BS1D_STD_CF_Digit, &STD_DigitEuro).price;
  model_value("Spot") = 100 - 1e-4;
  const double down = run(BS1D_STD_CF_Digit, &STD_DigitEuro).price;
  // A centred difference over spots 1e-4 either side, hence the divisor 2e-4. Its error shrinks
  // with the square of the bump, so 1e-7 is wide enough.
  EXPECT_NEAR(d.delta, (up - down) / 2e-4, 1e-7);
}

// Which options each method of the pricing accepts, in menu order: a list of
// option names, "flag0" (the five European options), "flag1" (the four
// American ones) or "all". The registered methods are exactly these, in this
// order, and each accepts exactly these options. (That every accepted pair
// prices is the catalogue walk's part, tests/catalogue_walk.)
const std::vector<std::pair<std::string, std::string>> kAccepts = {
    {"CF_Call", "CallEuro"},
    {"CF_Put", "PutEuro"},
    {"CF_CallSpread", "CallSpreadEuro"},
    {"CF_Digit", "DigitEuro"},
    {"AP_Ju_PutAmer", "PutAmer"},
    {"AP_BjerksundStensland", "CallAmer PutAmer"},
    {"AP_BunchJohnsonn", "CallAmer PutAmer"},
    {"AP_HoStapletonSubrahmanyam", "CallAmer PutAmer"},
    {"AP_McMillan", "CallAmer PutAmer"},
    {"AP_Whaley", "CallAmer PutAmer"},
    {"AP_Cosine_Euro", "CallEuro PutEuro"},
    {"AP_Carr_PutAmer", "PutAmer"},
    {"AP_Luba", "CallAmer PutAmer"},
    {"AP_Lba", "CallAmer PutAmer"},
    {"AP_Cosine_Amer", "PutAmer"},
    {"FD_BrennanSchwartz", "CallAmer PutAmer"},
    {"FD_Explicit", "all"},
    {"FD_Gauss", "all"},
    {"FD_Psor", "flag1"},
    {"FD_Cryer", "flag1"},
    {"FD_Sor", "flag0"},
    {"FD_Galerkin_DiscFem", "all"},
    {"FD_Howard", "flag1"},
    {"FD_Multigrid_Euro", "flag0"},
    {"FD_FMGH", "flag1"},
    {"FD_FixedPoint", "CallAmer PutAmer"},
    {"FD_Trasparent", "CallEuro PutEuro CallAmer PutAmer"},
    {"MC_Standard", "flag0"},
    {"MC_Antithetic", "flag0"},
    {"TR_ThirdMoment", "all"},
    {"TR_LnThirdMoment", "all"},
    {"TR_CoxRossRubinstein", "all"},
    {"TR_Euler", "all"},
    {"TR_KamradRitchken", "all"},
    {"TR_ExtendedCRR", "all"},
    {"TR_HullWhite", "all"},
    {"TR_BBSR", "PutAmer CallAmer"},
    {"TR_FiglewskiGao", "all"},
    {"TR_MMSR", "PutAmer CallAmer PutEuro CallEuro"},
    {"TR_ChangPalmer", "PutAmer CallAmer PutEuro CallEuro DigitEuro DigitAmer"},
    {"TR_Patry", "flag0"},
    {"TR_Patry1", "flag0"},
    {"MC_LongstaffSchwartz", "flag1"},
    {"MC_RandomQuantization", "flag1"},
    {"MC_BarraquandMartineau", "flag1"},
    {"MC_BroadieGlassermann", "flag1"},
    {"MC_TsitsiklisVanRoy", "flag1"},
    {"MC_Rogers", "PutAmer"},
    {"MC_LionsRegnier", "PutAmer"},
    {"MC_BartyRoyStrugarek", "flag1"},
    {"MC_MLSM_WangCaflisch", "flag1"},
};

// The keywords are tested first; anything else is split at blanks and compared as whole names, so
// "CallEuro" does not also match "CallSpreadEuro". A rule naming no match yields false.
bool expected_to_accept(const std::string &rule, Option *o) {
  const int flag = o->OptionParams[STD_EXERCISE].Vvalue.V_INT;
  if (rule == "all") return true;
  if (rule == "flag0") return flag == 0;
  if (rule == "flag1") return flag == 1;
  std::istringstream names(rule);
  for (std::string name; names >> name;)
    if (name == o->Name) return true;
  return false;
}

TEST_F(Bs1dTest, MethodsOfferedPerOption) {
  std::vector<std::string> registered, listed;
  for (PricingMethod **m = BS1D_STD_methods; *m != nullptr; m++) registered.push_back((*m)->Name);
  for (const auto &row : kAccepts) listed.push_back(row.first);
  // Order counts here, so a method added to, removed from or moved within the registered list
  // needs the same change in kAccepts.
  EXPECT_EQ(registered, listed);
  int count = 0;
  for (PricingMethod **m = BS1D_STD_methods; *m != nullptr; m++, count++) {
    const auto rule = std::find_if(kAccepts.begin(), kAccepts.end(),
                                   [&](const auto &row) { return row.first == (*m)->Name; });
    // Must be an ASSERT: the loop below dereferences rule, which would be the end iterator for a
    // method missing from the table.
    ASSERT_NE(rule, kAccepts.end()) << (*m)->Name;
    // Runs over the whole family, so a method that accepts an option outside its rule fails just
    // like one that refuses an option inside it.
    for (Option **o = STD_family; *o != nullptr; o++)
      EXPECT_EQ((*m)->ChkOpt(*o, &BS1D_model) == 0, expected_to_accept(rule->second, *o))
          << (*m)->Name << " on " << (*o)->Name;
  }
  EXPECT_GE(count, 11);
}

TEST_F(Bs1dTest, TreesConvergeToTheClosedForms) {
  model_value("Annual Dividend Rate") = 3;  // a dividend so that every drift term matters
  const Run cf = run(BS1D_STD_CF_Call, &STD_CallEuro);
  const Run pf = run(BS1D_STD_CF_Put, &STD_PutEuro);
  PricingMethod *methods[] = {&BS1D_STD_TR_ThirdMoment,       &BS1D_STD_TR_LnThirdMoment,
                              &BS1D_STD_TR_CoxRossRubinstein, &BS1D_STD_TR_Euler,
                              &BS1D_STD_TR_KamradRitchken,    &BS1D_STD_TR_ExtendedCRR,
                              &BS1D_STD_TR_HullWhite};
  for (PricingMethod *m : methods) {
    double previous = 0;
    for (int N : {100, 200, 400, 800}) {
      const Run c = run(*m, &STD_CallEuro, N);
      const Run p = run(*m, &STD_PutEuro, N);
      ASSERT_EQ(c.status, 0) << m->Name;
      // Call and put errors are added as absolute values so that they cannot cancel.
      const double err = std::fabs(c.price - cf.price) + std::fabs(p.price - pf.price);
      // The bound shrinks like 1/N: 0.4 at 100 steps, 0.05 at 800.
      EXPECT_LT(err, 40.0 / N) << m->Name << " N=" << N;
      EXPECT_NEAR(c.delta, cf.delta, 0.02) << m->Name;
      EXPECT_NEAR(p.delta, pf.delta, 0.02) << m->Name;
      previous = err;
    }
    // Here previous holds the error at 800 steps, and 0.02 is stricter than the 0.05 the loop
    // allowed.
    EXPECT_LT(previous, 0.02) << m->Name;
  }
}

TEST_F(Bs1dTest, AmericanOptionsOnTrees) {
  PricingMethod *methods[] = {&BS1D_STD_TR_ThirdMoment,       &BS1D_STD_TR_LnThirdMoment,
                              &BS1D_STD_TR_CoxRossRubinstein, &BS1D_STD_TR_Euler,
                              &BS1D_STD_TR_KamradRitchken,    &BS1D_STD_TR_ExtendedCRR,
                              &BS1D_STD_TR_HullWhite};
  // No dividend: the American call equals the European call on the same tree.
  for (PricingMethod *m : methods) {
    const Run ce = run(*m, &STD_CallEuro, 300);
    const Run ca = run(*m, &STD_CallAmer, 300);
    // Both prices come from the same method at the same step count and share its discretisation
    // error, so they can be compared to 1e-10 even though either may be further from the closed
    // form.
    EXPECT_NEAR(ca.price, ce.price, 1e-10) << m->Name;
  }
  // The American put is worth more than the European put and agrees across
  // lattices (reference: the mean of the fine trees).
  std::vector<double> prices;
  for (PricingMethod *m : methods) {
    const Run pe = run(*m, &STD_PutEuro, 1000);
    const Run pa = run(*m, &STD_PutAmer, 1000);
    EXPECT_GT(pa.price, pe.price + 0.1) << m->Name;
    prices.push_back(pa.price);
  }
  // The reference is the entry at index 2, the Cox-Ross-Rubinstein tree, so reordering methods
  // changes what the others are measured against.
  for (double p : prices) EXPECT_NEAR(p, prices[2], 5e-3);
  // Deep in the money the American put is worth its exercise value.
  model_value("Spot") = 40;
  // At spot 40 and strike 100 immediate exercise pays 60 and moves one for one against the spot,
  // hence the delta of -1. No lattice error enters, so the tolerance is at rounding level.
  const Run deep = run(BS1D_STD_TR_CoxRossRubinstein, &STD_PutAmer, 200);
  EXPECT_NEAR(deep.price, 60.0, 1e-12);
  EXPECT_NEAR(deep.delta, -1.0, 1e-12);
}

TEST_F(Bs1dTest, CrrRefusesAProbabilityOutsideTheUnitInterval) {
  model_value("Annual Interest Rate") = 1000;  // r = ln 11: the drift beats sigma sqrt(h)
  model_value("Volatility") = 0.01;
  for (PricingMethod *m : {&BS1D_STD_TR_CoxRossRubinstein, &BS1D_STD_TR_ExtendedCRR}) {
    // With 20 steps h = 0.05, the drift per step is 2.398 * 0.05 = 0.12 while sigma sqrt(h) is
    // only 0.0022. The up probability (e^{rh} - d)/(u - d) comes to about 29. Twenty is also the
    // smallest step count accepted, so the refusal is not about the steps.
    const Run r = run(*m, &STD_PutEuro, 20);
    EXPECT_EQ(r.status, 10) << m->Name;
    // The marker from run is still there: a refusal leaves the results unwritten.
    EXPECT_EQ(r.price, -777.0) << m->Name;
    EXPECT_EQ(r.delta, -777.0) << m->Name;
  }
}

TEST_F(Bs1dTest, TreeDefaultsAndDigitalPayoff) {
  BS1D_STD_TR_KamradRitchken.init = 0;
  BS1D_STD_TR_KamradRitchken.Init(&BS1D_STD_TR_KamradRitchken, &STD_CallEuro);
  EXPECT_EQ(par_value<int>(BS1D_STD_TR_KamradRitchken, "StepNumber"), 100);
  EXPECT_EQ(par_value<double>(BS1D_STD_TR_KamradRitchken, "Lambda"), 1.22474);
  EXPECT_STREQ(BS1D_STD_TR_KamradRitchken.HelpDocName, "TR_KamradRitchken_bs");
  const Run cf = run(BS1D_STD_CF_Digit, &STD_DigitEuro);
  const Run tr = run(BS1D_STD_TR_LnThirdMoment, &STD_DigitEuro, 2000);
  EXPECT_NEAR(tr.price, cf.price, 5e-3);
  // Step numbers below 20 are refused with the range (2 steps priced the
  // call 7% low); every vanilla tree at 20 steps is within 5% of the closed
  // form, at the defaults and at volatility 0.1 over a quarter.
  testing::internal::CaptureStdout();
  const Run two = run(BS1D_STD_TR_CoxRossRubinstein, &STD_CallEuro, 2);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("it takes from 20"), std::string::npos);
  EXPECT_EQ(two.status, COMPUTATION_FAILED);
  // The false pass has to come first, since the changes made for low volatility are not undone
  // before the test ends.
  for (bool low_vol : {false, true}) {
    if (low_vol) {
      model_value("Volatility") = 0.1;
      STD_PutEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = 0.25;
    }
    // Computed inside the loop, after the parameters change, so each pass is measured against its
    // own closed form.
    const double exact = run(BS1D_STD_CF_Put, &STD_PutEuro).price;
    for (PricingMethod *m :
         {&BS1D_STD_TR_CoxRossRubinstein, &BS1D_STD_TR_Euler, &BS1D_STD_TR_ExtendedCRR,
          &BS1D_STD_TR_HullWhite, &BS1D_STD_TR_LnThirdMoment, &BS1D_STD_TR_ThirdMoment,
          &BS1D_STD_TR_MMSR, &BS1D_STD_TR_ChangPalmer, &BS1D_STD_TR_KamradRitchken}) {
      // 19 and 20 sit on either side of the lower limit, so a shift of the limit by one step in
      // either direction fails here.
      EXPECT_EQ(run(*m, &STD_PutEuro, 19).status, COMPUTATION_FAILED) << m->Name;
      const Run least = run(*m, &STD_PutEuro, 20);
      ASSERT_EQ(least.status, 0) << m->Name;
      EXPECT_NEAR(least.price, exact, 0.05 * exact) << m->Name << " low vol " << low_vol;
    }
  }
}

}  // namespace
