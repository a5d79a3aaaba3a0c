// The two-asset finite-difference methods: grid constants and step counts,
// the grid solvers against direct checks (tridiagonal lines, V-cycles,
// policy iteration), European schemes against the closed forms with their
// convergence, American schemes against each other and the European bound,
// option offering and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_fd.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/BS2D/bs2d.h"
#include "opt/STD2D/STD2D.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Bs2dFdTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS2D_model, {STD2D_family});
  }
  static double &par(const char *label) { return model_par<double>(BS2D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD2D_PAYOFF]
        .Vvalue.V_NUMFUNC_2->Par[STD2D_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
  struct Run {
    int status;
    double price, delta1, delta2;
  };
  // Runs the method from its defaults with the parameters named set to the
  // values given.
  static Run run(PricingMethod &met, Option *opt, const std::vector<NamedValue> &pars = {}) {
    met.init = 0;
    met.Init(&met, opt);
    set_pars(met, pars);
    mark_results(met);
    testing::internal::CaptureStdout();
    const int status = met.Compute(opt->OptionParams, BS2D_model.ModelParams, &met);
    last_output = testing::internal::GetCapturedStdout();
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta1"),
            res_value<double>(met, "Delta2")};
  }
  static inline std::string last_output;
};

// ---- constants, grids and counts -------------------------------------------

TEST_F(Bs2dFdTest, GridConstantsAndStepCounts) {
  EXPECT_EQ(BS2D_FD_CL, 4.0147348170157295);
  // sigma1 = 0.2 and mu1 = r - q1 - sigma1^2/2 = 0 over one year.
  Bs2dInputs in{};
  in.m = {100, 100, 0.2, 0.3, 0, 0.02, 0, 0, 0, 0, 0};
  in.T = 1;
  const Bs2dLogGrid g(in, 10);
  EXPECT_NEAR(g.L1, 0.8029469634031459, 1e-15);
  EXPECT_NEAR(g.h1, 2 * 0.8029469634031459 / 10, 1e-15);
  // The Brownian grid spans c_L whatever the volatilities.
  EXPECT_NEAR(Bs2dBrownianGrid(in, 10).L, BS2D_FD_CL, 1e-15);

  double k = 0;
  EXPECT_EQ(bs2d_fd_explicit_steps(100, 1.0, std::log(1.05), &k), 310);
  // Five space steps or fewer take no time step, whatever tau and r >= 0
  // (tau/k = (2 - r h^2) N^2/(4 c_L^2) < 1; a non-positive k takes none).
  for (int N = 2; N <= 5; N++)
    for (double tau : {0.1, 1.0, 30.0})
      for (double r : {0.0, 0.05, 0.2}) EXPECT_EQ(bs2d_fd_explicit_steps(N, tau, r, &k), 0);
  EXPECT_EQ(bs2d_fd_explicit_steps(6, 1.0, 0.0, &k), 1);

  EXPECT_EQ(bs2d_fd_multigrid_size(2), 8);
  EXPECT_EQ(bs2d_fd_multigrid_size(5), 64);
}

// The grids of the two-asset schemes take 2 steps per standard deviation
// over their 2 c_L deviations (18 on the Brownian grid): a coarser one,
// whose explicit step would exceed the maturity and leave the payoff, is
// refused with the range; an odd count takes the next even one (the spot
// on the middle node), where 19 steps priced 2% below 18 and 20.
TEST_F(Bs2dFdTest, GridsBelowTheLawScaleAreRefused) {
  for (PricingMethod *met : {&BS2D_STD2D_FD_Explicit, &BS2D_STD2D_FD_Adi}) {
    const char *param = met == &BS2D_STD2D_FD_Explicit ? "StepNumber" : "SpaceStep";
    for (int n : {4, 17}) {
      const Run a = run(*met, &STD2D_CallMaximumEuro, {{param, n}});
      EXPECT_NE(a.status, 0) << met->Name << " " << n;
      EXPECT_NE(last_output.find("takes from 18 to"), std::string::npos) << last_output;
    }
    const Run even = run(*met, &STD2D_CallMaximumEuro, {{param, 20}});
    const Run odd = run(*met, &STD2D_CallMaximumEuro, {{param, 19}});
    ASSERT_EQ(even.status, 0) << met->Name;
    EXPECT_EQ(odd.price, even.price) << met->Name;
  }
}

