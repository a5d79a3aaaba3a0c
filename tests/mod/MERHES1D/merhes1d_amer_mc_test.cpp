// Bates American Monte Carlo by regression: the Longstaff-Schwartz lower
// bound and the primal-dual midpoint for American calls and puts against the
// closed-form European price and the hybrid-tree American price, the
// structure of the dual phase (bounds, inner simulations only after a date
// where exercise was preferred), the reduction to the Heston methods without
// jumps, and the Asian twins (untreated start, the strike restored on every
// return, the raised number of dates).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mod/HES1D/HES1D_PAD/hes1d_pad_amermc.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_amermc.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_hybrid.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_mc.h"
#include "tests/mod/MERHES1D/merhes1d_harness.h"

namespace {

class Merhes1dAmerMc : public Merhes1dHarness {
 public:
  // The Longstaff-Schwartz records' paths and dates, and the primal-dual
  // records' primal, dual and inner paths and dates.
  static void set_ls(PricingMethod &met, long paths, int dates) {
    par_value<long>(met, "N Simulations") = paths;
    par_value<int>(met, "N Exercise Dates") = dates;
  }
  static void set_ab(PricingMethod &met, long primal, long dual, long inner, int dates) {
    par_value<long>(met, "N Sim.Primal") = primal;
    par_value<long>(met, "N Sim.Dual") = dual;
    par_value<long>(met, "N Sim.Dual Internal") = inner;
    par_value<int>(met, "N Exercise Dates") = dates;
  }
  static void set_amer(double K, double T) {
    for (Option *o : {&STD_PutAmer, &STD_CallAmer, &STD_PutEuro, &STD_CallEuro}) {
      strike(o) = K;
      maturity(o) = T;
    }
  }
  static double closed_form_put() {
    const Run r = run(MERHES1D_STD_CF_PutMertonHeston, &STD_PutEuro);
    EXPECT_EQ(r.status, 0);
    return r.price();
  }
  // The hybrid tree's American put (finite differences in the log-spot).
  static double tree_put() {
    PricingMethod &fd = MERHES1D_STD_FD_HybridTree_Bates;
    par_value<double>(fd, "Space Discretization Step") = 0.01;
    par_value<int>(fd, "TimeStepNumber") = 50;
    const Run r = run(fd, &STD_PutAmer);
    EXPECT_EQ(r.status, 0);
    return r.price();
  }
  // The kit's problem for the American put as the vanilla methods form it.
  static void put_problem(long primal, int dates, AlfonsiAmProblem *p) {
    const Merhes1dModelInputs m = merhes1d_model_inputs(MERHES1D_model.ModelParams);
    Hes1dAmSettings s;
    s.paths = primal;
    s.dates = dates;
    s.steps = 1;
    s.generator = 0;
    s.order = 2;
    s.basis = 0;
    s.dims = 10;
    ASSERT_EQ(merhes1d_am_problem(m, maturity(&STD_PutAmer) - m.t0, s, true, p), 0);
    hes1d_am_vanilla(STD_PutAmer.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1, p);
  }
};

// Rates continuous: r = 0.0953 is an annual 10 %.
constexpr Merhes1dHarness::Params kDefaults = Merhes1dHarness::kDefaults;
constexpr Merhes1dHarness::Params kVolatile{100, 0.05, 0.02, 0.04, 1.5, 0.04,
                                            0.3, -0.5, 0.5,  -0.1, 0.04};

// With two dates there is no regression: the price is the larger of the
// immediate exercise and the discounted mean terminal payoff, whose error
// band holds the closed form; deep in the money the immediate exercise wins
// and the floored second moment gives a zero error.
TEST_F(Merhes1dAmerMc, TwoDatesGiveTheEuropeanValueOrTheExercise) {
  set_model(kDefaults);
  PricingMethod &ls = MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates;
  set_ls(ls, 40000, 2);
  struct Case {
    double K;
    bool exercise;
  };
  for (const Case c : {Case{100, false}, Case{90, false}, Case{200, true}}) {
    set_amer(c.K, 1.0);
    const Run r = run(ls, &STD_PutAmer);
    ASSERT_EQ(r.status, 0) << c.K;
    if (c.exercise) {
      EXPECT_DOUBLE_EQ(r.price(), c.K - 100) << c.K;
      EXPECT_EQ(r.err(), 0.0);
      continue;
    }
    const double cf = closed_form_put();
    EXPECT_GT(r.err(), 0.0);
    EXPECT_NEAR(r.price(), cf, 3.5 * r.err()) << c.K;
    const double z = 1.959963984540054;
    EXPECT_NEAR(r.value("Inf Price"), r.price() - z * r.err(), 1e-12);
    EXPECT_NEAR(r.value("Sup Price"), r.price() + z * r.err(), 1e-12);
  }
}

// The American put: the Longstaff-Schwartz lower bound lies above the
// European closed form (less three errors) and below the hybrid tree's
// American price (plus three errors); the primal-dual midpoint lies close to
// the tree's price.
TEST_F(Merhes1dAmerMc, AmericanPutLiesBetweenTheEuropeanAndTheTree) {
  struct Case {
    Merhes1dHarness::Params p;
    double K, T;
  };
  for (const Case &c : {Case{kDefaults, 100, 1.0}, Case{kVolatile, 100, 0.5}}) {
    set_model(c.p);
    set_amer(c.K, c.T);
    const double euro = closed_form_put(), tree = tree_put();
    PricingMethod &ls = MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates;
    set_ls(ls, 20000, 10);
    const Run r = run(ls, &STD_PutAmer);
    ASSERT_EQ(r.status, 0);
    const double err = r.err();
    EXPECT_GT(r.price(), euro - 3 * err) << c.K;
    EXPECT_LT(r.price(), tree + 3 * err) << c.K;
    // The regression policy on ten dates loses little of the American right.
    EXPECT_GT(r.price(), tree - 0.04 * tree - 3 * err) << c.K;

    PricingMethod &ab = MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates;
    set_ab(ab, 5000, 100, 50, 10);
    const Run a = run(ab, &STD_PutAmer);
    ASSERT_EQ(a.status, 0);
    EXPECT_NEAR(a.price(), tree, 0.04 * tree) << c.K;
  }
}

// The call spread: without dividends it is exercised when the spot first
// reaches Strike 2, and its American value at the model's defaults is that
// of the up-and-out call with the cap as rebate, 6.4585 +- 0.004 (a
// continuously monitored simulation). The regressors come from the
// spread's own European value (those of the put of Strike 1 were flat where
// the spread is capped, and the fitted rule exercised below the cap: the
// price fell as dates were added, 11 % below the American value on 30
// dates). More dates bring the price up toward the American value, the
// spread's cap being crossed between dates (a loss of about 1.2/sqrt(dates)),
// and never below the European spread.
TEST_F(Merhes1dAmerMc, CallSpreadRisesWithTheDatesTowardTheAmericanValue) {
  set_model(kDefaults);
  set_option(100, 1.0);
  const double call100 = closed_form(&STD_CallEuro);
  set_option(110, 1.0);
  const double euro = call100 - closed_form(&STD_CallEuro);
  const double american = 6.4585;
  Option *opt = &STD_CallSpreadAmer;
  VAR *pay = opt->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par;
  pay[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100;
  pay[STD_PAYOFF_STRIKE2].Vvalue.V_DOUBLE = 110;
  maturity(opt) = 1.0;
  PricingMethod &ls = MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates;
  double previous = 0, previous_error = 0;
  for (const int dates : {5, 20}) {
    set_ls(ls, 10000, dates);
    const Run r = run(ls, opt);
    ASSERT_EQ(r.status, 0) << dates;
    const double err = r.err();
    EXPECT_GT(r.price(), euro + 3 * err) << dates;
    EXPECT_LT(r.price(), american + 3 * err) << dates;
    EXPECT_GT(r.price(), american - 1.5 / std::sqrt(dates - 1.0) - 3 * err) << dates;
    if (dates > 5) {
      EXPECT_GT(r.price(), previous + 2 * std::hypot(err, previous_error)) << dates;
    }
    previous = r.price();
    previous_error = err;
  }
}

// On the Longstaff-Schwartz method's default dates (its paths reduced) the
// call spread, whose cap the paths cross between dates, lies within 2% of
// the American value, the band widened by the reduced sample's error.
TEST_F(Merhes1dAmerMc, CallSpreadWithinTwoPercentOnTheDefaultDates) {
  set_model(kDefaults);
  const double american = 6.4585;
  Option *opt = &STD_CallSpreadAmer;
  VAR *pay = opt->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par;
  pay[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100;
  pay[STD_PAYOFF_STRIKE2].Vvalue.V_DOUBLE = 110;
  maturity(opt) = 1.0;
  PricingMethod &ls = MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates;
  par_value<long>(ls, "N Simulations") = 10000;
  const Run r = run(ls, opt);
  ASSERT_EQ(r.status, 0);
  EXPECT_GT(r.price(), 0.98 * american - 2 * r.err());
  EXPECT_LT(r.price(), american + 3 * r.err());
}

// At the primal-dual method's default exercise dates (its path counts
// reduced) the Bermudan right is close to the American one: on 10 dates the
// jumps' early-exercise premium left the put 3% below the tree.
TEST_F(Merhes1dAmerMc, DefaultDatesApproachTheAmericanPut) {
  set_model(kDefaults);
  const double tree = tree_put();
  PricingMethod &ab = MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates;
  set_pars(ab, {{"N Sim.Primal", 20000}, {"N Sim.Dual", 100}, {"N Sim.Dual Internal", 100}});
  const Run a = run(ab, &STD_PutAmer);
  ASSERT_EQ(a.status, 0);
  EXPECT_NEAR(a.price(), tree, 0.02 * tree);
}

// Without dividends early exercise of a call is never optimal: the
// American call is worth the European closed form. The lower bound lies
// within three errors below it (a wrongly exercising policy only loses),
// and the primal-dual midpoint lies close to it.
TEST_F(Merhes1dAmerMc, AmericanCallWithoutDividendsIsTheEuropeanCall) {
  for (const Merhes1dHarness::Params &p :
       {kDefaults,
        Merhes1dHarness::Params{100, 0.03, 0.0, 0.04, 1.5, 0.04, 0.3, -0.5, 0.5, -0.1, 0.04}}) {
    set_model(p);
    set_amer(100, 1.0);
    const Run cf = run(MERHES1D_STD_CF_CallMertonHeston, &STD_CallEuro);
    ASSERT_EQ(cf.status, 0);
    PricingMethod &ls = MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates;
    set_ls(ls, 20000, 10);
    const Run r = run(ls, &STD_CallAmer);
    ASSERT_EQ(r.status, 0);
    EXPECT_LT(r.price(), cf.price() + 3 * r.err());
    EXPECT_GT(r.price(), cf.price() - 0.01 * cf.price() - 3 * r.err());
    PricingMethod &ab = MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates;
    set_ab(ab, 5000, 100, 50, 10);
    const Run a = run(ab, &STD_CallAmer);
    ASSERT_EQ(a.status, 0);
    EXPECT_NEAR(a.price(), cf.price(), 0.03 * cf.price());
  }
}

// The dual phase: the midpoint lies between the lower bound and the upper
// bound L + mean(g); inner simulations run only after a date where exercise
// was preferred: never for a put far out of the money (whose gap is then
// 0), never with two dates when the estimated continuation beats the
// immediate exercise, once per outer path with two dates deep in the money.
TEST_F(Merhes1dAmerMc, InnerSimulationsRunOnlyAfterPreferredExercise) {
  set_model(kDefaults);
  struct Case {
    double K;
    int dates;
    enum { NONE, EVERY_PATH, SOME } runs;
  };
  const long outer = 60, inner = 50;
  for (const Case c : {Case{20, 10, Case::NONE}, Case{100, 2, Case::NONE},
                       Case{200, 2, Case::EVERY_PATH}, Case{105, 8, Case::SOME}}) {
    set_amer(c.K, 1.0);
    AlfonsiAmProblem p;
    put_problem(4000, c.dates, &p);
    AlfonsiAmBounds b;
    long runs = 0;
    ASSERT_EQ(alfonsi_am_bounds(p, outer, inner, &b, &runs), 0) << c.K;
    EXPECT_GE(b.gap, 0.0);
    EXPECT_GE(b.lower, std::fmax(c.K - 100, 0.0));
    switch (c.runs) {
      case Case::NONE:
        EXPECT_EQ(runs, 0) << c.K;
        break;
      case Case::EVERY_PATH:
        EXPECT_EQ(runs, outer) << c.K;
        break;
      case Case::SOME:
        EXPECT_GT(runs, 0) << c.K;
        EXPECT_LT(runs, outer * (c.dates - 1)) << c.K;
        break;
    }
    if (c.K == 20) {
      EXPECT_EQ(b.lower, 0.0);
      EXPECT_EQ(b.gap, 0.0);
    }
    // Deep in the money with two dates the exercise today is optimal:
    // every path's martingale then tracks the exercise value.
    if (c.K == 200) {
      EXPECT_NEAR(b.gap, 0.0, 0.05);
    }
  }
  // The method's price is the midpoint of the same bounds.
  set_amer(105, 1.0);
  PricingMethod &ab = MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates;
  set_ab(ab, 4000, outer, inner, 8);
  const Run r = run(ab, &STD_PutAmer);
  AlfonsiAmProblem p;
  put_problem(4000, 8, &p);
  AlfonsiAmBounds b;
  ASSERT_EQ(alfonsi_am_bounds(p, outer, inner, &b), 0);
  ASSERT_EQ(r.status, 0);
  EXPECT_DOUBLE_EQ(r.price(), b.lower + 0.5 * b.gap);
  EXPECT_LE(b.lower, r.price());
  EXPECT_LE(r.price(), b.lower + b.gap);
}

// Without jumps the Bates methods price what the Heston methods price: the
// primal-dual midpoints of an American put agree within their noise.
TEST_F(Merhes1dAmerMc, WithoutJumpsTheHestonMethodsAgree) {
  Merhes1dHarness::Params p = kVolatile;
  p.lambda = 0;
  set_model(p);
  set_amer(100, 0.5);
  PricingMethod &ab = MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates;
  set_ab(ab, 10000, 150, 100, 8);
  const Run bates = run(ab, &STD_PutAmer);
  ASSERT_EQ(bates.status, 0);
  // The Heston record reads the correlation at its own position.
  VAR heston[MERHES1D_NVAR];
  std::copy_n(MERHES1D_model.ModelParams, MERHES1D_NVAR, heston);
  heston[HES1D_RHO].Vvalue.V_DOUBLE = p.rho;
  PricingMethod &hab = HES1D_STD_MC_AM_Alfonsi_AndersenBroadie;
  hab.init = 0;
  hab.Init(&hab, nullptr);
  set_ab(hab, 10000, 150, 100, 8);
  ASSERT_EQ(hab.Compute(STD_PutAmer.OptionParams, heston, &hab), 0);
  const double hes = res_value<double>(hab, "Price");
  EXPECT_NEAR(bates.price(), hes, 0.02 * hes);
}

// Refused inputs return an error index with a message and write nothing.
TEST_F(Merhes1dAmerMc, BadSettingsAreRefused) {
  set_model(kDefaults);
  set_amer(100, 1.0);
  struct Case {
    const char *what;
    const char *param;
    long value;
  };
  PricingMethod &ls = MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates;
  for (const Case &c :
       {Case{"one path", "N Simulations", 1}, Case{"quasi-random", "RandomGenerator", 11}}) {
    SetUp();
    set_model(kDefaults);
    set_amer(100, 1.0);
    set_pars(ls, {{c.param, c.value}});
    std::string out;
    const Run r = run_quiet(ls, &STD_PutAmer, &out);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << c.what;
    EXPECT_FALSE(out.empty()) << c.what;
    EXPECT_EQ(r.price(), -777) << c.what;
  }
  SetUp();
  set_model(kDefaults);
  set_amer(100, 1.0);
  model("Mean Reversion") = 0;
  for (PricingMethod *m : {&MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates,
                           &MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates}) {
    const Run r = run_quiet(*m, &STD_PutAmer);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << m->Name;
  }
  model("Mean Reversion") = 2;
  PricingMethod &ab = MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates;
  par_value<long>(ab, "N Sim.Dual") = -1;
  EXPECT_EQ(run_quiet(ab, &STD_PutAmer).status, COMPUTATION_FAILED);
  // Fewer than two dates run with two and leave two in the record.
  set_ls(ls, 2000, 1);
  EXPECT_EQ(run(ls, &STD_PutAmer).status, 0);
  EXPECT_EQ(par_value<int>(ls, "N Exercise Dates"), 2);
}

// The option checks accept exactly the American options of each family.
TEST_F(Merhes1dAmerMc, OptionChecksAcceptTheAmericanOptions) {
  for (PricingMethod *m : {&MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates,
                           &MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates}) {
    for (Option **o = STD_family; *o != nullptr; o++) {
      const bool amer = (*o)->OptionParams[STD_EXERCISE].Vvalue.V_INT == 1;
      EXPECT_EQ(m->ChkOpt(*o, &MERHES1D_model) == 0, amer) << m->Name << " " << (*o)->Name;
    }
  }
  for (PricingMethod *m : {&MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates,
                           &MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates}) {
    for (Option **o = PAD_family; *o != nullptr; o++) {
      const std::string name = (*o)->Name;
      const bool ok = name == "AsianCallFixedAmer" || name == "AsianPutFixedAmer";
      EXPECT_EQ(m->ChkOpt(*o, &MERHES1D_model) == 0, ok) << m->Name << " " << name;
    }
  }
}

class Merhes1dAsianAmerMc : public Merhes1dAmerMc {
 public:
  static NumFunc_2 *payoff(Option *o) { return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2; }
  static double &asian_strike(Option *o) {
    return payoff(o)->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static VAR *path(Option *o) { return o->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2->Par; }
  static void set_asian(double K, double T, double T0, double A) {
    for (Option *o : {&PAD_AsianCallFixedAmer, &PAD_AsianPutFixedAmer, &PAD_AsianCallFixedEuro,
                      &PAD_AsianPutFixedEuro}) {
      asian_strike(o) = K;
      o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE = T;
      path(o)[PAD_PATH_DEP_STARTING_DATE].Vvalue.V_DOUBLE = T0;
      path(o)[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE = A;
    }
  }
};

// An averaging period that starts after the current date is not priced:
// the message, the code 1 (which has a text), nothing written and the
// strike untouched.
TEST_F(Merhes1dAsianAmerMc, AveragingAfterTheCurrentDateIsUntreated) {
  set_model(kDefaults);
  set_asian(100, 1.0, 0.25, 100);
  for (PricingMethod *m : {&MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates,
                           &MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates}) {
    std::string out;
    const Run r = run_quiet(*m, &PAD_AsianCallFixedAmer, &out);
    EXPECT_EQ(r.status, 1) << m->Name;
    EXPECT_EQ(out, "T_0 < t_0, untreated case\n\n\n") << m->Name;
    EXPECT_EQ(r.price(), -777);
    EXPECT_EQ(asian_strike(&PAD_AsianCallFixedAmer), 100);
    ASSERT_NE(error_msg[1], nullptr);
  }
}

// The user's strike is the same after every return: success with a begun
// averaging period (the effective strike differs), refused settings, and
// a failing simulation.
TEST_F(Merhes1dAsianAmerMc, StrikeIsRestoredOnEveryReturn) {
  struct Case {
    const char *what;
    int status;
    void (*setup)(PricingMethod &);
  };
  const Case cases[] = {
      {"success", 0, [](PricingMethod &) {}},
      {"quasi-random generator", COMPUTATION_FAILED,
       [](PricingMethod &m) { par_value<int>(m, "RandomGenerator") = 11; }},
      {"no volatility of variance", COMPUTATION_FAILED,
       [](PricingMethod &) { model("Volatility of Variance") = 0; }},
      {"negative jump intensity", COMPUTATION_FAILED,
       [](PricingMethod &) { model("Lambda") = -1; }},
  };
  for (const Case &c : cases) {
    for (PricingMethod *m : {&MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates,
                             &MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates}) {
      SetUp();
      set_model(kDefaults);
      set_asian(95, 1.0, -0.5, 104);
      const bool ls = m == &MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates;
      if (ls)
        set_ls(*m, 2000, 5);
      else
        set_ab(*m, 2000, 20, 20, 5);
      c.setup(*m);
      const Run r = run_quiet(*m, &PAD_AsianPutFixedAmer);
      EXPECT_EQ(r.status, c.status) << c.what << " " << m->Name;
      EXPECT_EQ(asian_strike(&PAD_AsianPutFixedAmer), 95) << c.what << " " << m->Name;
    }
  }
}

// The American Asian put at the averaging start: above the European Asian
// Monte Carlo less three errors; with "N Exercise Dates" 1 or 0 the methods
// run with 2 and leave 2 in the record.
TEST_F(Merhes1dAsianAmerMc, AmericanAsianPutBoundsAndDates) {
  set_model(kDefaults);
  set_asian(100, 1.0, 0.0, 100);
  PricingMethod &euro = MERHES1D_PAD_MC_AsianAlfonsi_Bates;
  euro.Par[MERHES1D_MC_ITERATIONS].Vvalue.V_LONG = 20000;
  euro.Par[MERHES1D_MC_STEPS].Vvalue.V_LONG = 50;
  const Run e = run(euro, &PAD_AsianPutFixedEuro);
  ASSERT_EQ(e.status, 0);
  PricingMethod &ls = MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates;
  set_ls(ls, 20000, 10);
  par_value<int>(ls, "N Steps per Period") = 5;  // the average over 50 steps
  const Run a = run(ls, &PAD_AsianPutFixedAmer);
  ASSERT_EQ(a.status, 0);
  EXPECT_GT(a.price(), e.price() - 3 * (a.err() + e.err()));
  // Early exercise of the Asian put is worth little here but not nothing.
  EXPECT_LT(a.price(), e.price() + 0.5);

  PricingMethod &ab = MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates;
  set_ab(ab, 1000, 5, 5, 1);
  EXPECT_EQ(run(ab, &PAD_AsianPutFixedAmer).status, 0);
  EXPECT_EQ(par_value<int>(ab, "N Exercise Dates"), 2);
  set_ls(ls, 1000, 0);
  EXPECT_EQ(run(ls, &PAD_AsianPutFixedAmer).status, 0);
  EXPECT_EQ(par_value<int>(ls, "N Exercise Dates"), 2);
}

// Without jumps the Asian twins price what the Heston Asian methods price.
TEST_F(Merhes1dAsianAmerMc, WithoutJumpsTheHestonAsianMethodsAgree) {
  Merhes1dHarness::Params p = kVolatile;
  p.lambda = 0;
  set_model(p);
  set_asian(100, 1.0, -0.25, 98);
  VAR heston[MERHES1D_NVAR];
  std::copy_n(MERHES1D_model.ModelParams, MERHES1D_NVAR, heston);
  heston[HES1D_RHO].Vvalue.V_DOUBLE = p.rho;
  PricingMethod &ls = MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates;
  PricingMethod &hls = HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d;
  hls.init = 0;
  hls.Init(&hls, nullptr);
  for (PricingMethod *m : {&ls, &hls}) set_ls(*m, 20000, 8);
  const Run b = run(ls, &PAD_AsianCallFixedAmer);
  ASSERT_EQ(b.status, 0);
  ASSERT_EQ(hls.Compute(PAD_AsianCallFixedAmer.OptionParams, heston, &hls), 0);
  const double h = res_value<double>(hls, "Price"), he = res_value<double>(hls, "Error Price");
  EXPECT_NEAR(b.price(), h, 3.5 * std::hypot(b.err(), he));
  EXPECT_EQ(asian_strike(&PAD_AsianCallFixedAmer), 100);
}

}  // namespace
