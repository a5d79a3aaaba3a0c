// Merton finite differences and tree: the PIDE solver, the three jump-grid
// schemes and the multinomial tree against the series closed form (also with
// a non-zero jump mean and without jumps), the American put against its
// exercise value, the grid's node count and far field, and the knock-out
// methods against the Black-Scholes barrier formula when jumps vanish.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/MER1D/MER1D_LIM/mer1d_lim.h"
#include "mod/MER1D/MER1D_STD/jump_grid_scheme.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"
#include "mod/MER1D/mer1d.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// The label of the Andersen-Andreasen grid's node count.
constexpr const char *kAaSpaceSteps =
    "SpaceStepNumber MUST be an integer power of 2 (this is not checked for!)";

// Jump intensity, mean and variance of the log jump.
struct Law {
  double lambda, m, v;
};

class Mer1dFd : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(MER1D_model, {STD_family, LIM_family});
  }
  static double &model(const char *label) { return model_par<double>(MER1D_model, label); }
  using Run = MethodRun;
  // Runs the method with the parameters named set to the given values (the
  // others at their defaults).
  static Run run(PricingMethod &met, Option *opt, std::initializer_list<NamedValue> pars = {}) {
    return run_named(met, opt, MER1D_model, pars);
  }
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
  void expect_series(const Law &law);
};

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Black-Scholes call or put with dividend yield q.
double bs(bool call, double S, double K, double T, double r, double q, double s) {
  const double d1 = (std::log(S / K) + (r - q + s * s / 2) * T) / (s * std::sqrt(T));
  const double d2 = d1 - s * std::sqrt(T);
  if (call) return S * std::exp(-q * T) * ncdf(d1) - K * std::exp(-r * T) * ncdf(d2);
  return K * std::exp(-r * T) * ncdf(-d2) - S * std::exp(-q * T) * ncdf(-d1);
}

// Continuously monitored knock-out without rebate by the reflection
// principle: down-and-out call with H <= K, up-and-out put with H >= K.
double bs_knock_out(bool call, double S, double K, double H, double T, double r, double q,
                    double s) {
  const double nu = r - q - s * s / 2;
  const double a = std::pow(H / S, 2 * nu / (s * s));
  return bs(call, S, K, T, r, q, s) - a * bs(call, H * H / S, K, T, r, q, s);
}

// Every standard-option scheme at reduced sizes against the series, for
// calls and puts.
void Mer1dFd::expect_series(const Law &law) {
  struct Scheme {
    PricingMethod *met;
    std::initializer_list<NamedValue> pars;
    // Measured error times about 1.5: for lambda 0.1 (and no jumps), and
    // for lambda 1 with a jump mean of -0.2, whose jump drift is ten times
    // larger and is differenced at first order.
    double tol, tol_skewed;
  };
  const Scheme schemes[] = {
      {&MER1D_STD_FD_ImpExp2,
       {{"Space Discretization Step", 0.004}, {"TimeStepNumber", 100}, {"Explicit Part", 1}},
       0.02,
       0.09},
      {&MER1D_STD_FD_ImpExp2,
       {{"Space Discretization Step", 0.004}, {"TimeStepNumber", 100}, {"Explicit Part", 2}},
       0.02,
       0.04},
      {&MER1D_STD_FD_ImpExp,
       {{"SpaceStepNumber", 600}, {"TimeStepNumber", 50}, {"Boundary Condition", 0}},
       0.03,
       0.14},
      {&MER1D_STD_FD_Explicit, {{"SpaceStepNumber", 300}, {"Boundary Condition", 0}}, 0.06, 0.1},
      {&MER1D_STD_FD_AndersenAndreasen,
       {{kAaSpaceSteps, 1024}, {"TimeStepNumber", 100}, {"Boundary Condition", 0}},
       0.03,
       0.07},
      {&MER1D_STD_TR_MSS_MER, {{"TimeStepNumber", 60}}, 0.05, 0.03},
  };
  model("Lambda") = law.lambda;
  model("Mean of Jumps") = law.m;
  model("Variance of Jumps") = law.v;
  for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
    const Run cf = run(o == &STD_CallEuro ? MER1D_STD_CF_Call_Merton : MER1D_STD_CF_Put_Merton, o);
    ASSERT_EQ(cf.status, 0);
    if (law.lambda == 0.0) {
      const double T = 1.0, r = rate(10.0);
      EXPECT_NEAR(cf.price, bs(o == &STD_CallEuro, 100, 100, T, r, 0.0, 0.2), 1e-9);
    }
    for (const Scheme &s : schemes) {
      const Run fd = run(*s.met, o, s.pars);
      ASSERT_EQ(fd.status, 0) << s.met->Name;
      EXPECT_NEAR(fd.price, cf.price, law.lambda == 1.0 ? s.tol_skewed : s.tol)
          << s.met->Name << " " << o->Name << " lambda " << law.lambda << " m " << law.m;
      EXPECT_NEAR(fd.delta, cf.delta, 0.01) << s.met->Name << " " << o->Name;
    }
  }
}

