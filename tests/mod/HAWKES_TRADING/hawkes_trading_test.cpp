// The Hawkes optimal-execution model: the closed-form cost inside the Monte
// Carlo's interval at the defaults, the closed form against the simulation
// where the order flow barely moves the strategy, the limits of the optimal
// trade, repeatable runs, and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "common/planning.h"
#include "common/record_builder.h"
#include "mod/HAWKES_TRADING/HAWKES_TRADING_STDt/hawkes_trading_stdt.h"
#include "mod/HAWKES_TRADING/hawkes_trading.h"
#include "opt/STDt/STDt.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/method_run.h"

namespace {

class HawkesTrading : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    HAWKES_TRADING_model.init = 0;
    HAWKES_TRADING_Init(&HAWKES_TRADING_model);
    STDt_OptimalExecution.init = 0;
    STDt_OptimalExecution.Init(&STDt_OptimalExecution, &HAWKES_TRADING_model);
    for (PricingMethod *m :
         {&HAWKES_TRADING_STDt_CF_AlfonsiBlanc, &HAWKES_TRADING_STDt_MC_AlfonsiBlanc}) {
      m->init = 0;
      m->Init(m, &STDt_OptimalExecution);
    }
  }
  static double &value(const char *label) { return par_value<double>(HAWKES_TRADING_model, label); }
  template <class T>
  static T &mc_par(const char *label) {
    return par_value<T>(HAWKES_TRADING_STDt_MC_AlfonsiBlanc, label);
  }
  struct Run {
    int status;
    double cost, inf, sup;
  };
  // The closed form gives no interval (NaN here).
  static Run run(PricingMethod &m) {
    mark_results(m);
    const int status =
        m.Compute(STDt_OptimalExecution.OptionParams, HAWKES_TRADING_model.ModelParams, &m);
    auto result = [&](const char *r) { return has_res(m, r) ? res_value<double>(m, r) : NAN; };
    return {status, res_value<double>(m, "Cost"), result("Inf Cost"), result("Sup Cost")};
  }
  static Run cf() { return run(HAWKES_TRADING_STDt_CF_AlfonsiBlanc); }
  static Run mc() { return run(HAWKES_TRADING_STDt_MC_AlfonsiBlanc); }
};

// At the defaults (no cross excitation, self excitation equal to the
// average speed) the closed form applies and lies inside the simulation's
// 95% interval; a second simulation gives the same numbers.
TEST_F(HawkesTrading, ClosedFormInsideTheSimulationInterval) {
  const Run exact = cf();
  ASSERT_EQ(exact.status, 0);
  const Run first = mc();
  ASSERT_EQ(first.status, 0);
  EXPECT_LE(first.inf, exact.cost);
  EXPECT_GE(first.sup, exact.cost);
  EXPECT_LT(first.inf, first.cost);
  EXPECT_NEAR(first.cost, (first.inf + first.sup) / 2, 1e-6 * std::fabs(first.cost));
  const Run second = mc();
  EXPECT_EQ(second.cost, first.cost);
  EXPECT_EQ(second.inf, first.inf);
  EXPECT_EQ(second.sup, first.sup);
}

// Where the market orders are small the strategy hardly reacts to them and
// the simulation is sharp: it meets the closed form within its interval and
// the grid's error, across excitation speeds, impacts and an
// initial imbalance. Without order sizes it is deterministic and meets the
// closed form within the grid's error.
TEST_F(HawkesTrading, ClosedFormAgainstSharpSimulations) {
  struct Case {
    double m, kappa, nu, eps, D0, lb0;
  } cases[] = {
      {5.0, 20.0, 0.4, 0.4, -0.005, 100.0},
      {5.0, 8.0, 0.2, 0.1, 0.01, 150.0},
      {0.0, 20.0, 0.4, 0.4, -0.005, 100.0},
  };
  mc_par<long>("N iterations") = 200;
  mc_par<double>("Discretization step") = 0.001;
  for (const Case &c : cases) {
    value("Average Trade") = c.m;
    value("Average Speed") = value("Self Excitation") = c.kappa;
    value("Permanent Impact (others)") = c.nu;
    value("Permanent Impact (self)") = c.eps;
    value("Initial Balance") = c.D0;
    value("Initial Buy Intensity") = c.lb0;
    const Run exact = cf(), sim = mc();
    ASSERT_EQ(exact.status, 0);
    ASSERT_EQ(sim.status, 0);
    const double half = (sim.sup - sim.inf) / 2;
    // What the execution costs beyond the position's value at the initial
    // price (some tens here): the part the impact terms make.
    const double impact = exact.cost + (value("Initial Price") + c.D0) * 1000.0;
    EXPECT_NEAR(sim.cost, exact.cost, 1.5 * half + 2e-3 * std::fabs(impact) + 0.01)
        << c.m << " " << c.kappa << " half-width " << half;
    if (c.m == 0.0) {
      EXPECT_LT(half, 1e-6 * std::fabs(exact.cost));
    }
  }
}

