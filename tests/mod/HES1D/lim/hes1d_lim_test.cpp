// Knock-out barrier options under Heston: the offering of each method, the
// methods against the vanilla closed form when the barrier is out of reach,
// against each other on an up-and-out call and an American put, the Monte
// Carlo against the plain simulation on the same draws, the grids, and an
// already knocked-out spot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/HES1D/HES1D_LIM/hes1d_lim.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Hes1dLim : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(HES1D_model, {LIM_family, STD_family});
    reset_methods(HES1D_LIM_methods, &LIM_CallUpOutEuro);
    HES1D_STD_MC_Alfonsi_Heston.init = 0;
    HES1D_STD_MC_Alfonsi_Heston.Init(&HES1D_STD_MC_Alfonsi_Heston, &STD_CallEuro);
  }
  static double &model(const char *label) { return par_value<double>(HES1D_model, label); }
  static double &level(Option *o) {
    return o->OptionParams[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE;
  }
  static double &strike(Option *o) {
    return o->OptionParams[LIM_PAYOFF].Vvalue.V_NUMFUNC_1->Par[LIM_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[LIM_MATURITY].Vvalue.V_DOUBLE; }
  static void set_barrier(Option *o, double L, double K, double R) {
    level(o) = L;
    strike(o) = K;
    rebate(o) = R;
  }
  struct Run {
    int status;
    double price, delta, err;
  };
  // The price error reads 0 for the methods that give none.
  static Run run(PricingMethod &m, Option *o) {
    mark_results(m);
    const int status = m.Compute(o->OptionParams, HES1D_model.ModelParams, &m);
    return {status, res_value<double>(m, "Price"), res_value<double>(m, "Delta"),
            has_res(m, "Error Price") ? res_value<double>(m, "Error Price") : 0.0};
  }
  // Heston's formula at the model's values for the option's strike.
  static double vanilla(Option *o) {
    const Hes1dLimInputs in = hes1d_lim_inputs(o->OptionParams, HES1D_model.ModelParams);
    const Hes1dInputs &m = in.m;
    double p = 0, d = 0;
    const Hes1dFormulaInputs f{.S = m.S,
                               .K = m.K(),
                               .T = m.T,
                               .r = m.r,
                               .divid = m.q,
                               .v = m.V0,
                               .kappa = m.kappa,
                               .theta = m.theta,
                               .sigma = m.sigma,
                               .rho = m.rho};
    const int st = m.is_call() ? CFCallHeston(f, &p, &d) : CFPutHeston(f, &p, &d);
    EXPECT_EQ(st, 0);
    return p;
  }
};

PricingMethod &wh() { return HES1D_LIM_AP_fastwhbar_hes; }
PricingMethod &tree() { return HES1D_LIM_FD_HYBRIDTREE_BarrierHeston; }
PricingMethod &lines() { return HES1D_LIM_FD_CHIARELLA_BarrierHeston; }
PricingMethod &mc() { return HES1D_LIM_MC_Alfonsi_HestonOut; }

TEST_F(Hes1dLim, EachMethodOffersItsKnockOutOptionsAndTheMixNeedsTimeToMaturity) {
  const std::vector<std::string> euro_out = {"CallDownOutEuro", "PutDownOutEuro", "CallUpOutEuro",
                                             "PutUpOutEuro"};
  const std::vector<std::string> up_out = {"CallUpOutEuro", "PutUpOutEuro", "CallUpOutAmer",
                                           "PutUpOutAmer"};
  const auto in = [](const std::vector<std::string> &v, const std::string &s) {
    for (const auto &x : v)
      if (x == s) return true;
    return false;
  };
  for (Option **o = LIM_family; *o != nullptr; o++) {
    const std::string name = (*o)->Name;
    SCOPED_TRACE(name);
    const bool knock_out = name.find("Out") != std::string::npos && name.rfind("Parisian", 0) != 0;
    EXPECT_EQ(wh().ChkOpt(*o, &HES1D_model) == 0, in(euro_out, name));
    EXPECT_EQ(mc().ChkOpt(*o, &HES1D_model) == 0, in(euro_out, name));
    EXPECT_EQ(lines().ChkOpt(*o, &HES1D_model) == 0, in(up_out, name));
    EXPECT_EQ(tree().ChkOpt(*o, &HES1D_model) == 0, knock_out);
  }
  std::vector<std::string> menu;
  for (PricingMethod **m = HES1D_LIM_methods; *m != nullptr; m++) menu.push_back((*m)->Name);
  EXPECT_EQ(menu, (std::vector<std::string>{"AP_FastWHBar_HES", "FD_BRIANICARAMELLINOZANETTE",
                                            "FD_CHIARELLA", "MC_Alfonsi_Out"}));
  EXPECT_EQ(HES1D_LIM_ChkMix(&LIM_CallUpOutEuro, &HES1D_model), 0);
  model("Current Date") = maturity(&LIM_CallUpOutEuro);
  EXPECT_EQ(HES1D_LIM_ChkMix(&LIM_CallUpOutEuro, &HES1D_model), 1);
}

// A barrier out of reach: each method within 1 % of Heston's formula (the
// Monte Carlo within 4 of its errors).
TEST_F(Hes1dLim, FarBarrierGivesTheVanillaPrice) {
  // The far barrier stretches the grids: enough space steps for 1 %.
  set_par(tree(), "N steps time", 25);
  set_par(tree(), "N steps space", 1000);
  set_par(lines(), "N steps time", 10);
  set_par(lines(), "N steps space", 600);
  set_par(lines(), "N steps volatility", 100);
  set_par(mc(), "N iterations", 20000);
  set_par(mc(), "TimeStepNumber", 20);
  struct Case {
    Option *o;
    double L;
    PricingMethod *m;
  } cases[] = {
      {&LIM_CallDownOutEuro, 1.0, &tree()},  {&LIM_PutDownOutEuro, 1.0, &tree()},
      {&LIM_CallDownOutEuro, 1.0, &mc()},    {&LIM_PutDownOutEuro, 1.0, &mc()},
      {&LIM_CallUpOutEuro, 1000.0, &tree()}, {&LIM_CallUpOutEuro, 1000.0, &lines()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.m->Name) + " " + c.o->Name);
    set_barrier(c.o, c.L, 100.0, 0.0);
    const double ref = vanilla(c.o);
    const Run r = run(*c.m, c.o);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, ref, c.m == &mc() ? 4 * r.err : 0.01 * ref);
  }
}