TEST_F(Mer1dFd, SchemesAgreeWithTheSeries) { expect_series({0.1, 0.0, 0.16}); }
TEST_F(Mer1dFd, SchemesAgreeWithTheSeriesForSkewedJumps) { expect_series({1.0, -0.2, 0.16}); }
// Without jumps the series is Black-Scholes and the schemes its FD/tree.
TEST_F(Mer1dFd, SchemesWithoutJumpsAgreeWithBlackScholes) { expect_series({0.0, 0.0, 0.16}); }

// On one grid the three schemes differ only in the time stepping and the
// jump quadrature: with a skewed jump law, a convolution taken in the wrong
// direction or shifted by a node would show here.
TEST_F(Mer1dFd, SchemesAgreeOnOneGrid) {
  model("Lambda") = 1.0;
  model("Mean of Jumps") = -0.3;
  const double a =
      run(MER1D_STD_FD_ImpExp, &STD_PutEuro,
          {{"SpaceStepNumber", 1024}, {"TimeStepNumber", 100}, {"Boundary Condition", 0}})
          .price;
  const double b = run(MER1D_STD_FD_AndersenAndreasen, &STD_PutEuro,
                       {{kAaSpaceSteps, 1024}, {"TimeStepNumber", 100}, {"Boundary Condition", 0}})
                       .price;
  const double c = run(MER1D_STD_FD_Explicit, &STD_PutEuro,
                       {{"SpaceStepNumber", 1024}, {"Boundary Condition", 0}})
                       .price;
  EXPECT_NEAR(a, b, 0.01);
  EXPECT_NEAR(a, c, 0.01);
}

TEST_F(Mer1dFd, AmericanPutAboveExerciseAndEuropean) {
  model("Spot") = 85.0;
  const double K = 100.0;
  struct Case {
    PricingMethod *met;
    std::initializer_list<NamedValue> pars;
  };
  const Case cases[] = {
      {&MER1D_STD_FD_ImpExp2,
       {{"Space Discretization Step", 0.004}, {"TimeStepNumber", 100}, {"Explicit Part", 1}}},
      {&MER1D_STD_FD_ImpExp,
       {{"SpaceStepNumber", 600}, {"TimeStepNumber", 50}, {"Boundary Condition", 0}}},
      {&MER1D_STD_FD_Explicit, {{"SpaceStepNumber", 300}, {"Boundary Condition", 0}}},
      {&MER1D_STD_FD_AndersenAndreasen,
       {{kAaSpaceSteps, 1024}, {"TimeStepNumber", 100}, {"Boundary Condition", 0}}},
      {&MER1D_STD_TR_MSS_MER, {{"TimeStepNumber", 60}}}};
  const double euro = run(MER1D_STD_CF_Put_Merton, &STD_PutEuro).price;
  double first = 0.0;
  for (const Case &c : cases) {
    const Run am = run(*c.met, &STD_PutAmer, c.pars);
    ASSERT_EQ(am.status, 0) << c.met->Name;
    EXPECT_GE(am.price, K - 85.0 - 1e-12) << c.met->Name;
    EXPECT_GT(am.price, euro + 0.1) << c.met->Name;
    if (first == 0.0) first = am.price;
    EXPECT_NEAR(am.price, first, 0.08) << c.met->Name;
  }
}