// ---- grid solvers -----------------------------------------------------------

TEST(Bs2dFdSolvers, TridiagonalLinesInBothDirections) {
  const int N = 7;
  const double a = -0.3, b = 1.9, c = -0.45;
  Bs2dGrid x(N);
  for (int i = 1; i < N; i++)
    for (int j = 1; j < N; j++) x(i, j) = std::sin(1.3 * i + 0.7 * j * j);
  for (int direction : {1, 2}) {
    // y = T x along the direction's lines, boundary values counted as 0.
    Bs2dGrid y(N);
    auto at = [&](Bs2dGrid &g, int line, int m) -> double & {
      return direction == 1 ? g(m, line) : g(line, m);
    };
    for (int l = 1; l < N; l++)
      for (int m = 1; m < N; m++)
        at(y, l, m) = a * at(x, l, m - 1) + b * at(x, l, m) + c * at(x, l, m + 1);
    tri(y, direction, N, a, b, c);
    for (int i = 1; i < N; i++)
      for (int j = 1; j < N; j++) EXPECT_NEAR(y(i, j), x(i, j), 1e-13) << direction;
  }
  // One interior node: a system of size 1.
  Bs2dGrid one(2);
  one(1, 1) = 3.0;
  tri(one, 2, 2, a, b, c);
  EXPECT_NEAR(one(1, 1), 3.0 / b, 1e-15);
}

// Largest |A u - f| over the interior for the five-point operator (D, w)
// given node-wise.
double residual(const Bs2dGrid &u, const Bs2dGrid &f, const Bs2dGrid &D, const Bs2dGrid &w) {
  double worst = 0;
  for (int i = 1; i < u.N; i++)
    for (int j = 1; j < u.N; j++)
      worst = std::max(
          worst,
          std::fabs(D(i, j) * u(i, j) +
                    w(i, j) * (u(i - 1, j) + u(i + 1, j) + u(i, j - 1) + u(i, j + 1)) - f(i, j)));
  return worst;
}

TEST(Bs2dFdSolvers, VCyclesSolveTheImplicitSystem) {
  const int G = 4, N = 32, M = 10;
  const double tau = 1, r = 0.05, k = tau / M, h = 2 * BS2D_FD_CL / N;
  const Bs2dGrid D(N, 1 + r * k + 2 * k / (h * h)), w(N, -k / (2 * h * h));
  Bs2dGrid f(N), u(N);
  for (int i = 1; i < N; i++)
    for (int j = 1; j < N; j++) f(i, j) = std::max(0.0, 1.0 - 0.05 * (i + j)) + 0.01 * i;
  double before = residual(u, f, D, w);
  for (int cycle = 0; cycle < 12; cycle++) {
    MGM2(G, u, f, M, tau, r);
    const double after = residual(u, f, D, w);
    if (before > 1e-13) {
      EXPECT_LT(after, 0.3 * before) << cycle;
    }
    before = after;
  }
  EXPECT_LT(before, 1e-10);

  // Node-wise coefficients: a policy system with exercise nodes.
  Bs2dGrid diag = D, weight = w, v(N);
  for (int i = 1; i < N; i++)
    for (int j = 1; j < N / 3; j++) {
      diag(i, j) = 1;
      weight(i, j) = 0;
    }
  for (int cycle = 0; cycle < 40; cycle++) MGM22(G, v, f, diag, weight, N);
  EXPECT_LT(residual(v, f, diag, weight), 1e-9);

  // Level 0 with a zero right-hand side leaves a zero correction.
  Bs2dGrid e(2), zero(2);
  MGM2(0, e, zero, M, tau, r);
  EXPECT_EQ(e(1, 1), 0.0);
}

