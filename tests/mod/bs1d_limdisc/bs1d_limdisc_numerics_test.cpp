// Numerical methods of the discretely monitored down-and-out call: the
// conditioned Monte Carlo, the shifted trinomial tree and the finite
// elements against the continuity correction and each other, their
// refusals, and the American lower bound.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/method_run.h"

namespace {

class Bs1dLimdiscNumerics : public testing::Test {
 protected:
  Option *o = &LIMDISC_CallDownOutDiscEuro;
  void SetUp() override {
    InitErrorMsg();
    BS1D_model.init = 0;
    BS1D_Init(&BS1D_model);
    o->init = 0;
    o->Init(o, &BS1D_model);
    // The call's value alone; the rebate's tests set one.
    rebate() = 0;
  }
  double &rebate() {
    return o->OptionParams[LIMDISC_REBATE]
        .Vvalue.V_NUMFUNC_1->Par[LIMDISC_REBATE_AMOUNT]
        .Vvalue.V_DOUBLE;
  }
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  double &strike() {
    return o->OptionParams[LIMDISC_PAYOFF]
        .Vvalue.V_NUMFUNC_1->Par[LIMDISC_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
  // A parameter of the option's monitoring record by its label.
  template <class T>
  T &monitoring(const char *label) {
    return par_value<T>(*o->OptionParams[LIMDISC_LIMIT].Vvalue.V_NUMFUNC_1, label);
  }
  struct Run {
    int status;
    double price, delta, error;
  };
  // A run with the parameters named set to the values given; the error is
  // the Monte Carlo method's, 0 for the others.
  Run run(PricingMethod &met, std::initializer_list<NamedValue> pars = {}) {
    met.init = 0;
    met.Init(&met, o);
    set_pars(met, pars);
    mark_results(met);
    const int status = met.Compute(o->OptionParams, BS1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta"),
            result_or(met, "PriceError", 0)};
  }
};

// With the defaults (100 monitoring dates over a year, barrier 90, strike
// 100) the three methods agree with the continuity correction within 1 %,
// the tree (2,500 steps) within 0.05 %; the finite elements (2,000 steps)
// approach it from below as the mesh is refined.
TEST_F(Bs1dLimdiscNumerics, MethodsAgreeWithTheContinuityCorrection) {
  const Run bgk = run(BS1D_LIMDISC_AP_BroadieGlassermanKou);
  const Run tree = run(BS1D_LIMDISC_TR_CK);
  const Run fe = run(BS1D_LIMDISC_FD_LimDisc);
  const Run mc = run(BS1D_LIMDISC_MC_VarianceReduction, {{"N iterations", 20000}});
  ASSERT_EQ(tree.status, 0);
  ASSERT_EQ(fe.status, 0);
  ASSERT_EQ(mc.status, 0);
  EXPECT_NEAR(tree.price, bgk.price, 5e-4 * bgk.price);
  EXPECT_NEAR(fe.price, bgk.price, 1e-2 * bgk.price);
  EXPECT_NEAR(mc.price, bgk.price, std::max(3 * mc.error, 0.0));
  EXPECT_LT(mc.error, 1e-2 * bgk.price);
  EXPECT_NEAR(tree.delta, bgk.delta, 2e-3);
  EXPECT_NEAR(fe.delta, bgk.delta, 1e-2);
  EXPECT_NEAR(mc.delta, bgk.delta, 3e-2);
  const double coarse = run(BS1D_LIMDISC_FD_LimDisc, {{"SpaceStepNumber", 500}}).price;
  const double fine = run(BS1D_LIMDISC_FD_LimDisc, {{"SpaceStepNumber", 2000}}).price;
  EXPECT_LT(coarse, fe.price);
  EXPECT_LT(fe.price, fine);
  EXPECT_LT(std::fabs(fine - bgk.price), std::fabs(fe.price - bgk.price));
}

// The Monte Carlo's interval is its price plus or minus 1.96 standard
// errors, and its monitoring grid starts at the option's starting date:
// a grid that starts later matches the continuity correction there too.
TEST_F(Bs1dLimdiscNumerics, MonteCarloErrorsAndStartingDate) {
  PricingMethod &mc = BS1D_LIMDISC_MC_VarianceReduction;
  const Run base = run(mc, {{"N iterations", 20000}});
  EXPECT_NEAR(res_value<double>(mc, "Inf Price"), base.price - 1.959964 * base.error, 1e-5);
  EXPECT_NEAR(res_value<double>(mc, "Sup Price"), base.price + 1.959964 * base.error, 1e-5);
  EXPECT_GT(res_value<double>(mc, "DeltaError"), 0);
  for (const char *r :
       {"PriceError", "DeltaError", "Inf Price", "Sup Price", "Inf Delta", "Sup Delta"})
    EXPECT_EQ(res_of(mc, r).Viterable, QUORVEL_ITERABLE) << r;  // pseudo-random only
  monitoring<double>("StartingDate") = 0.5;
  monitoring<int>("Frequency") = 20;
  const Run later = run(mc, {{"N iterations", 20000}});
  const Run bgk = run(BS1D_LIMDISC_AP_BroadieGlassermanKou);
  EXPECT_NEAR(later.price, bgk.price, 3 * later.error + 2e-3 * bgk.price);
  EXPECT_GT(later.price, base.price + 0.3);  // half the year unmonitored
}

TEST_F(Bs1dLimdiscNumerics, RefusalsWriteNothing) {
  monitoring<double>("StartingDate") = 1.0 / 365;  // a day later
  for (PricingMethod *met : {&BS1D_LIMDISC_TR_CK, &BS1D_LIMDISC_FD_LimDisc}) {
    testing::internal::CaptureStdout();
    const Run refused = run(*met);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " StartingDate=!t0, untreated case\n\n\n");
    EXPECT_EQ(refused.status, 1) << met->Name;
    EXPECT_EQ(refused.price, -777) << met->Name;
  }
  monitoring<double>("StartingDate") = 0;
  model("Annual Dividend Rate") = 2;
  testing::internal::CaptureStdout();
  const Run dividend = run(BS1D_LIMDISC_MC_VarianceReduction, {{"N iterations", 100}});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Divid >0, untreated case\\n\n\n");
  EXPECT_EQ(dividend.status, 1);
  EXPECT_EQ(dividend.price, -777);
  model("Annual Dividend Rate") = 0;
  // A confidence value typed as a percentage.
  PricingMethod &mc = BS1D_LIMDISC_MC_VarianceReduction;
  mc.init = 0;
  mc.Init(&mc, o);
  par_value<double>(mc, "Confidence Value") = 95;
  testing::internal::CaptureStdout();
  EXPECT_NE(mc.Compute(o->OptionParams, BS1D_model.ModelParams, &mc), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

// American exercise ("Euro" flag 1) with a dividend: at least the
// exercise value at the root and the European value; the tree and the
// finite elements agree.
TEST_F(Bs1dLimdiscNumerics, AmericanExercise) {
  model("Annual Dividend Rate") = 8;
  model("Spot") = 140;
  const Run european = run(BS1D_LIMDISC_TR_CK);
  o->OptionParams[LIMDISC_EXERCISE].Vvalue.V_INT = 1;
  const Run tree = run(BS1D_LIMDISC_TR_CK, {{"TimeStepNumber for Monitoring Period", 10}});
  const Run fe = run(BS1D_LIMDISC_FD_LimDisc);
  ASSERT_EQ(tree.status, 0);
  EXPECT_GE(tree.price, 40);
  EXPECT_GT(tree.price, european.price + 0.1);
  EXPECT_NEAR(fe.price, tree.price, 1e-2 * tree.price);
  EXPECT_GE(fe.price, 40 - 1e-9);
  EXPECT_NEAR(run(BS1D_LIMDISC_TR_CK, {{"TimeStepNumber for Monitoring Period", 2}}).price,
              tree.price, 5e-3 * tree.price);
}

// A plain simulation of the discretely monitored option: exact log-normal
// moves between the n monitoring dates of [0, T], the rebate paid at the
// first date at or below the barrier, else the call at maturity. Mean and
// standard error of the discounted payoff.
struct PlainSimulation {
  double mean, error;
};
PlainSimulation simulate(double S, double K, double H, double R, double r, double sigma, double T,
                         int n, int paths) {
  std::mt19937_64 gen(20261225);
  std::normal_distribution<double> z;
  const double dt = T / n, m = (r - sigma * sigma / 2) * dt, v = sigma * std::sqrt(dt);
  const double lnH = std::log(H);
  double sum = 0, sum2 = 0;
  for (int p = 0; p < paths; p++) {
    double y = std::log(S), pay = 0;
    bool alive = true;
    for (int k = 1; k <= n && alive; k++) {
      y += m + v * z(gen);
      if (y <= lnH) {
        pay = R * std::exp(-r * k * dt);
        alive = false;
      }
    }
    if (alive) pay = std::exp(-r * T) * std::fmax(std::exp(y) - K, 0.0);
    sum += pay;
    sum2 += pay * pay;
  }
  const double mean = sum / paths;
  return {mean, std::sqrt((sum2 / paths - mean * mean) / paths)};
}

// The rebate is paid at the monitoring date on which the barrier is found
// breached: every method against a plain simulation of the option, at the
// defaults (rebate 10, 100 dates) and at a second set (volatility 0.4,
// maturity 2, 25 dates, rebate 30); the rebate alone (a strike far above
// any price) isolates its value. Before, no method paid it.
TEST_F(Bs1dLimdiscNumerics, RebatePaidAtTheBreach) {
  struct Case {
    double sigma, T;
    int n;
    double R, K;
  };
  const Case cases[] = {{0.2, 1, 100, 10, 100}, {0.4, 2, 25, 30, 100}, {0.2, 1, 20, 10, 1e6}};
  for (const Case &c : cases) {
    model("Volatility") = c.sigma;
    o->OptionParams[LIMDISC_MATURITY].Vvalue.V_DOUBLE = c.T;
    monitoring<int>("Frequency") = c.n;
    rebate() = c.R;
    strike() = c.K;
    const PlainSimulation sim =
        simulate(100, c.K, 90, c.R, std::log(1.1), c.sigma, c.T, c.n, 40000);
    const Run bgk = run(BS1D_LIMDISC_AP_BroadieGlassermanKou);
    const Run fas = run(BS1D_LIMDISC_AP_FusaiAbrahamsSgarra);
    const Run tree = run(BS1D_LIMDISC_TR_CK, {{"TimeStepNumber for Monitoring Period", 10}});
    // The barrier node rounds the barrier up by up to a step, which the
    // rebate feels most: 4000 steps keep it within 0.3% (1000 give 1%).
    const Run fe = run(BS1D_LIMDISC_FD_LimDisc, {{"SpaceStepNumber", 4000}});
    const Run mc = run(BS1D_LIMDISC_MC_VarianceReduction, {{"N iterations", 20000}});
    const std::string at = "sigma " + std::to_string(c.sigma) + " rebate " + std::to_string(c.R) +
                           " strike " + std::to_string(c.K);
    for (const Run &m : {bgk, fas, tree, fe, mc}) {
      ASSERT_EQ(m.status, 0) << at;
      EXPECT_NEAR(m.price, sim.mean, 3 * sim.error + 3 * m.error + 3e-3 * sim.mean) << at;
    }
    // The deterministic methods against one another, more closely (the
    // correction loses accuracy as sigma sqrt(dt) grows, 0.11 in the
    // second set).
    EXPECT_NEAR(fe.price, tree.price, 6e-3 * tree.price) << at;
    EXPECT_NEAR(bgk.price, tree.price, 5e-3 * tree.price) << at;
  }
}

// The rebate is worth more the more it pays, by its value alone: the
// price moves linearly in it, at the same rate for each method.
TEST_F(Bs1dLimdiscNumerics, PriceLinearInTheRebate) {
  for (PricingMethod *met :
       {&BS1D_LIMDISC_AP_BroadieGlassermanKou, &BS1D_LIMDISC_TR_CK, &BS1D_LIMDISC_FD_LimDisc}) {
    const double p0 = run(*met).price;
    rebate() = 10;
    const double p10 = run(*met).price;
    rebate() = 30;
    const double p30 = run(*met).price;
    rebate() = 0;
    EXPECT_GT(p10, p0 + 3) << met->Name;
    EXPECT_NEAR(p30 - p0, 3 * (p10 - p0), 1e-6 * p30) << met->Name;
  }
}

}  // namespace