// The spot lies between nodes: where the payoff jumps or bends there (a
// digital at its strike), the curve through the nodes around the spot
// falls below the exercise value, which an American price never does.
TEST_F(Mer1dFd, AmericanPriceAtTheSpotIsAtLeastItsExerciseValue) {
  struct Case {
    PricingMethod *met;
    std::initializer_list<NamedValue> pars;
  };
  const Case cases[] = {
      {&MER1D_STD_FD_ImpExp,
       {{"SpaceStepNumber", 600}, {"TimeStepNumber", 50}, {"Boundary Condition", 0}}},
      {&MER1D_STD_FD_Explicit, {{"SpaceStepNumber", 300}, {"Boundary Condition", 0}}},
      {&MER1D_STD_FD_AndersenAndreasen,
       {{kAaSpaceSteps, 1024}, {"TimeStepNumber", 100}, {"Boundary Condition", 0}}}};
  for (const Case &c : cases) {
    // Strike 100, rebate 10: at the strike the holder takes the rebate now.
    const Run at = run(*c.met, &STD_DigitAmer, c.pars);
    ASSERT_EQ(at.status, 0) << c.met->Name;
    EXPECT_EQ(at.price, 10.0) << c.met->Name;
    EXPECT_EQ(at.delta, 0.0) << c.met->Name;
    // Below the strike the option is worth waiting for: less than the
    // rebate, more than the European digital.
    model("Spot") = 97.0;
    const Run below = run(*c.met, &STD_DigitAmer, c.pars);
    const Run euro = run(*c.met, &STD_DigitEuro, c.pars);
    model("Spot") = 100.0;
    ASSERT_EQ(below.status, 0) << c.met->Name;
    EXPECT_LT(below.price, 10.0) << c.met->Name;
    EXPECT_GT(below.price, 10.0 * euro.price) << c.met->Name;
    EXPECT_GT(below.delta, 0.0) << c.met->Name;
  }
}

// Without dividends the American call spread is exercised when the spot
// first reaches the upper strike (a jump over it pays the same cap): it is
// the up-and-out call with the cap paid as rebate at the hit, priced here by
// the knock-out solver. The schemes check exercise at their time steps only,
// a discretely monitored barrier that leaves them low by O(sigma sqrt(dt)):
// four times the steps halve the gap.
TEST_F(Mer1dFd, AmericanCallSpreadApproachesTheCappedKnockOutAsTimeStepsGrow) {
  Option *ko = &LIM_CallUpOutEuro;
  limit(ko) = 110.0;
  rebate(ko) = 10.0;
  lim_strike(ko) = 100.0;
  const Run ref =
      run(MER1D_LIM_FD_ImpExpUpOut, ko,
          {{"Space Discretization Step", 0.002}, {"TimeStepNumber", 200}, {"Explicit Part", 1}});
  ASSERT_EQ(ref.status, 0);
  struct Case {
    PricingMethod *met;
    const char *nodes_label;
    int nodes, steps;
  };
  const Case cases[] = {{&MER1D_STD_FD_ImpExp, "SpaceStepNumber", 600, 100},
                        {&MER1D_STD_FD_AndersenAndreasen, kAaSpaceSteps, 1024, 250}};
  for (const Case &c : cases) {
    const double n = c.nodes, m = c.steps;
    const Run coarse = run(*c.met, &STD_CallSpreadAmer,
                           {{c.nodes_label, n}, {"TimeStepNumber", m}, {"Boundary Condition", 0}});
    const Run fine =
        run(*c.met, &STD_CallSpreadAmer,
            {{c.nodes_label, n}, {"TimeStepNumber", 4 * m}, {"Boundary Condition", 0}});
    ASSERT_EQ(coarse.status, 0) << c.met->Name;
    ASSERT_EQ(fine.status, 0) << c.met->Name;
    EXPECT_LT(coarse.price, ref.price - 0.01 * ref.price) << c.met->Name;
    EXPECT_LT(fine.price, ref.price) << c.met->Name;
    EXPECT_LT(ref.price - fine.price, 0.6 * (ref.price - coarse.price)) << c.met->Name;
  }
}