// Policy iteration solves the obstacle problem min(u - g, A u - b) = 0;
// capped at one policy of one sweep it reports that it stopped short.
TEST(Bs2dFdSolvers, PolicyIterationSolvesTheObstacleProblem) {
  const int N = 24;
  const double k = 0.05, h = 2 * BS2D_FD_CL / N;
  const double D = 1 + 0.05 * k + 2 * k / (h * h), w = -k / (2 * h * h);
  Bs2dGrid g(N), b(N), u(N);
  for (int i = 1; i < N; i++)
    for (int j = 1; j < N; j++) {
      g(i, j) = std::max(0.0, 10.0 - 1.2 * std::min(i, j));
      b(i, j) = std::max(0.0, 10.5 - 1.0 * std::min(i, j));
    }
  u = b;
  ASSERT_EQ(bs2d_fd_howard_step(u, b, g, D, w, 1e-12, Bs2dHowardCaps{}), 0);
  int exercised = 0;
  for (int i = 1; i < N; i++)
    for (int j = 1; j < N; j++) {
      const double cont =
          D * u(i, j) + w * (u(i - 1, j) + u(i + 1, j) + u(i, j - 1) + u(i, j + 1)) - b(i, j);
      EXPECT_GE(u(i, j) - g(i, j), -1e-9);
      EXPECT_GE(cont, -1e-9);
      EXPECT_NEAR(std::min(u(i, j) - g(i, j), cont), 0.0, 1e-9);
      exercised += u(i, j) - g(i, j) < 1e-9;
    }
  EXPECT_GT(exercised, 0);
  EXPECT_LT(exercised, (N - 1) * (N - 1));

  Bs2dGrid v = b;
  EXPECT_EQ(bs2d_fd_howard_step(v, b, g, D, w, 1e-12, Bs2dHowardCaps{1, 1}), 1);
  Bs2dGrid z = b;
  EXPECT_EQ(bs2d_fd_howard_step(z, b, g, D, w, 1e-12, Bs2dHowardCaps{50, 1}), 1);
}

TEST(Bs2dFdSolvers, ProjectedRelaxationReportsItsSweepLimit) {
  Bs2dInputs in{};
  in.m = {100, 100, 0.2, 0.2, 0.3, 0.05, 0, 0, 0, 0, 0};
  in.T = 1;
  const Bs2dLogGrid grid(in, 12);
  const Bs2dLogStencil s = grid.stencil(0.1);
  Bs2dGrid u(12), v(12, 1.0), ex(12);
  EXPECT_EQ(bs2d_fd_psor(u, v, ex, s, 1.2, 1e-14, false, 1), -1);
  const int sweeps = bs2d_fd_psor(u, v, ex, s, 1.2, 1e-12, false, 5000);
  EXPECT_GT(sweeps, 1);
}

// ---- European schemes against the closed forms -----------------------------

struct EuroCase {
  PricingMethod *met;
  std::vector<NamedValue> coarse, fine;
};

// Each scheme on the call on the maximum at the defaults: within 1 % of the
// closed form on the finer grid, deltas close, and the error falls as the
// grid is refined.
TEST_F(Bs2dFdTest, EuropeanSchemesConvergeToTheClosedForm) {
  double cf, cd1, cd2;
  CallMaxAn({100, 100, 100, 1, std::log(1.05), 0, 0, 0.2, 0.2, 0}, &cf, &cd1, &cd2);
  const EuroCase cases[] = {
      {&BS2D_STD2D_FD_Adi,
       {{"SpaceStep", 20}, {"TimeStep", 20}},
       {{"SpaceStep", 40}, {"TimeStep", 40}}},
      {&BS2D_STD2D_FD_Explicit, {{"StepNumber", 20}}, {{"StepNumber", 40}}},
      {&BS2D_STD2D_FD_BCGStab,
       {{"SpaceStepNumber", 20}, {"TimeStepNumber", 20}},
       {{"SpaceStepNumber", 40}, {"TimeStepNumber", 40}}},
      {&BS2D_STD2D_FD_GMRES,
       {{"SpaceStepNumber", 20}, {"TimeStepNumber", 20}},
       {{"SpaceStepNumber", 40}, {"TimeStepNumber", 40}}},
      {&BS2D_STD2D_FD_Psor,
       {{"SpaceStepNumber", 20}, {"TimeStepNumber", 20}},
       {{"SpaceStepNumber", 40}, {"TimeStepNumber", 40}}},
      {&BS2D_STD2D_FD_Multigrid,
       {{"Number of Grids", 3}, {"TimeStep", 20}},
       {{"Number of Grids", 4}, {"TimeStep", 40}}},
  };
  for (const EuroCase &c : cases) {
    const Run a = run(*c.met, &STD2D_CallMaximumEuro, c.coarse);
    const Run b = run(*c.met, &STD2D_CallMaximumEuro, c.fine);
    ASSERT_EQ(a.status, 0) << c.met->Name;
    ASSERT_EQ(b.status, 0) << c.met->Name << last_output;
    EXPECT_NEAR(b.price, cf, 0.01 * cf) << c.met->Name;
    EXPECT_LT(std::fabs(b.price - cf), std::fabs(a.price - cf)) << c.met->Name;
    EXPECT_NEAR(b.delta1, cd1, 0.01) << c.met->Name;
    EXPECT_NEAR(b.delta2, cd2, 0.01) << c.met->Name;
  }
}