// The Wiener-Hopf chain against the Heston equation with the barrier as a
// grid edge (tools/references/hes1d_barrier_pde.cpp on 801 x 81 nodes, an independent
// route that the hybrid tree meets within 0.01 %) at sizes below the
// defaults (16 states, 150 steps): within 0.7 % on the calls (measured
// -0.6 % and -0.05 %), and the down-and-out put within 0.025 and its delta
// within 0.015 (the calls' deltas within 0.01).
// That put was damped by e^(-2x) like a call above a down barrier, which
// multiplied the pricer's rounding by e^(2x) when the value was read back:
// its delta came out with the wrong sign on a far barrier.
TEST_F(Hes1dLim, WienerHopfChainAgreesWithTheBarrierEquation) {
  set_par(wh(), "TimeStepNumber", 150);
  set_par(wh(), "Number of the states", 16);
  struct Case {
    Option *o;
    double L, R, price, delta, tol, delta_tol;
  } cases[] = {
      {&LIM_CallUpOutEuro, 130.0, 5.0, 7.286818, 0.552423, 0.007 * 7.286818, 0.01},
      {&LIM_CallDownOutEuro, 90.0, 10.0, 9.985700, 0.758671, 0.007 * 9.985700, 0.01},
      {&LIM_PutDownOutEuro, 90.0, 10.0, 0.688222, -0.183024, 0.025, 0.015},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.o->Name) + " " + std::to_string(c.L));
    set_barrier(c.o, c.L, 100.0, c.R);
    const Run r = run(wh(), c.o);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, c.price, c.tol);
    EXPECT_NEAR(r.delta, c.delta, c.delta_tol);
  }
  // A barrier so far that the log-price grid does not reach the spot: the
  // method fails rather than report the grid's 0 as a price.
  set_barrier(&LIM_CallDownOutEuro, 1.0, 100.0, 0.0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(wh(), &LIM_CallDownOutEuro).status, COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Spot 100 lies outside the log-price grid"),
            std::string::npos);
}