// The cap 110 fell between two nodes of the jump grid and the explicit
// scheme exercised at the node above it: low by up to 3.7%, swinging with
// the node count (7.0857 at 300 nodes, 6.9553 at 400, 7.0537 at 500).
// The grid is shifted so that a node falls on the cap.
TEST_F(Mer1dFd, ExplicitCallSpreadWithANodeOnTheCap) {
  Option *ko = &LIM_CallUpOutEuro;
  limit(ko) = 110.0;
  rebate(ko) = 10.0;
  lim_strike(ko) = 100.0;
  const Run ref =
      run(MER1D_LIM_FD_ImpExpUpOut, ko,
          {{"Space Discretization Step", 0.002}, {"TimeStepNumber", 200}, {"Explicit Part", 1}});
  ASSERT_EQ(ref.status, 0);
  for (double nodes : {300, 400, 500}) {
    const Run r = run(MER1D_STD_FD_Explicit, &STD_CallSpreadAmer,
                      {{"SpaceStepNumber", nodes}, {"Boundary Condition", 0}});
    ASSERT_EQ(r.status, 0) << nodes;
    EXPECT_NEAR(r.price, ref.price, 3e-3 * ref.price) << nodes;
  }
}

TEST_F(Mer1dFd, JumpGridNodesAndFarField) {
  Mer1dInputs in = mer1d_inputs(STD_PutEuro.OptionParams, MER1D_model.ModelParams);
  JumpGridScheme dirichlet, andreasen;
  ASSERT_EQ(jump_grid_setup(&MER1D_STD_FD_ImpExp, in, false, 1001, 0, 0.0, &dirichlet), 0);
  EXPECT_EQ(dirichlet.J, 1002);
  EXPECT_EQ(static_cast<int>(dirichlet.V.size()), 1002);
  ASSERT_EQ(jump_grid_setup(&MER1D_STD_FD_ImpExp, in, false, 1001, 1, 0.0, &andreasen), 0);
  // The spot node is the last one strictly below log S0.
  const double x = dirichlet.grid.xmin + dirichlet.grid.iS * dirichlet.grid.dx;
  EXPECT_LT(x, std::log(100.0));
  EXPECT_GE(x + dirichlet.grid.dx, std::log(100.0));
  // The far-field choice changes nothing inside the interior: the runs
  // differ only by what flows in from outside.
  const Run d = run(MER1D_STD_FD_ImpExp, &STD_PutEuro,
                    {{"SpaceStepNumber", 600}, {"TimeStepNumber", 50}, {"Boundary Condition", 0}});
  const Run a = run(MER1D_STD_FD_ImpExp, &STD_PutEuro,
                    {{"SpaceStepNumber", 600}, {"TimeStepNumber", 50}, {"Boundary Condition", 1}});
  EXPECT_NEAR(d.price, a.price, 1e-3);
  // Dirichlet far field: the payoff; the other: lines in the spot, which
  // differ from the payoff at least somewhere outside the interior.
  double gap = 0.0;
  for (int i = 0; i < andreasen.J; i++) {
    if (i >= andreasen.lo && i < andreasen.hi) continue;
    EXPECT_EQ(dirichlet.B[i], dirichlet.E[i]);
    gap = std::fmax(gap, std::fabs(andreasen.B[i] - andreasen.E[i]));
  }
  EXPECT_GT(gap, 1e-6);
}

TEST_F(Mer1dFd, AnyPayoffAndPowerOfTwoNodeCounts) {
  // A digital is priced node by node; the transform scheme's node count must
  // be a power of two, as its label says, and another count is refused.
  const Run a = run(MER1D_STD_FD_ImpExp, &STD_DigitEuro,
                    {{"SpaceStepNumber", 600}, {"TimeStepNumber", 50}, {"Boundary Condition", 0}});
  const Run b = run(MER1D_STD_FD_AndersenAndreasen, &STD_DigitEuro,
                    {{kAaSpaceSteps, 1024}, {"TimeStepNumber", 100}, {"Boundary Condition", 0}});
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_NEAR(a.price, b.price, 0.02);
  EXPECT_GT(a.price, 0.0);
  EXPECT_EQ(run(MER1D_STD_FD_AndersenAndreasen, &STD_DigitEuro,
                {{kAaSpaceSteps, 1000}, {"TimeStepNumber", 100}, {"Boundary Condition", 0}})
                .status,
            COMPUTATION_FAILED);
}