// Unequal spots, volatilities and dividends with correlation: the cross
// derivative of the log-price grid and the rotation of the Brownian grid
// against the exchange and put-on-minimum closed forms.
TEST_F(Bs2dFdTest, CorrelatedMarketsAgainstTheClosedForms) {
  par("Spot 1") = 110;
  par("Volatility 1") = 0.3;
  par("Annual Dividend Rate 1") = 2;
  par("Spot 2") = 95;
  par("Volatility 2") = 0.15;
  par("Correlation") = 0.5;
  const double r = std::log(1.05), q1 = std::log(1.02);
  strike(&STD2D_ExchangeEuro) = 1.1;
  double ex, ed1, ed2, pm, pd1, pd2;
  ExchangeAn(&ex, &ed1, &ed2, 110, 95, 1.1, 1, q1, 0, 0.3, 0.15, 0.5);
  PutMinAn({110, 95, 100, 1, r, q1, 0, 0.3, 0.15, 0.5}, &pm, &pd1, &pd2);
  struct Case {
    PricingMethod *met;
    Option *opt;
    std::vector<NamedValue> pars;
    double price;
  } cases[] = {
      {&BS2D_STD2D_FD_BCGStab,
       &STD2D_ExchangeEuro,
       {{"SpaceStepNumber", 40}, {"TimeStepNumber", 40}},
       ex},
      {&BS2D_STD2D_FD_Adi, &STD2D_ExchangeEuro, {{"SpaceStep", 40}, {"TimeStep", 40}}, ex},
      {&BS2D_STD2D_FD_GMRES,
       &STD2D_PutMinimumEuro,
       {{"SpaceStepNumber", 40},
        {"TimeStepNumber", 40},
        {"Max Iter", 50},
        {"Tol", 1e-6},
        {"Restart Number", 2},
        {"Precondtioner", 2}},
       pm},
      {&BS2D_STD2D_FD_Multigrid,
       &STD2D_PutMinimumEuro,
       {{"Number of Grids", 4}, {"TimeStep", 40}},
       pm},
  };
  for (const Case &c : cases) {
    const Run a = run(*c.met, c.opt, c.pars);
    ASSERT_EQ(a.status, 0) << c.met->Name << last_output;
    EXPECT_NEAR(a.price, c.price, 0.015 * c.price) << c.met->Name;
  }
}

// Projected Gauss-Seidel without exercise is the implicit Euler price, which
// BiCGStab computes on the same grid.
TEST_F(Bs2dFdTest, GaussSeidelAndBiCGStabGiveTheSameImplicitPrice) {
  par("Correlation") = -0.4;
  const Run psor =
      run(BS2D_STD2D_FD_Psor, &STD2D_PutMinimumEuro,
          {{"SpaceStepNumber", 20}, {"TimeStepNumber", 10}, {"Omega", 1.0}, {"Epsilon", 1e-12}});
  const Run krylov = run(BS2D_STD2D_FD_BCGStab, &STD2D_PutMinimumEuro,
                         {{"SpaceStepNumber", 20},
                          {"TimeStepNumber", 10},
                          {"Max Iter", 500},
                          {"Tol", 1e-12},
                          {"Precondtioner", 2}});
  ASSERT_EQ(psor.status, 0);
  ASSERT_EQ(krylov.status, 0);
  EXPECT_NEAR(psor.price, krylov.price, 1e-5);
  EXPECT_NEAR(psor.delta1, krylov.delta1, 1e-6);
  EXPECT_NEAR(psor.delta2, krylov.delta2, 1e-6);
  const Run gmres = run(BS2D_STD2D_FD_GMRES, &STD2D_PutMinimumEuro,
                        {{"SpaceStepNumber", 20},
                         {"TimeStepNumber", 10},
                         {"Max Iter", 500},
                         {"Tol", 1e-12},
                         {"Restart Number", 5},
                         {"Precondtioner", 1}});
  ASSERT_EQ(gmres.status, 0);
  EXPECT_NEAR(gmres.price, krylov.price, 1e-5);
}

