// Heston European and American fixed-strike Asian options: the Alfonsi
// Monte Carlo, the splitting quasi-Monte Carlo and the moment matching
// against each other, against the exact mean of the average and against the
// Black-Scholes limit; the pathwise delta, seasoned and forward-starting
// averaging periods, the refusals; the regression Monte Carlo bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "common/error_msg.h"
#include "common/math/mc_paths/sobol_table.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad_amermc.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/HES1D/pad/hes1d_pad_fixture.h"
#include "tests/mod/method_run.h"

namespace {

PricingMethod &alfonsi() { return HES1D_PAD_MC_AsianAlfonsi_Heston; }
PricingMethod &nv() { return HES1D_PAD_MC_AsianKusuoka_Heston; }
PricingMethod &fjm() { return HES1D_PAD_AP_FJM_ASIAN_HESTON; }
PricingMethod &ls() { return HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d; }
PricingMethod &ab() { return HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d; }

Option *const kCall = &PAD_AsianCallFixedEuro;
Option *const kPut = &PAD_AsianPutFixedEuro;
Option *const kAmCall = &PAD_AsianCallFixedAmer;
Option *const kAmPut = &PAD_AsianPutFixedAmer;

class Hes1dPadMoments : public Hes1dPadFixture {
 protected:
  void SetUp() override {
    Hes1dPadFixture::SetUp();
    set_sizes(alfonsi(), 4000, 50);
    set_sizes(nv(), 4000, 50);
  }
  static void set_sizes(PricingMethod &m, long paths, long steps) {
    par_value<long>(m, "N iterations") = paths;
    par_value<long>(m, "TimeStepNumber") = steps;
  }
  // Every option gets the same strike and dates.
  static void all(double K, double T, double T0 = 0, double A = 0) {
    for (Option *o : {kCall, kPut, kAmCall, kAmPut}) {
      strike(o) = K;
      maturity(o) = T;
      start(o) = T0;
      running(o) = A;
    }
  }
  static double rate() { return std::log1p(model("Annual Interest Rate") / 100); }
  // The results of a run by their labels; NaN for one the method lacks.
  struct Run {
    int status;
    std::map<std::string, double> res;
    std::string out;
    double result(const char *label) const {
      const auto it = res.find(label);
      return it != res.end() ? it->second : NAN;
    }
    double price() const { return result("Price"); }
    double delta() const { return result("Delta"); }
    double error_price() const { return result("Error Price"); }
    double error_delta() const { return result("Error Delta"); }
  };
  static Run run(PricingMethod &met, Option *o) {
    Run r{};
    mark_results(met);
    testing::internal::CaptureStdout();
    r.status = met.Compute(o->OptionParams, HES1D_model.ModelParams, &met);
    r.out = testing::internal::GetCapturedStdout();
    for (VAR &v : res_entries(met)) r.res[v.Vname] = v.Vvalue.V_DOUBLE;
    return r;
  }
  // Discounted mean of the average over [0, T] of the spot 100.
  static double mean_average(double r, double q, double T) {
    return hes1d_pad_discounted_average(100, r, q, T).value;
  }
};

// With the strike at 0 every call path and, with a huge strike, every put
// path ends in the money: the call's price is the discounted mean of the
// average, known exactly; the put's delta is the negated call delta with
// the same error; and call - put = D (mean A - K) on the same paths.
TEST_F(Hes1dPadMoments, AlfonsiPathwiseDeltaAndParity) {
  const double r = 0.05, q = 0.02;
  set_model(r, q, 0.04, 1.5, 0.04, 0.3, -0.5);
  for (int order : {1, 2}) {
    par_value<int>(alfonsi(), "Cir Order") = order;
    all(0, 1);
    strike(kPut) = 1e6;
    const Run c0 = run(alfonsi(), kCall), pbig = run(alfonsi(), kPut);
    ASSERT_EQ(c0.status, 0) << c0.out;
    ASSERT_EQ(pbig.status, 0);
    EXPECT_NEAR(c0.price(), mean_average(r, q, 1), 3 * c0.error_price()) << order;
    EXPECT_NEAR(c0.delta(), mean_average(r, q, 1) / 100, 3 * c0.error_delta());
    EXPECT_NEAR(pbig.delta(), -c0.delta(), 1e-12);
    EXPECT_NEAR(pbig.error_delta(), c0.error_delta(), 1e-12);
    // Inf/Sup bracket the estimate by z = 1.96 errors.
    EXPECT_NEAR(c0.result("Sup Price") - c0.result("Inf Price"), 2 * 1.959963985 * c0.error_price(),
                1e-6);

    all(100, 1);
    const Run c = run(alfonsi(), kCall), p = run(alfonsi(), kPut);
    const double D = std::exp(-r);
    EXPECT_NEAR(c.price() - p.price(), c0.price() - 100 * D, 1e-9);
    // Delta: call - put = mean of A/S0 over all paths, discounted.
    EXPECT_NEAR(c.delta() - p.delta(), c0.delta(), 1e-9);
  }
}

// The three European methods agree (the scale being the Monte Carlo's own
// error) and, with a vanishing volatility of variance and V0 = theta, all
// approach the Black-Scholes Asian value. At the model's defaults (10 %
// volatility, volatility of variance 0.2) the law of the average is far
// from lognormal: the moment matching, whose two moments are exact, prices
// 4.4 % above a 10^6-path reference (5.152 against 4.933), so it is held to
// 5 % there and to 1 % where the volatility of variance is moderate.
TEST_F(Hes1dPadMoments, EuropeanMethodsAgreeAndReachTheBlackScholesLimit) {
  all(100, 1);
  const double defaults_gap = 0.05;
  for (const double gap : {defaults_gap, 0.01}) {
    if (gap != defaults_gap) set_model(std::log(1.05), 0, 0.04, 2, 0.04, 0.3, -0.5);
    const Run a = run(alfonsi(), kCall), n = run(nv(), kCall), f = run(fjm(), kCall);
    ASSERT_EQ(a.status, 0) << a.out;
    ASSERT_EQ(n.status, 0) << n.out;
    ASSERT_EQ(f.status, 0) << f.out;
    EXPECT_NEAR(n.price(), a.price(), 4 * a.error_price());
    EXPECT_NEAR(f.price(), a.price(), 4 * a.error_price() + gap * a.price());
    EXPECT_NEAR(n.delta(), a.delta(), 4 * a.error_delta() + 0.01);
  }

  const double r = 0.05, q = 0.0, v = 0.04;
  set_model(r, q, v, 2, v, 0.015, 0.0);
  double bs = 0, bs_delta = 0;
  NumFunc_2 *payoff = kCall->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2;
  Ap_FixedAsian_BlackScholes(payoff, &bs, &bs_delta, 100, 0, 0, 1, r, q, std::sqrt(v));
  const Run a0 = run(alfonsi(), kCall), n0 = run(nv(), kCall), f0 = run(fjm(), kCall);
  ASSERT_EQ(f0.status, 0) << f0.out;
  // The moment matching's left-point double sum of 10^4 steps counts the
  // diagonal in full: its second moment is high by about 2 10^-4, which
  // puts it 0.015 (0.26 %) above the lognormal value here, whatever sigma.
  EXPECT_NEAR(f0.price(), bs, 0.02);
  EXPECT_GT(f0.price(), bs);
  EXPECT_NEAR(a0.price(), bs, 3 * a0.error_price() + 0.02);
  EXPECT_NEAR(n0.price(), bs, 3 * a0.error_price() + 0.02);
}

// The splitting quasi-Monte Carlo: the zero-strike call is the exact
// discounted mean of the average; call - put = D (mean A - K) on the same
// points.
TEST_F(Hes1dPadMoments, SplittingMeanAndParity) {
  const double r = 0.03, q = 0.01;
  set_model(r, q, 0.05, 2, 0.04, 0.4, -0.6);
  all(0, 2);
  const Run c0 = run(nv(), kCall);
  ASSERT_EQ(c0.status, 0) << c0.out;
  EXPECT_NEAR(c0.price(), mean_average(r, q, 2), 2e-3 * c0.price());
  EXPECT_NEAR(c0.delta(), mean_average(r, q, 2) / 100, 2e-3);
  all(95, 2);
  const Run c = run(nv(), kCall), p = run(nv(), kPut);
  EXPECT_NEAR(c.price() - p.price(), c0.price() - 95 * std::exp(-2 * r), 1e-9);
}

// A seasoned option (averaging began before today) is the option on the
// scaled spot (1 - alpha) S with the effective strike K - alpha A; the
// methods must not ignore the average already observed.
TEST_F(Hes1dPadMoments, SeasonedAveragingUsesScaledSpotAndEffectiveStrike) {
  model("Current Date") = 0.5;
  all(100, 1.5, 0, 110);  // alpha = 1/3, K' = 100 - 110/3
  const double alpha = 1.0 / 3, Keff = 100 - 110 * alpha;
  for (PricingMethod *m : {&alfonsi(), &nv(), &fjm()}) {
    const Run seasoned = run(*m, kCall);
    ASSERT_EQ(seasoned.status, 0) << m->Name << seasoned.out;
    EXPECT_EQ(strike(kCall), 100) << m->Name;
    all(Keff, 1.5, 0.5, 0);
    model("Spot") = 100 * (1 - alpha);
    const Run fresh = run(*m, kCall);
    EXPECT_NEAR(seasoned.price(), fresh.price(), 1e-9) << m->Name;
    model("Spot") = 100;
    all(100, 1.5, 0, 110);
  }
  // A strike below alpha A: exercise is sure, the call is the forward.
  all(20, 1.5, 0, 110);
  const Run sure = run(fjm(), kCall);
  ASSERT_EQ(sure.status, 0) << sure.out;
  const double r = rate();
  EXPECT_NEAR(sure.price(), (1 - alpha) * mean_average(r, 0, 1) - (20 - 110 * alpha) * std::exp(-r),
              1e-9);
}

// Refusals: averaging that starts after today (every method), the moment
// matching where (kappa - 2 rho sigma)^2 < 2 sigma^2, the splitting scheme
// beyond the Sobol table's dimension or without its file.
TEST_F(Hes1dPadMoments, Refusals) {
  all(100, 1, 0.25);
  for (PricingMethod *m : {&alfonsi(), &nv(), &fjm(), &ls(), &ab()}) {
    Option *o = m == &ls() || m == &ab() ? kAmCall : kCall;
    const Run f = run(*m, o);
    EXPECT_EQ(f.status, 1) << m->Name;
    EXPECT_EQ(f.out, "T_0 < t_0, untreated case\n\n\n") << m->Name;
    EXPECT_EQ(f.price(), -777) << m->Name;
  }
  all(100, 1);
  set_model(0.05, 0, 0.04, 0.5, 0.04, 1.0, 0.5);  // (0.5 - 1)^2 < 2
  EXPECT_EQ(run(fjm(), kCall).status, UNTREATED_CASE);

  set_model(0.05, 0, 0.04, 2, 0.04, 0.3, 0);
  set_sizes(nv(), 10, 400);  // 1200 coordinates for a table of 1111
  EXPECT_EQ(run(nv(), kCall).status, DIMENSION_QMC_SEQ_EXCEEDED);
  set_sizes(nv(), 10, 10);
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/no-such-dir", QUORVEL_SOURCE_DIR);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(nv(), kCall).status, UNABLE_TO_OPEN_FILE);
  testing::internal::GetCapturedStderr();
  b2_g_sobol_free();
  // Feller-type bound of the splitting: sigma^2 > 4 kappa theta.
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
  set_model(0.05, 0, 0.04, 1, 0.04, 0.5, 0);
  EXPECT_EQ(run(nv(), kCall).status, UNTREATED_CASE);
}

class Hes1dPadAmerican : public Hes1dPadMoments {
 protected:
  void SetUp() override {
    Hes1dPadMoments::SetUp();
    par_value<long>(ls(), "N Simulations") = 3000;
    par_value<int>(ls(), "N Exercise Dates") = 6;
    par_value<long>(ab(), "N Sim.Primal") = 3000;
    par_value<long>(ab(), "N Sim.Dual") = 60;
    par_value<long>(ab(), "N Sim.Dual Internal") = 60;
    par_value<int>(ab(), "N Exercise Dates") = 6;
  }
};

// "N Exercise Dates" below 2 runs as 2 and stays 2; with two dates the
// Longstaff-Schwartz value is that of the European option on the same
// discretisation (or the immediate exercise), here against the Alfonsi
// Monte Carlo.
TEST_F(Hes1dPadAmerican, TwoDatesGiveTheEuropeanValue) {
  set_model(0.05, 0.0, 0.04, 2, 0.04, 0.3, -0.5);
  all(100, 1);
  par_value<int>(ls(), "N Steps per Period") = 25;
  set_sizes(alfonsi(), 4000, 25);
  for (int dates : {0, 1}) {
    par_value<int>(ls(), "N Exercise Dates") = dates;
    par_value<int>(ab(), "N Exercise Dates") = dates;
    const Run l = run(ls(), kAmPut);
    ASSERT_EQ(l.status, 0) << l.out;
    EXPECT_EQ(par_value<int>(ls(), "N Exercise Dates"), 2);
    EXPECT_EQ(run(ab(), kAmPut).status, 0);
    EXPECT_EQ(par_value<int>(ab(), "N Exercise Dates"), 2);
    const Run e = run(alfonsi(), kPut);
    EXPECT_NEAR(l.price(), e.price(), 3 * std::hypot(l.error_price(), e.error_price()));
    EXPECT_NEAR(l.result("Inf Price"), l.price() - 1.959963985 * l.error_price(), 1e-9);
    EXPECT_NEAR(l.result("Sup Price"), l.price() + 1.959963985 * l.error_price(), 1e-9);
  }
}

// The lower bound is at least the immediate exercise value; the
// primal-dual value is at least the lower bound from the same primal
// paths; both sit above the European value; the strike is restored, also
// for a seasoned option whose effective strike differs.
TEST_F(Hes1dPadAmerican, BoundsOrderAndStrikeRestored) {
  set_model(0.05, 0.0, 0.04, 2, 0.04, 0.3, -0.5);
  struct Case {
    double K, t0, T, T0, A;
  } cases[] = {
      {100, 0, 1, 0, 0},
      {130, 0, 1, 0, 0},  // deep in the money: exercise today is worth 30
      {100, 0.4, 1.4, 0, 95},
  };
  for (const Case &c : cases) {
    model("Current Date") = c.t0;
    all(c.K, c.T, c.T0, c.A);
    const double alpha = (c.t0 - c.T0) / (c.T - c.T0);
    const double exercise = std::fmax(c.K - alpha * c.A - (1 - alpha) * 100, 0.0);
    const Run l = run(ls(), kAmPut), b = run(ab(), kAmPut);
    ASSERT_EQ(l.status, 0) << l.out;
    ASSERT_EQ(b.status, 0) << b.out;
    EXPECT_EQ(strike(kAmPut), c.K);
    EXPECT_GE(l.price(), exercise - 1e-12) << c.K;
    EXPECT_GE(b.price(), l.price() - 1e-12) << c.K;
    EXPECT_LT(b.price() - l.price(), 0.05 * l.price() + 0.2) << c.K;
    set_sizes(alfonsi(), 4000, 25);
    const Run e = run(alfonsi(), kPut);
    EXPECT_GT(l.price(), e.price() - 3 * std::hypot(l.error_price(), e.error_price())) << c.K;
  }
}

// The American Asian put at the model's defaults against the Bermudan
// values of an independent regression (tools/references/amer_lsmc_references.cpp
// hes_asian_put, fitted and valued on separate paths: 0.88504 on 10 dates,
// 0.95426 +- 0.00225 on 50, 0.96574 on 100, the methods' default): the price
// rises with the dates and follows the Bermudan value (the step from 50 to
// 100 dates is within the noise of these paths, so only the value is checked
// there). Regressors without the running average (the European price and
// its delta term) fitted a rule whose price fell between 25 and 50 dates
// and lay 5.6 % below the 50-date value.
TEST_F(Hes1dPadAmerican, PutFollowsTheBermudanValueAsDatesAreAdded) {
  set_model(std::log(1.1), 0.0, 0.01, 2, 0.01, 0.2, 0.5);
  all(100, 1);
  par_value<long>(ls(), "N Simulations") = 10000;
  struct Case {
    int dates;
    double bermudan;
    bool rises;  // above the previous case by more than the noise
  };
  double previous = 0;
  for (const Case c :
       {Case{10, 0.88504, true}, Case{50, 0.95426, true}, Case{100, 0.96574, false}}) {
    par_value<int>(ls(), "N Exercise Dates") = c.dates;
    const Run l = run(ls(), kAmPut);
    ASSERT_EQ(l.status, 0) << l.out;
    const double err = l.error_price();
    EXPECT_NEAR(l.price(), c.bermudan, 0.01 * c.bermudan + 3 * err) << c.dates;
    if (c.rises) EXPECT_GT(l.price(), previous + 3 * err) << c.dates;
    previous = l.price();
  }
}

}  // namespace