// A node count whose step exceeds a fifth of the log-return's standard
// deviation over the maturity (or of a typical jump) is refused before any
// work; the fewest nodes below that step price within a few percent of the
// series, at two volatilities.
TEST_F(Mer1dFd, CoarseGridsAreRefusedAndTheFewestResolvingNodesPriceClose) {
  for (double vol : {0.2, 0.1}) {
    model("Volatility") = vol;
    const Mer1dInputs in = mer1d_inputs(STD_PutEuro.OptionParams, MER1D_model.ModelParams);
    JumpGridScheme wide;
    ASSERT_EQ(jump_grid_setup(&MER1D_STD_FD_ImpExp, in, false, 1001, 0, 0.0, &wide), 0);
    const double most = jump_grid_resolving_step(in);
    ASSERT_LE(wide.grid.dx, most);
    const int fewest = static_cast<int>(std::ceil((wide.grid.xmax - wide.grid.xmin) / most)) + 2;
    JumpGridScheme coarse;
    testing::internal::CaptureStdout();
    const int refused = jump_grid_setup(&MER1D_STD_FD_ImpExp, in, false, fewest / 2, 0, 0.0, &coarse);
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_EQ(refused, COMPUTATION_FAILED);
    EXPECT_NE(screen.find("\"SpaceStepNumber\" is " + std::to_string(fewest / 2) + "; it takes from"),
              std::string::npos)
        << screen;
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      const Run cf =
          run(o == &STD_CallEuro ? MER1D_STD_CF_Call_Merton : MER1D_STD_CF_Put_Merton, o);
      const Run fd = run(MER1D_STD_FD_ImpExp, o,
                         {{"SpaceStepNumber", static_cast<double>(fewest)},
                          {"TimeStepNumber", 200},
                          {"Boundary Condition", 0}});
      ASSERT_EQ(fd.status, 0) << o->Name << " " << fewest;
      EXPECT_NEAR(fd.price, cf.price, 0.05 * cf.price) << o->Name << " volatility " << vol;
    }
  }
}

// Time steps too few are refused with their range: the grids' schemes
// need 8 and at most an eighth of a jump a step (2 steps left the call 7%
// low, 4 steps 7.5% with Lambda 1), the lattice's jump offsets must reach
// all but a hundredth of the jumps (8 steps left the call 5% low). At the
// lower end each prices within 5% of the series, for two laws and two
// maturities.
TEST_F(Mer1dFd, TimeStepsBelowTheLawAreRefusedAndTheFewestPriceClose) {
  struct Scheme {
    PricingMethod *met;
    std::initializer_list<NamedValue> sizes;
  };
  const Scheme schemes[] = {
      {&MER1D_STD_FD_ImpExp, {{"SpaceStepNumber", 600}, {"Boundary Condition", 0}}},
      {&MER1D_STD_FD_AndersenAndreasen, {{kAaSpaceSteps, 1024}, {"Boundary Condition", 0}}},
      {&MER1D_STD_TR_MSS_MER, {}},
  };
  struct Case {
    Law law;
    double T;
  };
  for (const Case &c : {Case{{0.1, 0.0, 0.16}, 1.0}, Case{{1.0, -0.2, 0.16}, 3.0}}) {
    SetUp();
    model("Lambda") = c.law.lambda;
    model("Mean of Jumps") = c.law.m;
    model("Variance of Jumps") = c.law.v;
    STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = c.T;
    const Run cf = run(MER1D_STD_CF_Call_Merton, &STD_CallEuro);
    ASSERT_EQ(cf.status, 0);
    for (const Scheme &s : schemes) {
      SCOPED_TRACE(testing::Message() << s.met->Name << " lambda " << c.law.lambda);
      // The method at its defaults but for the sizes given and the steps.
      const auto at_steps = [&](int steps, std::string *screen) {
        s.met->init = 0;
        s.met->Init(s.met, &STD_CallEuro);
        set_pars(*s.met, s.sizes);
        par_value<int>(*s.met, "TimeStepNumber") = steps;
        const MethodRun r = compute_silenced(*s.met, &STD_CallEuro, MER1D_model, screen);
        s.met->init = 0;
        s.met->Init(s.met, &STD_CallEuro);
        return r;
      };
      std::string screen;
      EXPECT_EQ(at_steps(2, &screen).status, COMPUTATION_FAILED);
      const size_t at = screen.find("it takes from ");
      ASSERT_NE(at, std::string::npos) << screen;
      const int least = std::atoi(screen.c_str() + at + 14);
      ASSERT_GE(least, 3) << screen;
      EXPECT_EQ(at_steps(least - 1, nullptr).status, COMPUTATION_FAILED);
      const MethodRun low = at_steps(least, nullptr);
      ASSERT_EQ(low.status, 0);
      EXPECT_NEAR(low.price, cf.price, 0.05 * cf.price) << least;
    }
  }
}