// ---- American schemes ------------------------------------------------------

// The finite volumes take 3 cells per standard deviation of the rotated
// log prices over their domain: fewer are refused with the range (11 cells
// priced the American exchange option at 38.88 for 26.96, the spot off the
// middle cell); an odd count takes the next even one, and the least count
// taken prices within 5% of a fine grid.
TEST_F(Bs2dFdTest, FiniteVolumesRefuseCellsBelowTheLawScale) {
  for (Option *o : {&STD2D_ExchangeAmer, &STD2D_PutMinimumAmer}) {
    SCOPED_TRACE(o->Name);
    const Run fine = run(BS2D_STD2D_FD_VFExplicit, o, {{"StepNumber", 200}});
    ASSERT_EQ(fine.status, 0);
    const Run coarse = run(BS2D_STD2D_FD_VFExplicit, o, {{"StepNumber", 11}});
    EXPECT_NE(coarse.status, 0);
    const size_t at = last_output.find("takes from ");
    ASSERT_NE(at, std::string::npos) << last_output;
    const int least = std::atoi(last_output.c_str() + at + 11);
    EXPECT_GT(least, 11);
    EXPECT_NE(run(BS2D_STD2D_FD_VFExplicit, o, {{"StepNumber", least - 1}}).status, 0);
    const Run taken = run(BS2D_STD2D_FD_VFExplicit, o, {{"StepNumber", least}});
    ASSERT_EQ(taken.status, 0);
    EXPECT_NEAR(taken.price, fine.price, 0.05 * fine.price);
    const int odd = least + 1 - least % 2;
    EXPECT_EQ(run(BS2D_STD2D_FD_VFExplicit, o, {{"StepNumber", odd}}).price,
              run(BS2D_STD2D_FD_VFExplicit, o, {{"StepNumber", odd + 1}}).price);
  }
}

// The multigrid schemes take 3 grids (16 intervals a side, two per
// deviation) and 10 time steps at least: fewer of either are refused with
// the range, and both at their fewest price within 5% of a fine run (at
// the defaults and at volatilities 0.4).
TEST_F(Bs2dFdTest, MultigridSizesBelowTheLawScaleAreRefused) {
  struct Case {
    PricingMethod *met;
    Option *opt;
    const char *grids;
  };
  for (const Case &c : {Case{&BS2D_STD2D_FD_Multigrid, &STD2D_CallMaximumEuro, "Number of Grids"},
                        Case{&BS2D_STD2D_FD_FMGH, &STD2D_PutMinimumAmer, "Number of grids"}}) {
    for (double vol : {0.2, 0.4}) {
      SCOPED_TRACE(std::string(c.met->Name) + " " + std::to_string(vol));
      SetUp();
      par("Volatility 1") = vol;
      par("Volatility 2") = vol;
      EXPECT_NE(run(*c.met, c.opt, {{c.grids, 2}, {"TimeStep", 10}}).status, 0);
      EXPECT_NE(last_output.find("it takes from 3 to"), std::string::npos) << last_output;
      EXPECT_NE(run(*c.met, c.opt, {{c.grids, 3}, {"TimeStep", 9}}).status, 0);
      EXPECT_NE(last_output.find("it takes from 10"), std::string::npos) << last_output;
      const Run low = run(*c.met, c.opt, {{c.grids, 3}, {"TimeStep", 10}});
      ASSERT_EQ(low.status, 0);
      const Run fine = run(*c.met, c.opt, {{c.grids, 5}, {"TimeStep", 80}});
      ASSERT_EQ(fine.status, 0);
      EXPECT_NEAR(low.price, fine.price, 0.05 * fine.price);
    }
  }
}