// The optimal trade is continuous where the decay rate of the imbalance
// passes 0 (F and G take their limits 1/2 and 2), and sells the position
// over the horizon when nothing else moves: -X / (rho tau + 2).
TEST_F(HawkesTrading, OptimalTradeLimits) {
  HawkesTradingInputs p = hawkes_trading_inputs(HAWKES_TRADING_model.ModelParams);
  EXPECT_NEAR(hawkes_optimal_trade(p, 1.5, 1000.0, 0.0, 0.0), -1000.0 / (70 * 1.5 + 2), 1e-12);
  p.phi = p.kappa;  // beta = 0
  const double at_zero = hawkes_optimal_trade(p, 1.5, 1000.0, 0.001, 12.0);
  for (double beta : {1e-9, -1e-9, 1e-6, -1e-6}) {
    p.phi = p.kappa - beta;
    EXPECT_NEAR(hawkes_optimal_trade(p, 1.5, 1000.0, 0.001, 12.0), at_zero,
                1e-5 * std::fabs(at_zero))
        << beta;
  }
}

// Outside its domain the closed form writes nothing and says so with
// UNTREATED_CASE; the simulation still prices.
TEST_F(HawkesTrading, ClosedFormOutsideItsDomain) {
  mc_par<long>("N iterations") = 20;
  struct Case {
    double psi, phi;
  } cases[] = {{2e-8, 20.0}, {0.0, 19.0}, {0.0, 20.0 + 2e-8}};
  for (const Case &c : cases) {
    value("Cross Excitation") = c.psi;
    value("Self Excitation") = c.phi;
    const Run exact = cf();
    EXPECT_EQ(exact.status, UNTREATED_CASE) << c.psi << " " << c.phi;
    EXPECT_EQ(exact.cost, -777);
    const Run sim = mc();
    EXPECT_EQ(sim.status, 0);
    EXPECT_TRUE(std::isfinite(sim.cost));
  }
  value("Cross Excitation") = 5e-9;
  value("Self Excitation") = 20.0 + 5e-9;
  EXPECT_EQ(cf().status, 0);
}

// An explosive order flow (self excitation twice the decay speed) is cut at
// its order limit and priced with the orders drawn: a finite cost, no hang.
TEST_F(HawkesTrading, ExplosiveFlowIsCut) {
  value("Self Excitation") = 40.0;
  mc_par<long>("N iterations") = 2;
  mc_par<double>("Discretization step") = 0.01;
  const Run sim = mc();
  EXPECT_EQ(sim.status, 0);
  EXPECT_TRUE(std::isfinite(sim.cost));
  EXPECT_LE(sim.inf, sim.sup);
}

// Refusals: fewer than two paths (no interval), a confidence level outside
// (0, 1), a step that is not positive, and a self permanent impact of 1 or
// more at the model's check (the trade divides by 1 - eps).
TEST_F(HawkesTrading, Refusals) {
  mc_par<long>("N iterations") = 1;
  EXPECT_EQ(mc().status, COMPUTATION_FAILED);
  mc_par<long>("N iterations") = 10;
  for (double alpha : {0.0, 1.0, 1.5}) {
    mc_par<double>("Confidence Value") = alpha;
    EXPECT_EQ(mc().status, COMPUTATION_FAILED) << alpha;
  }
  mc_par<double>("Confidence Value") = 0.95;
  mc_par<double>("Discretization step") = 0.0;
  EXPECT_EQ(mc().status, COMPUTATION_FAILED);
  mc_par<double>("Discretization step") = 0.01;
  EXPECT_EQ(mc().status, 0);
  Planning plan{};
  EXPECT_EQ(HAWKES_TRADING_model.Check(1, &plan, &HAWKES_TRADING_model), 0);
  value("Permanent Impact (self)") = 1.0;
  EXPECT_NE(HAWKES_TRADING_model.Check(1, &plan, &HAWKES_TRADING_model), 0);
}

}  // namespace