TEST_F(Mer1dFd, BadInputIsRefused) {
  model("Variance of Jumps") = 0.0;  // jumps of fixed size: no density
  EXPECT_EQ(run(MER1D_STD_FD_ImpExp, &STD_PutEuro,
                {{"SpaceStepNumber", 600}, {"TimeStepNumber", 50}, {"Boundary Condition", 0}})
                .status,
            UNTREATED_CASE);
  model("Variance of Jumps") = 0.16;
  model("Volatility") = 0.0;
  EXPECT_EQ(run(MER1D_STD_TR_MSS_MER, &STD_PutEuro, {{"TimeStepNumber", 40}}).status,
            UNTREATED_CASE);
  model("Volatility") = 0.2;
  EXPECT_EQ(
      run(MER1D_STD_FD_ImpExp2, &STD_PutEuro,
          {{"Space Discretization Step", -0.01}, {"TimeStepNumber", 100}, {"Explicit Part", 1}})
          .status,
      UNTREATED_CASE);
}

// Without jumps, knock-out prices approach the Black-Scholes barrier formula.
TEST_F(Mer1dFd, KnockOutAgainstBlackScholesBarrier) {
  model("Lambda") = 0.0;
  const double r = rate(10.0);
  struct Case {
    PricingMethod *met;
    Option *opt;
    bool call;
    double H, K;
  };
  const Case cases[] = {{&MER1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro, true, 85.0, 100.0},
                        {&MER1D_LIM_FD_ImpExpUpOut, &LIM_PutUpOutEuro, false, 120.0, 100.0}};
  for (const Case &c : cases) {
    limit(c.opt) = c.H;
    rebate(c.opt) = 0.0;
    lim_strike(c.opt) = c.K;
    const Run fd =
        run(*c.met, c.opt,
            {{"Space Discretization Step", 0.004}, {"TimeStepNumber", 100}, {"Explicit Part", 1}});
    ASSERT_EQ(fd.status, 0) << c.met->Name;
    EXPECT_NEAR(fd.price, bs_knock_out(c.call, 100, c.K, c.H, 1.0, r, 0.0, 0.2), 0.02)
        << c.met->Name;
    // A barrier at the spot knocks out at once: the rebate.
    limit(c.opt) = 100.0;
    const Run hit =
        run(*c.met, c.opt,
            {{"Space Discretization Step", 0.004}, {"TimeStepNumber", 100}, {"Explicit Part", 1}});
    EXPECT_EQ(hit.status, 0);
    EXPECT_EQ(hit.delta, 0.0);
    EXPECT_EQ(hit.price, 0.0);
  }
  // With jumps, a knock-out call stays below the vanilla call.
  limit(&LIM_CallDownOutEuro) = 85.0;
  rebate(&LIM_CallDownOutEuro) = 0.0;
  model("Lambda") = 1.0;
  model("Mean of Jumps") = -0.2;
  const Run ko =
      run(MER1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro,
          {{"Space Discretization Step", 0.004}, {"TimeStepNumber", 100}, {"Explicit Part", 1}});
  ASSERT_EQ(ko.status, 0);
  EXPECT_GT(ko.price, 0.0);
  EXPECT_LT(ko.price, run(MER1D_STD_CF_Call_Merton, &STD_CallEuro).price);
}

}  // namespace