// The chain converges to the Heston barrier price as states are added, and
// its time steps are settled at a few dozen: the defaults' down-and-out
// call (the barrier equation above) and an up-and-out put with a rebate on
// a skewed market (V0 = theta 0.04, kappa 2, sigma 0.3, rho -0.5, 5 %;
// strike 100, barrier 115, rebate 2: the barrier equation of
// tools/references/hes1d_barrier_pde.cpp on 801 x 81 nodes, 5.991351). The
// chain's rates grow like the square of the number of states: with its
// moves read off the previous time level, the call fell from 9.96 at 30
// states to 9.68 at 60 and 8.73 at 120 (800 steps), and settled only as
// the steps grew with the states.
TEST_F(Hes1dLim, WienerHopfChainConvergesAsStatesAreAdded) {
  set_par(wh(), "Space Discretization Step", 0.01);
  set_par(wh(), "TimeStepNumber", 20);
  struct Case {
    Option *o;
    double L, R, ref;
    bool skewed;
  } cases[] = {{&LIM_CallDownOutEuro, 90.0, 10.0, 9.985700, false},
               {&LIM_PutUpOutEuro, 115.0, 2.0, 5.991351, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.o->Name);
    if (c.skewed) {
      model("Annual Interest Rate") = 5.0;
      model("Current Variance") = model("Long-Run Variance") = 0.04;
      model("Volatility of Variance") = 0.3;
      model("Rho") = -0.5;
    }
    set_barrier(c.o, c.L, 100.0, c.R);
    double previous = 0.0;
    for (int states : {16, 32, 64}) {
      SCOPED_TRACE(states);
      set_par(wh(), "Number of the states", states);
      const Run r = run(wh(), c.o);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.price, c.ref, (states == 64 ? 0.002 : 0.006) * c.ref);
      if (states == 64) {
        EXPECT_NEAR(r.price, previous, 0.002 * c.ref);
      }
      previous = r.price;
    }
  }
  // Half the time steps move the price by less than 0.04% of it.
  set_par(wh(), "TimeStepNumber", 10);
  const Run coarse = run(wh(), &LIM_PutUpOutEuro);
  ASSERT_EQ(coarse.status, 0);
  set_par(wh(), "TimeStepNumber", 20);
  EXPECT_NEAR(coarse.price, run(wh(), &LIM_PutUpOutEuro).price, 2.5e-3);
}

// With no path near the barrier the knock-out simulation draws what the
// plain one draws, path by path: the same price up to rounding.
TEST_F(Hes1dLim, MonteCarloWithAnUnreachedBarrierIsThePlainSimulation) {
  for (int order : {1, 2}) {
    SCOPED_TRACE(order);
    for (PricingMethod *m : {&mc(), &HES1D_STD_MC_Alfonsi_Heston}) {
      set_par(*m, "N iterations", 3000);
      set_par(*m, "TimeStepNumber", 20);
      set_par(*m, "Cir Order", order);
    }
    set_barrier(&LIM_CallDownOutEuro, 1.0, 100.0, 0.0);
    STD_CallEuro.OptionParams[STD_PAYOFF]
        .Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE = 100.0;
    STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = maturity(&LIM_CallDownOutEuro);
    const Run out = run(mc(), &LIM_CallDownOutEuro);
    const Run plain = run(HES1D_STD_MC_Alfonsi_Heston, &STD_CallEuro);
    ASSERT_EQ(out.status, 0);
    ASSERT_EQ(plain.status, 0);
    EXPECT_NEAR(out.price, plain.price, 1e-12 * plain.price);
    EXPECT_NEAR(out.err, plain.err, 1e-9 * plain.err);
  }
}

// The barrier is monitored continuously. With a nearly constant variance
// (V0 = theta, a tiny volatility of variance) the model is Black-Scholes at
// the volatility sqrt(V0), where the continuously monitored up-and-out put
// with its rebate paid at the hit has the Reiner-Rubinstein closed form; a
// barrier tested only at the 25 steps' ends would leave the price some 3 %
// below it (more paths survive and the rebate of 10 is paid less often).
TEST_F(Hes1dLim, MonteCarloMonitorsTheBarrierContinuously) {
  model("Current Variance") = model("Long-Run Variance") = 0.04;
  model("Volatility of Variance") = 1e-4;
  set_barrier(&LIM_PutUpOutEuro, 110.0, 100.0, 10.0);
  maturity(&LIM_PutUpOutEuro) = 1.0;
  set_par(mc(), "N iterations", 20000);
  set_par(mc(), "TimeStepNumber", 25);
  const Run m = run(mc(), &LIM_PutUpOutEuro);
  ASSERT_EQ(m.status, 0);
  double cf = 0, cf_delta = 0;
  bs1d_lim_reiner_rubinstein(BS1D_LIM_PUT_UP_OUT, 100.0, 100.0, 110.0, 10.0, 1.0, std::log(1.1),
                             0.0, 0.2, &cf, &cf_delta);
  EXPECT_NEAR(m.price, cf, 3 * m.err + 0.005 * cf);
  EXPECT_NEAR(m.delta, cf_delta, 0.05);
}