TEST_F(Bs2dFdTest, AmericanPutOnMinimumSchemesAgree) {
  double euro, d1, d2;
  PutMinAn({100, 100, 100, 1, std::log(1.05), 0, 0, 0.2, 0.2, 0}, &euro, &d1, &d2);
  struct Case {
    PricingMethod *met;
    std::vector<NamedValue> pars;
  } cases[] = {{&BS2D_STD2D_FD_Psor, {{"SpaceStepNumber", 64}, {"TimeStepNumber", 64}}},
               {&BS2D_STD2D_FD_Howard, {{"SpaceStep", 64}, {"TimeStep", 64}}},
               {&BS2D_STD2D_FD_FMGH, {{"Number of grids", 5}, {"TimeStep", 64}}},
               {&BS2D_STD2D_FD_VFExplicit, {{"StepNumber", 64}}}};
  std::vector<double> prices;
  for (const Case &c : cases) {
    const Run a = run(*c.met, &STD2D_PutMinimumAmer, c.pars);
    ASSERT_EQ(a.status, 0) << c.met->Name << last_output;
    EXPECT_GT(a.price, euro) << c.met->Name;
    EXPECT_NEAR(a.delta1, a.delta2, 2e-3) << c.met->Name;
    EXPECT_LT(a.delta1, 0) << c.met->Name;
    prices.push_back(a.price);
  }
  const auto [lo, hi] = std::minmax_element(prices.begin(), prices.end());
  EXPECT_LT(*hi - *lo, 0.01 * *lo);
  // The multigrid policy iteration takes a fixed number of steps: its
  // tolerance does not enter.
  const Run tight = run(BS2D_STD2D_FD_FMGH, &STD2D_PutMinimumAmer,
                        {{"Number of grids", 3}, {"TimeStep", 12}, {"Epsilon", 1e-9}});
  const Run loose = run(BS2D_STD2D_FD_FMGH, &STD2D_PutMinimumAmer,
                        {{"Number of grids", 3}, {"TimeStep", 12}, {"Epsilon", 0.5}});
  EXPECT_EQ(tight.price, loose.price);
}

// Early exercise only adds value: each scheme prices an American option at
// least as high as its European twin on the same grid, and a payoff that is
// 0 everywhere prices 0 with zero deltas.
TEST_F(Bs2dFdTest, AmericanBoundsAndZeroPayoff) {
  struct Case {
    PricingMethod *met;
    std::vector<NamedValue> pars;
  } cases[] = {{&BS2D_STD2D_FD_Adi, {{"SpaceStep", 20}, {"TimeStep", 20}}},
               {&BS2D_STD2D_FD_Explicit, {{"StepNumber", 20}}},
               {&BS2D_STD2D_FD_BCGStab, {{"SpaceStepNumber", 20}, {"TimeStepNumber", 20}}},
               {&BS2D_STD2D_FD_GMRES, {{"SpaceStepNumber", 20}, {"TimeStepNumber", 20}}},
               {&BS2D_STD2D_FD_Psor, {{"SpaceStepNumber", 20}, {"TimeStepNumber", 20}}}};
  for (const Case &c : cases) {
    const Run e = run(*c.met, &STD2D_PutMinimumEuro, c.pars);
    const Run a = run(*c.met, &STD2D_PutMinimumAmer, c.pars);
    ASSERT_EQ(e.status, 0) << c.met->Name;
    ASSERT_EQ(a.status, 0) << c.met->Name;
    EXPECT_GT(a.price, e.price) << c.met->Name;
  }
  strike(&STD2D_PutMinimumAmer) = 0;
  const Case zero[] = {{&BS2D_STD2D_FD_Adi, {{"SpaceStep", 18}, {"TimeStep", 10}}},
                       {&BS2D_STD2D_FD_Explicit, {{"StepNumber", 18}}},
                       {&BS2D_STD2D_FD_BCGStab, {{"SpaceStepNumber", 18}, {"TimeStepNumber", 10}}},
                       {&BS2D_STD2D_FD_GMRES, {{"SpaceStepNumber", 18}, {"TimeStepNumber", 10}}},
                       {&BS2D_STD2D_FD_Psor, {{"SpaceStepNumber", 18}, {"TimeStepNumber", 10}}},
                       {&BS2D_STD2D_FD_Howard, {{"SpaceStep", 18}, {"TimeStep", 10}}},
                       {&BS2D_STD2D_FD_FMGH, {{"Number of grids", 3}, {"TimeStep", 10}}}};
  for (const Case &c : zero) {
    const Run a = run(*c.met, &STD2D_PutMinimumAmer, c.pars);
    ASSERT_EQ(a.status, 0) << c.met->Name;
    EXPECT_EQ(a.price, 0.0) << c.met->Name;
    EXPECT_EQ(a.delta1, 0.0) << c.met->Name;
    EXPECT_EQ(a.delta2, 0.0) << c.met->Name;
  }
}