// An up-and-out call near the money: the method of lines, the hybrid tree
// and the simulation agree (modest sizes; the figures at the default sizes
// are in the notes of the branch).
TEST_F(Hes1dLim, UpAndOutCallAgreesAcrossMethods) {
  set_barrier(&LIM_CallUpOutEuro, 130.0, 100.0, 0.0);
  set_par(tree(), "N steps time", 50);
  set_par(tree(), "N steps space", 300);
  set_par(lines(), "N steps time", 20);
  set_par(lines(), "N steps space", 200);
  set_par(lines(), "N steps volatility", 100);
  set_par(mc(), "N iterations", 20000);
  set_par(mc(), "TimeStepNumber", 100);
  const Run t = run(tree(), &LIM_CallUpOutEuro), l = run(lines(), &LIM_CallUpOutEuro),
            m = run(mc(), &LIM_CallUpOutEuro);
  ASSERT_EQ(t.status, 0);
  ASSERT_EQ(l.status, 0);
  ASSERT_EQ(m.status, 0);
  std::printf("tree %.5f %.5f lines %.5f %.5f mc %.5f %.5f +- %.5f\n", t.price, t.delta, l.price,
              l.delta, m.price, m.delta, m.err);
  EXPECT_NEAR(l.price, t.price, 0.05 * t.price);
  // The method of lines sits some 2.5 % above the tree at these sizes.
  EXPECT_NEAR(m.price, t.price, 3 * m.err + 0.03 * t.price);
  EXPECT_LT(t.price, vanilla(&LIM_CallUpOutEuro));
}

// The up-and-out put of the method of lines: its lower end (0.6 S0, deep in
// the money) holds the discounted intrinsic value, not 0. Its variance grid
// puts V0 on the first line, which leaves it some 8 % above the tree on this
// small put (the notes of the branch give the figures as lines are added).
TEST_F(Hes1dLim, MethodOfLinesPutStaysNearTheTree) {
  set_barrier(&LIM_PutUpOutEuro, 120.0, 100.0, 0.0);
  set_par(tree(), "N steps time", 50);
  set_par(tree(), "N steps space", 300);
  set_par(lines(), "N steps time", 20);
  set_par(lines(), "N steps space", 200);
  set_par(lines(), "N steps volatility", 100);
  const Run t = run(tree(), &LIM_PutUpOutEuro), l = run(lines(), &LIM_PutUpOutEuro);
  ASSERT_EQ(t.status, 0);
  ASSERT_EQ(l.status, 0);
  EXPECT_NEAR(l.price, t.price, 0.10 * t.price);
  EXPECT_NEAR(l.delta, t.delta, 0.15 * std::fabs(t.delta));
  EXPECT_LT(t.price, vanilla(&LIM_PutUpOutEuro));
}

TEST_F(Hes1dLim, GridsOfTheTwoFiniteDifferenceMethods) {
  int seg[4];
  ASSERT_EQ(hes1d_lim_chiarella_segments(500, seg), 0);
  EXPECT_EQ(std::vector<int>(seg, seg + 4), (std::vector<int>{50, 200, 50, 200}));
  EXPECT_NE(hes1d_lim_chiarella_segments(5, seg), 0);
  std::vector<double> S;
  ASSERT_EQ(hes1d_lim_chiarella_grid(100.0, 100.0, 130.0, 500, &S), 0);
  ASSERT_EQ(S.size(), 501u);
  for (auto [node, value] :
       {std::pair{0, 60.0}, {50, 95.0}, {250, 105.0}, {300, 127.4}, {500, 130.0}})
    EXPECT_NEAR(S[node], value, 1e-12) << node;
  for (size_t i = 1; i < S.size(); i++) EXPECT_LT(S[i - 1], S[i]) << i;
  // A strike so close to the barrier that 1.05 K passes it: no grid.
  EXPECT_NE(hes1d_lim_chiarella_grid(100.0, 125.0, 130.0, 500, &S), 0);

  // Hybrid grids: the barrier is the first (down) or last (up) node; with
  // rho = 0 every variance node has the same grid, and the interpolation
  // returns node values exactly (and any quadratic exactly).
  model("Rho") = 0.0;
  for (Option *o : {&LIM_CallDownOutEuro, &LIM_PutUpOutEuro}) {
    SCOPED_TRACE(o->Name);
    level(o) = o == &LIM_CallDownOutEuro ? 80.0 : 120.0;
    const Hes1dLimInputs in = hes1d_lim_inputs(o->OptionParams, HES1D_model.ModelParams);
    const int N = 40;
    std::vector<double> y1(N + 1), y2(N + 1), P(N + 1);
    hes1d_lim_hybrid_grid(in, 0.01, N, y1.data());
    hes1d_lim_hybrid_grid(in, 0.3, N, y2.data());
    EXPECT_EQ(y1, y2);
    EXPECT_DOUBLE_EQ(in.up ? y1[N] : y1[0], std::log(in.L));
    for (int j = 0; j <= N; j++) P[j] = 2.0 + 3.0 * y1[j] - y1[j] * y1[j];
    int idx = 0;
    for (int j = 0; j <= N; j++)
      EXPECT_NEAR(hes1d_lim_quadratic_interpolation(y1.data(), P.data(), N, y1[j], &idx), P[j],
                  1e-14);
    idx = 0;
    for (int j = 0; j < N - 2; j++) {
      const double x = 0.5 * (y1[j] + y1[j + 1]);
      EXPECT_NEAR(hes1d_lim_quadratic_interpolation(y1.data(), P.data(), N, x, &idx),
                  2.0 + 3.0 * x - x * x, 1e-12);
    }
  }
}

// A spot at or beyond the barrier at the current date: every method
// returns the rebate (the simulation pays it on every path, delta 0).
TEST_F(Hes1dLim, SpotBeyondTheBarrierReturnsTheRebate) {
  set_par(mc(), "N iterations", 1000);
  struct Case {
    Option *o;
    double L;
    PricingMethod *m;
  } cases[] = {{&LIM_CallDownOutEuro, 110.0, &tree()}, {&LIM_PutDownOutAmer, 100.0, &tree()},
               {&LIM_CallUpOutEuro, 90.0, &lines()},   {&LIM_PutUpOutAmer, 100.0, &lines()},
               {&LIM_CallDownOutEuro, 110.0, &mc()},   {&LIM_PutUpOutEuro, 90.0, &mc()},
               {&LIM_PutDownOutEuro, 100.0, &wh()},    {&LIM_CallUpOutEuro, 90.0, &wh()}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.m->Name) + " " + c.o->Name);
    set_barrier(c.o, c.L, 100.0, 3.0);
    const Run r = run(*c.m, c.o);
    ASSERT_EQ(r.status, 0);
    EXPECT_DOUBLE_EQ(r.price, 3.0);
    EXPECT_EQ(r.delta, 0.0);
  }
}

TEST_F(Hes1dLim, RefusesWhatTheSchemesCannotRun) {
  set_barrier(&LIM_CallUpOutEuro, 130.0, 100.0, 0.0);
  set_par(lines(), "N steps volatility", 2);
  EXPECT_EQ(run(lines(), &LIM_CallUpOutEuro).status, STEP_NUMBER_TOO_SMALL);
  set_par(tree(), "N steps space", 2);
  EXPECT_EQ(run(tree(), &LIM_CallUpOutEuro).status, STEP_NUMBER_TOO_SMALL);
  set_barrier(&LIM_CallUpOutEuro, 130.0, 125.0, 0.0);
  set_par(lines(), "N steps volatility", 10);
  EXPECT_EQ(run(lines(), &LIM_CallUpOutEuro).status, COMPUTATION_FAILED);
  model("Volatility of Variance") = 0.0;
  set_par(tree(), "N steps space", 50);
  EXPECT_EQ(run(tree(), &LIM_CallUpOutEuro).status, COMPUTATION_FAILED);
  EXPECT_EQ(run(wh(), &LIM_CallUpOutEuro).status, COMPUTATION_FAILED);
  set_par(mc(), "Delta Increment Rel", 0.0);
  model("Volatility of Variance") = 0.2;
  EXPECT_EQ(run(mc(), &LIM_CallUpOutEuro).status, COMPUTATION_FAILED);
  set_par(wh(), "Number of the states", 1);
  EXPECT_EQ(run(wh(), &LIM_CallUpOutEuro).status, STEP_NUMBER_TOO_SMALL);
  set_par(wh(), "Number of the states", 20);
  model("Mean Reversion") = 0.0;
  EXPECT_EQ(run(wh(), &LIM_CallUpOutEuro).status, COMPUTATION_FAILED);
}

}  // namespace