// ---- offering and refusals --------------------------------------------------

TEST_F(Bs2dFdTest, OptionsOffered) {
  for (Option **o = STD2D_family; *o != nullptr; o++) {
    Option *opt = *o;
    const bool amer = opt->OptionParams[STD2D_EXERCISE].Vvalue.V_INT == 1;
    const std::string name = opt->Name;
    const bool fv = name == "PutMinimumAmer" || name == "CallMaximumAmer" || name == "ExchangeAmer";
    EXPECT_EQ(BS2D_STD2D_FD_Adi.ChkOpt(opt, &BS2D_model), 0) << name;
    EXPECT_EQ(BS2D_STD2D_FD_Explicit.ChkOpt(opt, &BS2D_model), 0) << name;
    EXPECT_EQ(BS2D_STD2D_FD_BCGStab.ChkOpt(opt, &BS2D_model), 0) << name;
    EXPECT_EQ(BS2D_STD2D_FD_GMRES.ChkOpt(opt, &BS2D_model), 0) << name;
    EXPECT_EQ(BS2D_STD2D_FD_Psor.ChkOpt(opt, &BS2D_model), 0) << name;
    EXPECT_EQ(BS2D_STD2D_FD_Howard.ChkOpt(opt, &BS2D_model) == 0, amer) << name;
    EXPECT_EQ(BS2D_STD2D_FD_FMGH.ChkOpt(opt, &BS2D_model) == 0, amer) << name;
    EXPECT_EQ(BS2D_STD2D_FD_Multigrid.ChkOpt(opt, &BS2D_model) == 0, !amer) << name;
    EXPECT_EQ(BS2D_STD2D_FD_VFExplicit.ChkOpt(opt, &BS2D_model) == 0, fv) << name;
  }
  // Menu order of the finite-difference rows.
  const char *order[] = {"CF_CallMax",  "CF_Exchange", "CF_PutMin",   "FD_Adi",
                         "FD_Explicit", "FD_FVExpl",   "FD_Howard2d", "FD_Multigrid_Euro",
                         "FD_FMGH2d",   "FD_GMRES",    "FD_Psor2d",   "FD_BCGStab"};
  int k = 0;
  for (PricingMethod **m = BS2D_STD2D_methods; *m != nullptr && k < 12; m++)
    if (std::strncmp((*m)->Name, "CF_", 3) == 0 || std::strncmp((*m)->Name, "FD_", 3) == 0) {
      EXPECT_STREQ((*m)->Name, order[k++]);
    }
  EXPECT_EQ(k, 12);
}

// Markets a grid cannot hold are refused with a message, not priced with
// infinities; a Krylov solve that stops short is reported.
TEST_F(Bs2dFdTest, RefusalsAndUnconvergedSolves) {
  struct Case {
    const char *what;
    const char *param;
    double value;
    PricingMethod *met;
    Option *opt;
    std::vector<NamedValue> pars;
  } cases[] = {
      {"rho 1",
       "Correlation",
       1.0,
       &BS2D_STD2D_FD_Adi,
       &STD2D_CallMaximumEuro,
       {{"SpaceStep", 8}, {"TimeStep", 4}}},
      {"rho -1",
       "Correlation",
       -1.0,
       &BS2D_STD2D_FD_Howard,
       &STD2D_PutMinimumAmer,
       {{"SpaceStep", 8}, {"TimeStep", 4}}},
      {"sigma2 0",
       "Volatility 2",
       0.0,
       &BS2D_STD2D_FD_Explicit,
       &STD2D_CallMaximumEuro,
       {{"StepNumber", 8}}},
      {"rho 1",
       "Correlation",
       1.0,
       &BS2D_STD2D_FD_VFExplicit,
       &STD2D_PutMinimumAmer,
       {{"StepNumber", 8}}},
      {"spot 0",
       "Spot 1",
       0.0,
       &BS2D_STD2D_FD_Psor,
       &STD2D_PutMinimumEuro,
       {{"SpaceStepNumber", 8}, {"TimeStepNumber", 4}}},
      {"spot 0",
       "Spot 2",
       0.0,
       &BS2D_STD2D_FD_Multigrid,
       &STD2D_PutMinimumEuro,
       {{"Number of Grids", 2}, {"TimeStep", 4}}},
  };
  for (const Case &c : cases) {
    SetUp();
    par(c.param) = c.value;
    const Run a = run(*c.met, c.opt, c.pars);
    EXPECT_EQ(a.status, UNTREATED_CASE) << c.met->Name << " " << c.what;
    EXPECT_FALSE(last_output.empty()) << c.met->Name;
  }
  // No volatility and no drift on asset 1: the log-price grid is empty.
  SetUp();
  par("Volatility 1") = 0;
  par("Annual Dividend Rate 1") = par("Annual Interest Rate");
  EXPECT_EQ(run(BS2D_STD2D_FD_GMRES, &STD2D_CallMaximumEuro,
                {{"SpaceStepNumber", 8}, {"TimeStepNumber", 4}})
                .status,
            UNTREATED_CASE);

  SetUp();
  for (PricingMethod *met : {&BS2D_STD2D_FD_BCGStab, &BS2D_STD2D_FD_GMRES}) {
    const Run a =
        run(*met, &STD2D_CallMaximumEuro,
            {{"SpaceStepNumber", 20}, {"TimeStepNumber", 10}, {"Max Iter", 2}, {"Tol", 1e-15}});
    EXPECT_EQ(a.status, COMPUTATION_FAILED) << met->Name;
    EXPECT_NE(last_output.find("did not converge"), std::string::npos) << met->Name;
  }
  EXPECT_EQ(run(BS2D_STD2D_FD_GMRES, &STD2D_CallMaximumEuro,
                {{"SpaceStepNumber", 8},
                 {"TimeStepNumber", 4},
                 {"Max Iter", 50},
                 {"Tol", 1e-6},
                 {"Restart Number", 0}})
                .status,
            COMPUTATION_FAILED);

  // Sizes past the memory budget are refused before anything is allocated.
  struct Huge {
    PricingMethod *met;
    Option *opt;
    std::vector<NamedValue> pars;
  } huge[] = {
      {&BS2D_STD2D_FD_Adi, &STD2D_CallMaximumEuro, {{"SpaceStep", 13000}, {"TimeStep", 10}}},
      {&BS2D_STD2D_FD_Multigrid,
       &STD2D_CallMaximumEuro,
       {{"Number of Grids", 40}, {"TimeStep", 2}}},
      {&BS2D_STD2D_FD_GMRES,
       &STD2D_CallMaximumEuro,
       {{"SpaceStepNumber", 20},
        {"TimeStepNumber", 10},
        {"Max Iter", 50},
        {"Tol", 1e-6},
        {"Restart Number", 100000000}}},
      {&BS2D_STD2D_FD_VFExplicit, &STD2D_PutMinimumAmer, {{"StepNumber", 1000000}}}};
  for (const Huge &c : huge) {
    const int status = run(*c.met, c.opt, c.pars).status;
    // The finite volumes refuse a count beyond about a minute before
    // sizing any storage.
    if (c.met == &BS2D_STD2D_FD_VFExplicit)
      EXPECT_EQ(status, COMPUTATION_FAILED);
    else
      EXPECT_EQ(status, MEMORY_ALLOCATION_FAILURE) << c.met->Name;
  }
}

}  // namespace
