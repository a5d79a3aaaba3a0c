// Grid and tree methods of BS1D_PAD: the explicit lookback scheme against the
// closed forms, the two Rogers-Shi schemes against the Laplace-transform
// price of the continuous average, the singular-points tree against a
// brute-force enumeration of the binomial paths, the forward shooting grid
// against the continuous average, and the refusals of the methods.
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/pad_babbs.h"
#include "mod/BS1D/BS1D_PAD/pad_fd_asian.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/bs1d_pad/pad_method_fixture.h"

namespace {

class PadGridTree : public PadMethod {
 protected:
  static Run laplace(Option *o) {
    defaults(BS1D_PAD_AP_FixedAsian_Laplace, o);
    return run(BS1D_PAD_AP_FixedAsian_Laplace, o);
  }
  static void set_asian(double K, double T, double T0 = 0, double A = 100) {
    for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro, &PAD_AsianCallFixedAmer,
                      &PAD_AsianPutFixedAmer}) {
      strike(o) = K;
      maturity(o) = T;
      start(o) = T0;
      running(o) = A;
    }
  }
};

// Binomial paths of N steps from S: the price of the call on the average of
// the N + 1 spots (the final average f A + (1 - f) times it, strike K), by
// enumeration; with exercise, by backward induction over the path prefixes
// (exercise value max(f A + (1 - f) a - K, 0) on the prefix's average a).
struct BruteForce {
  double S, sigma, r, q, tau, K, f, A;
  int N;
  bool american;
  double u() const { return std::exp(sigma * std::sqrt(tau / N)); }
  // Value at step n of the node reached with the given spot and sum of the
  // spots so far.
  double at(double spot, double sum, int n) const {
    const double dt = tau / N, up = u(), d = 1 / up;
    const double p = (std::exp((r - q) * dt) - d) / (up - d), disc = std::exp(-r * dt);
    const double exercise = std::fmax(f * A + (1 - f) * sum / (n + 1) - K, 0);
    if (n == N) return exercise;
    const double cont = disc * (p * at(spot * up, sum + spot * up, n + 1) +
                                (1 - p) * at(spot * d, sum + spot * d, n + 1));
    return american ? std::fmax(cont, exercise) : cont;
  }
  double price() const { return at(S, S, 0); }
  double delta() const {
    const double up = u(), d = 1 / up;
    return (at(S * up, S + S * up, 1) - at(S * d, S + S * d, 1)) / (S * (up - d));
  }
};

TEST_F(PadGridTree, ExplicitLookbackWithinOnePercentOfTheClosedForms) {
  struct Case {
    Option *o;
    PricingMethod *cf;
    double E;
  };
  const Case cases[] = {
      {&PAD_LookBackCallFixedEuro, &BS1D_PAD_CF_Fixed_CallLookBack, 100},
      {&PAD_LookBackCallFixedEuro, &BS1D_PAD_CF_Fixed_CallLookBack, 110},
      {&PAD_LookBackPutFloatingEuro, &BS1D_PAD_CF_Floating_PutLookBack, 100},
      {&PAD_LookBackPutFloatingEuro, &BS1D_PAD_CF_Floating_PutLookBack, 115},
      {&PAD_LookBackPutFixedEuro, &BS1D_PAD_CF_Fixed_PutLookBack, 100},
      {&PAD_LookBackPutFixedEuro, &BS1D_PAD_CF_Fixed_PutLookBack, 90},
      {&PAD_LookBackCallFloatingEuro, &BS1D_PAD_CF_Floating_CallLookBack, 100},
      {&PAD_LookBackCallFloatingEuro, &BS1D_PAD_CF_Floating_CallLookBack, 85},
  };
  model("Annual Dividend Rate") = 2;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.o->Name) + " extremum " + std::to_string(c.E));
    running(c.o) = c.E;
    const Run ref = run(*c.cf, c.o);
    defaults(BS1D_PAD_FD_ExplicitLookback, c.o);
    const Run r = run(BS1D_PAD_FD_ExplicitLookback, c.o);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, ref.price, 0.01 * ref.price);
    EXPECT_NEAR(r.delta, ref.delta, 0.02 * std::fabs(ref.delta) + 2e-3);
  }
}

TEST_F(PadGridTree, ExplicitLookbackAmericanAndZeroSteps) {
  // An American option is worth at least the European one and its exercise
  // value; a grid too coarse for the law (six steps, whose stable time step
  // exceeds the maturity) is refused.
  struct Case {
    Option *euro, *amer;
    double E, intrinsic;
  };
  const Case cases[] = {{&PAD_LookBackPutFixedEuro, &PAD_LookBackPutFixedAmer, 90, 10},
                        {&PAD_LookBackPutFloatingEuro, &PAD_LookBackPutFloatingAmer, 120, 20},
                        {&PAD_LookBackCallFixedEuro, &PAD_LookBackCallFixedAmer, 130, 30}};
  model("Annual Dividend Rate") = 6;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.amer->Name);
    for (Option *o : {c.euro, c.amer}) running(o) = c.E;
    defaults(BS1D_PAD_FD_ExplicitLookback, c.euro);
    par_value<int>(BS1D_PAD_FD_ExplicitLookback, "SpaceStepNumber") = 100;
    const Run e = run(BS1D_PAD_FD_ExplicitLookback, c.euro);
    const Run a = run(BS1D_PAD_FD_ExplicitLookback, c.amer);
    ASSERT_EQ(a.status, 0);
    EXPECT_GE(a.price, e.price - 1e-12);
    EXPECT_GE(a.price, c.intrinsic - 1e-9);
    par_value<int>(BS1D_PAD_FD_ExplicitLookback, "SpaceStepNumber") = 6;
    const Run coarse = run(BS1D_PAD_FD_ExplicitLookback, c.amer);
    EXPECT_NE(coarse.status, 0);
    EXPECT_EQ(coarse.price, -777);
  }
}

// Grid sizes against the law's scale sigma sqrt(T): the explicit lookback
// takes at least 6 log-price steps per standard deviation over its
// domain, the Rogers-Shi scheme 6 nodes of its reduced variable; fewer are
// refused with the range (they printed 13.41 for a lookback of 21.32 at 21
// steps, an Asian put of -2.12 at 2). An odd lookback count takes the next
// even one, which keeps the spot on the middle node. The least count
// taken prices within 5% of a fine grid, at two volatilities and
// maturities.
TEST_F(PadGridTree, GridSizesBelowTheLawScaleAreRefused) {
  struct Case {
    PricingMethod *met;
    Option *o;
    double sigma, T;
    int least, fine;
  };
  const Case cases[] = {
      {&BS1D_PAD_FD_ExplicitLookback, &PAD_LookBackCallFixedEuro, 0.2, 1, 53, 200},
      {&BS1D_PAD_FD_ExplicitLookback, &PAD_LookBackPutFloatingEuro, 0.4, 0.5, 49, 200},
      {&BS1D_PAD_FD_FixedAsian_RodgerShi2, &PAD_AsianPutFixedEuro, 0.2, 1, 30, 2000},
      {&BS1D_PAD_FD_FixedAsian_RodgerShi2, &PAD_AsianPutFixedEuro, 0.1, 0.25, 120, 2000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.met->Name) + " " + c.o->Name + " sigma " + std::to_string(c.sigma));
    model("Volatility") = c.sigma;
    maturity(c.o) = c.T;
    const char *param =
        c.met == &BS1D_PAD_FD_ExplicitLookback ? "SpaceStepNumber" : "TimeStepNumber";
    defaults(*c.met, c.o);
    par_value<int>(*c.met, param) = c.fine;
    const double ref = run(*c.met, c.o).price;
    for (int n : {2, 3, 7, c.least - 1}) {
      par_value<int>(*c.met, param) = n;
      const Run refused = run(*c.met, c.o);
      EXPECT_NE(refused.status, 0) << n;
      EXPECT_EQ(refused.price, -777) << n;
      EXPECT_NE(refused.out.find("takes from " + std::to_string(c.least) + " to"),
                std::string::npos)
          << refused.out;
    }
    par_value<int>(*c.met, param) = c.least;
    const Run least = run(*c.met, c.o);
    ASSERT_EQ(least.status, 0);
    EXPECT_NEAR(least.price, ref, 0.05 * ref);
    par_value<int>(*c.met, param) = 2147483647;
    EXPECT_NE(run(*c.met, c.o).status, 0);
  }
  model("Volatility") = 0.2;
  for (int n : {55, 56}) {
    defaults(BS1D_PAD_FD_ExplicitLookback, &PAD_LookBackCallFixedEuro);
    par_value<int>(BS1D_PAD_FD_ExplicitLookback, "SpaceStepNumber") = n;
    const Run r = run(BS1D_PAD_FD_ExplicitLookback, &PAD_LookBackCallFixedEuro);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, 21.3180, 0.03 * 21.3180) << n;
  }
}

TEST_F(PadGridTree, RogersShiSchemesAgreeWithTheLaplacePrice) {
  struct Case {
    double K, T, T0, A, interest, dividend, t;
  };
  // The defaults, equal rates (the zero-carry boundaries), a window already
  // started, an out-of-the-money strike with a dividend.
  const Case cases[] = {{100, 1, 0, 100, 10, 0, 0},
                        {100, 1, 0, 100, 5, 5, 0},
                        {105, 1, 0, 97, 6, 1, 0.4},
                        {120, 2, 0, 100, 4, 2, 0}};
  for (const Case &c : cases) {
    set_asian(c.K, c.T, c.T0, c.A);
    model("Annual Interest Rate") = c.interest;
    model("Annual Dividend Rate") = c.dividend;
    model("Current Date") = c.t;
    for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
      const Run ref = laplace(o);
      for (PricingMethod *m :
           {&BS1D_PAD_FD_FixedAsian_RodgerShi, &BS1D_PAD_FD_FixedAsian_RodgerShi2}) {
        SCOPED_TRACE(std::string(m->Name) + " " + o->Name + " K " + std::to_string(c.K));
        defaults(*m, o);
        Run r = run(*m, o);
        ASSERT_EQ(r.status, 0);
        // The space step 6/n of the first scheme leaves 1.1e-2 on the
        // started window at its default grid.
        EXPECT_NEAR(r.price, ref.price, 1.2e-2);
        // Both deltas are with respect to the effective spot.
        EXPECT_NEAR(r.delta, ref.delta, 3e-3);
        if (m == &BS1D_PAD_FD_FixedAsian_RodgerShi) {
          // The space step 6/n sets the error (second order): a finer grid.
          par_value<int>(*m, "SpaceStepNumber") = 4000;
          par_value<int>(*m, "TimeStepNumber") = 1000;
          r = run(*m, o);
          EXPECT_NEAR(r.price, ref.price, 1.5e-3);
        }
      }
    }
  }
}

// The moving grid of the second Rogers-Shi scheme reaches two log-spreads
// of its reduced variable: with its end fixed at 1.5 the call came out 1%
// high at a spread of 0.6, 3.7% at 0.8 and 8% at 1.58 (volatility 0.5 over
// ten years), where the Laplace transform, the first scheme and the tree
// agree. The default spread of 0.2 keeps the grid as it was.
TEST_F(PadGridTree, SecondRogersShiSchemeReachesTheSpreadOfLargeVolatilities) {
  struct Case {
    double sigma, T;
  };
  for (const Case &c : {Case{0.6, 1}, Case{0.8, 1}, Case{0.5, 2}, Case{0.5, 10}}) {
    SCOPED_TRACE(std::to_string(c.sigma) + " over " + std::to_string(c.T));
    set_asian(100, c.T);
    model("Volatility") = c.sigma;
    const Run ref = laplace(&PAD_AsianCallFixedEuro);
    defaults(BS1D_PAD_FD_FixedAsian_RodgerShi2, &PAD_AsianCallFixedEuro);
    const Run r = run(BS1D_PAD_FD_FixedAsian_RodgerShi2, &PAD_AsianCallFixedEuro);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, ref.price, 1e-3 * ref.price);
  }
}

// The Rogers-Shi grid resolves sigma sqrt(T) with 8 space nodes and takes 8
// time steps per its inverse: one fewer of either is refused with the
// range, and both at their lowest price within 5% of the Laplace
// transform's value (at the defaults and at volatility 0.4 over 3 years).
TEST_F(PadGridTree, RogersShiRefusesGridsBelowTheLawsScale) {
  Option *o = &PAD_AsianCallFixedEuro;
  struct Case {
    double sigma, T;
    int n, m;  // the lowest counts taken: 48 and 8 over sigma sqrt(T)
  };
  for (const Case &c : {Case{0.2, 1, 240, 40}, Case{0.4, 3, 70, 12}}) {
    SCOPED_TRACE(c.sigma);
    set_asian(100, c.T);
    model("Volatility") = c.sigma;
    const Run ref = laplace(o);
    PricingMethod &m = BS1D_PAD_FD_FixedAsian_RodgerShi;
    defaults(m, o);
    for (const auto &[n, steps] : {std::pair{c.n - 1, c.m}, std::pair{c.n, c.m - 1}}) {
      par_value<int>(m, "SpaceStepNumber") = n;
      par_value<int>(m, "TimeStepNumber") = steps;
      const Run r = run(m, o);
      EXPECT_EQ(r.status, COMPUTATION_FAILED) << n << " " << steps;
      EXPECT_NE(r.out.find("it takes from"), std::string::npos) << r.out;
    }
    par_value<int>(m, "SpaceStepNumber") = c.n;
    par_value<int>(m, "TimeStepNumber") = c.m;
    const Run r = run(m, o);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, ref.price, 0.05 * ref.price);
  }
  model("Volatility") = 0.2;
}

TEST_F(PadGridTree, RogersShiRefusesAStrikeBeyondItsGridAndOverBudgetStorage) {
  Option *o = &PAD_AsianCallFixedEuro;
  set_asian(700, 1);
  {
    defaults(BS1D_PAD_FD_FixedAsian_RodgerShi, o);
    const Run r = run(BS1D_PAD_FD_FixedAsian_RodgerShi, o);
    EXPECT_EQ(r.status, COMPUTATION_FAILED);
    EXPECT_NE(r.out.find("beyond the grid"), std::string::npos);
    EXPECT_EQ(r.price, -777);
  }
  {
    // The second scheme's grid reaches two spreads above the strike: the
    // far out-of-the-money call prices as the Laplace transform does.
    defaults(BS1D_PAD_FD_FixedAsian_RodgerShi2, o);
    const Run r = run(BS1D_PAD_FD_FixedAsian_RodgerShi2, o);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, laplace(o).price, 1e-9);
  }
  set_asian(100, 1);
  setenv("QUORVEL_MEMORY_BUDGET", "1K", 1);
  defaults(BS1D_PAD_FD_FixedAsian_RodgerShi2, o);
  const Run r = run(BS1D_PAD_FD_FixedAsian_RodgerShi2, o);
  unsetenv("QUORVEL_MEMORY_BUDGET");
  EXPECT_EQ(r.status, MEMORY_ALLOCATION_FAILURE);
  EXPECT_EQ(r.price, -777);
}

TEST_F(PadGridTree, SingularPointsWithoutToleranceIsTheBinomialAverage) {
  struct Case {
    int N;
    double K, t, A;
    bool american;
  };
  // 6 steps at the money, 8 steps away from it, a started window, and early
  // exercise.
  const Case cases[] = {{6, 100, 0, 100, false}, {8, 92, 0, 100, false},
                        {8, 104, 0, 100, false}, {7, 100, 0.4, 90, false},
                        {7, 95, 0, 100, true},   {8, 100, 0.25, 110, true}};
  model("Annual Dividend Rate") = 3;
  for (const Case &c : cases) {
    SCOPED_TRACE("N " + std::to_string(c.N) + " K " + std::to_string(c.K) + " t " +
                 std::to_string(c.t) + (c.american ? " American" : ""));
    set_asian(c.K, 1, 0, c.A);
    model("Current Date") = c.t;
    Option *o = c.american ? &PAD_AsianCallFixedAmer : &PAD_AsianCallFixedEuro;
    PricingMethod &m = BS1D_PAD_TR_Asian_SingularPointsSup;
    defaults(m, o);
    par_value<int>(m, "StepNumber") = c.N;
    par_value<double>(m, "Tollerance Error") = 0;
    const Run r = run(m, o);
    ASSERT_EQ(r.status, 0);
    const BruteForce bf{100, 0.2, std::log(1.1), std::log(1.03), 1 - c.t, c.K,
                        c.t, c.A, c.N,           c.american};
    EXPECT_NEAR(r.price, bf.price(), 1e-10);
    EXPECT_NEAR(r.delta, bf.delta(), 1e-10);
  }
}

TEST_F(PadGridTree, SingularPointsReferenceValuesAndTolerance) {
  // S = K = 100, T = 1, sigma 0.2, annual interest 10: the 64-path value at 6
  // steps, and 14 steps exactly and with the tolerance 1e-4.
  PricingMethod &m = BS1D_PAD_TR_Asian_SingularPointsSup;
  Option *o = &PAD_AsianCallFixedEuro;
  struct Case {
    int N;
    double e, price;
  };
  const Case cases[] = {{6, 0, 6.8502}, {14, 0, 6.88358}, {14, 1e-4, 6.88361}};
  for (const Case &c : cases) {
    defaults(m, o);
    par_value<int>(m, "StepNumber") = c.N;
    par_value<double>(m, "Tollerance Error") = c.e;
    const Run r = run(m, o);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, c.price, 6e-5) << c.N << " steps, tolerance " << c.e;
  }
}

TEST_F(PadGridTree, ForwardShootingGridNearTheContinuousAverage) {
  // Its defaults on the fixed call; fixed and floating options with a started
  // window against the continuous average (fixed) and parity-free sanity
  // (floating: the American is worth at least the European).
  Option *o = &PAD_AsianCallFixedEuro;
  defaults(BS1D_PAD_TR_Asian_FSG, o);
  Run r = run(BS1D_PAD_TR_Asian_FSG, o);
  ASSERT_EQ(r.status, 0);
  const Run ref = laplace(o);
  EXPECT_NEAR(r.price, 6.91, 5e-3);
  EXPECT_NEAR(r.delta, 0.63, 5e-3);
  EXPECT_NEAR(r.price, ref.price, 1e-2);

  set_asian(100, 1, 0, 96);
  model("Current Date") = 0.3;
  for (Option *opt : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
    SCOPED_TRACE(opt->Name);
    const Run lp = laplace(opt);
    r = run(BS1D_PAD_TR_Asian_FSG, opt);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, lp.price, 2.5e-2);
    // Fixed strike: the delta is divided by the effective spot (1 - f) S,
    // a delta with respect to it as Laplace's.
    EXPECT_NEAR(r.delta, lp.delta, 2e-2);
  }
  for (Option *opt : {&PAD_AsianCallFloatingEuro, &PAD_AsianPutFloatingEuro,
                      &PAD_AsianCallFloatingAmer, &PAD_AsianPutFloatingAmer}) {
    start(opt) = 0;
    running(opt) = 96;
  }
  const Run ce = run(BS1D_PAD_TR_Asian_FSG, &PAD_AsianCallFloatingEuro);
  const Run ca = run(BS1D_PAD_TR_Asian_FSG, &PAD_AsianCallFloatingAmer);
  const Run pe = run(BS1D_PAD_TR_Asian_FSG, &PAD_AsianPutFloatingEuro);
  const Run pa = run(BS1D_PAD_TR_Asian_FSG, &PAD_AsianPutFloatingAmer);
  EXPECT_GE(ca.price, ce.price);
  EXPECT_GE(pa.price, pe.price);
  // Call minus put: S - D (f A + (1 - f) S F) for the European pair, the
  // tree's discrete average off the continuous one by O(1/N).
  const double r0 = std::log(1.1), tau = 0.7, D = std::exp(-r0 * tau);
  const double F = std::expm1(r0 * tau) / (r0 * tau);
  EXPECT_NEAR(ce.price - pe.price, 100 - D * (0.3 * 96 + 0.7 * 100 * F), 0.1);
}

TEST_F(PadGridTree, TreesRefuseAWindowNotStartedAndNegativeProbabilities) {
  struct Case {
    PricingMethod *m;
    Option *o;
  };
  const Case cases[] = {{&BS1D_PAD_TR_Asian_FSG, &PAD_AsianPutFloatingEuro},
                        {&BS1D_PAD_TR_Asian_SingularPointsSup, &PAD_AsianCallFixedEuro}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.m->Name);
    defaults(*c.m, c.o);
    par_value<int>(*c.m, "StepNumber") = 4;
    start(c.o) = 0.5;
    Run r = run(*c.m, c.o);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("T_0 < t_0, untreated case"), std::string::npos);
    EXPECT_EQ(r.price, -777);
    start(c.o) = 0;
    // A carry step above the up move: p > 1.
    model("Annual Interest Rate") = 1000;
    model("Volatility") = 0.01;
    r = run(*c.m, c.o);
    EXPECT_EQ(r.status, NEGATIVE_PROBABILITY);
    EXPECT_EQ(r.price, -777);
    model("Annual Interest Rate") = 10;
    model("Volatility") = 0.2;
  }
}

}  // namespace

namespace {

// Monte Carlo of the option on the average of the m dates tau i/m, i = 1..m,
// from the spot S (the effective quantities of a started window are not
// used: window from now): the arithmetic payoff with the geometric-average
// payoff as control variate (its price in closed form). Returns the price
// and its standard error.
struct DiscreteAsianMc {
  double price, error;
};
DiscreteAsianMc discrete_asian_mc(bool call, double S, double K, double tau, double r, double q,
                                  double sigma, int m, int paths) {
  std::mt19937_64 gen(20240611);
  std::normal_distribution<double> normal;
  const double dt = tau / m, drift = (r - q - 0.5 * sigma * sigma) * dt,
               vol = sigma * std::sqrt(dt);
  // ln G = ln S + drift (m + 1)/2 + vol sum_i (m - i + 1) Z_i / m.
  const double mean = std::log(S) + drift * (m + 1) / 2.0;
  const double var = vol * vol * (m + 1.0) * (2.0 * m + 1.0) / (6.0 * m);
  const double d1 = (mean - std::log(K) + var) / std::sqrt(var), d2 = d1 - std::sqrt(var);
  const double D = std::exp(-r * tau), F = std::exp(mean + var / 2);
  const double geo =
      call ? D * (F * cdf_nor(d1) - K * cdf_nor(d2)) : D * (K * cdf_nor(-d2) - F * cdf_nor(-d1));
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int p = 0; p < paths; p++) {
    double x = std::log(S), sum = 0, lsum = 0;
    for (int i = 0; i < m; i++) {
      x += drift + vol * normal(gen);
      sum += std::exp(x);
      lsum += x;
    }
    const double A = sum / m, G = std::exp(lsum / m);
    const double a = D * std::fmax(call ? A - K : K - A, 0),
                 g = D * std::fmax(call ? G - K : K - G, 0);
    sx += a;
    sy += g;
    sxx += a * a;
    syy += g * g;
    sxy += a * g;
  }
  const double n = paths, cxy = sxy / n - sx / n * sy / n, vy = syy / n - sy / n * sy / n;
  const double beta = cxy / vy;
  const double price = sx / n - beta * (sy / n - geo);
  const double vres = sxx / n - sx / n * sx / n - 2 * beta * cxy + beta * beta * vy;
  return {price, std::sqrt(vres / n)};
}

}  // namespace

// The dynamic-programming scheme prices the European average of its dates
// like a Monte Carlo of that average, at its defaults and off the money.
TEST_F(PadGridTree, BenHameurBretonLecuyerEuropeanAgainstMonteCarlo) {
  model("Spot") = 100;
  model("Volatility") = 0.2;
  model("Annual Interest Rate") = 10;
  model("Annual Dividend Rate") = 2;
  const double r = std::log(1.1), q = std::log(1.02);
  for (double K : {90.0, 100.0, 115.0}) {
    set_asian(K, 1);
    for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
      defaults(BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer, o);
      const Run run_ = run(BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer, o);
      ASSERT_EQ(run_.status, 0) << run_.out;
      const bool call = o == &PAD_AsianCallFixedEuro;
      const DiscreteAsianMc mc = discrete_asian_mc(call, 100, K, 1, r, q, 0.2, 10, 40000);
      EXPECT_NEAR(run_.price, mc.price, 3 * mc.error + 0.005 * mc.price) << K << " call " << call;
    }
  }
  // The delta against a central difference of the same scheme in the spot
  // (reduced grids).
  set_asian(100, 1);
  for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
    PricingMethod &m = BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer;
    defaults(m, o);
    par_value<int>(m, "SpaceStepNumber1") = 40;
    par_value<int>(m, "SpaceStepNumber2") = 40;
    const double delta = run(m, o).delta;
    model("Spot") = 100.5;
    const double up = run(m, o).price;
    model("Spot") = 99.5;
    const double down = run(m, o).price;
    model("Spot") = 100;
    EXPECT_NEAR(delta, up - down, 0.005);
  }
}

// Early exercise is worth something for the put and never less than
// nothing; refining both grids moves the American prices little; fewer
// than three dates are refused.
TEST_F(PadGridTree, BenHameurBretonLecuyerAmericanAndRefusals) {
  set_asian(105, 1);
  PricingMethod &m = BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer;
  for (auto [amer, euro] : {std::pair{&PAD_AsianPutFixedAmer, &PAD_AsianPutFixedEuro},
                            std::pair{&PAD_AsianCallFixedAmer, &PAD_AsianCallFixedEuro}}) {
    // Reduced grids, then both refined twice.
    auto sized = [&](Option *o, int ns, int na) {
      defaults(m, o);
      par_value<int>(m, "SpaceStepNumber1") = ns;
      par_value<int>(m, "SpaceStepNumber2") = na;
      return run(m, o);
    };
    const double e = sized(euro, 60, 120).price;
    const Run a = sized(amer, 60, 120);
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_GE(a.price, e - 1e-9);
    EXPECT_NEAR(sized(amer, 120, 240).price, a.price, 0.01 * a.price);
    if (amer == &PAD_AsianPutFixedAmer) {
      EXPECT_GT(a.price, e + 0.05);
    }
  }
  defaults(m, &PAD_AsianCallFixedEuro);
  par_value<int>(m, "TimeStepNumber") = 2;
  const Run refused = run(m, &PAD_AsianCallFixedEuro);
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.out.find("TimeStepNumber must be at least 3"), std::string::npos);
  EXPECT_DOUBLE_EQ(refused.price, -777);
}

// The spot grid resolves one period's move between the dates: 2 + 1.5
// sqrt(2 pi (M - 1)) cells at least (14 at 10 dates, 26 at 40); one fewer
// is refused, and the lowest prices within 5% of a spot grid four times finer.
TEST_F(PadGridTree, BenHameurBretonLecuyerSpotGridFollowsTheDates) {
  set_asian(100, 1);
  PricingMethod &m = BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer;
  Option *o = &PAD_AsianCallFixedEuro;
  for (auto [dates, lowest] : {std::pair{10, 14}, std::pair{40, 26}}) {
    SCOPED_TRACE(dates);
    defaults(m, o);
    par_value<int>(m, "TimeStepNumber") = dates;
    par_value<int>(m, "SpaceStepNumber1") = lowest - 1;
    const Run refused = run(m, o);
    EXPECT_EQ(refused.status, COMPUTATION_FAILED);
    EXPECT_NE(refused.out.find("it takes from " + std::to_string(lowest)), std::string::npos)
        << refused.out;
    par_value<int>(m, "SpaceStepNumber1") = lowest;
    const Run low = run(m, o);
    ASSERT_EQ(low.status, 0);
    par_value<int>(m, "SpaceStepNumber1") = 4 * lowest;
    const Run fine = run(m, o);
    ASSERT_EQ(fine.status, 0);
    EXPECT_NEAR(low.price, fine.price, 0.05 * fine.price);
  }
}

// The average grid's central cells resolve the spread of the average at
// maturity, Spot Volatility sqrt(T/3): the lowest count (7 at volatility
// 0.2 over a year, 23 at 0.1 over a quarter) prices within 5% of a grid
// eight times finer, one fewer is refused.
TEST_F(PadGridTree, BenHameurBretonLecuyerAverageGridFollowsTheSpread) {
  PricingMethod &m = BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer;
  Option *o = &PAD_AsianCallFixedEuro;
  struct Case {
    double sigma, T;
    int lowest;
  };
  for (const Case &c : {Case{0.2, 1.0, 7}, Case{0.1, 0.25, 23}}) {
    SCOPED_TRACE(c.sigma);
    model("Volatility") = c.sigma;
    set_asian(100, c.T);
    defaults(m, o);
    par_value<int>(m, "SpaceStepNumber2") = c.lowest - 1;
    const Run refused = run(m, o);
    EXPECT_EQ(refused.status, COMPUTATION_FAILED);
    EXPECT_NE(refused.out.find("it takes from " + std::to_string(c.lowest)), std::string::npos)
        << refused.out;
    par_value<int>(m, "SpaceStepNumber2") = c.lowest;
    const Run low = run(m, o);
    ASSERT_EQ(low.status, 0) << low.out;
    par_value<int>(m, "SpaceStepNumber2") = 8 * c.lowest;
    const Run fine = run(m, o);
    ASSERT_EQ(fine.status, 0);
    EXPECT_NEAR(low.price, fine.price, 0.05 * fine.price);
  }
  model("Volatility") = 0.2;
}

// Offered in the path-dependent menu.
TEST_F(PadGridTree, BenHameurBretonLecuyerIsOffered) {
  EXPECT_EQ(find_method(BS1D_PAD_methods, "FD_FixedAsian_BenHameurBretonLecuyer"),
            &BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer);
}

// The Crout factors of a small tridiagonal system multiply back to it, and
// the solver's solution satisfies it.
TEST_F(PadGridTree, CroutFactorsAndSolve) {
  // Rows 1..4 (index 0 unused).
  const double lower[] = {0, 0, -1, 2, 0.5}, diag[] = {0, 4, 5, -3, 6}, upper[] = {0, 1, 2, 1, 0},
               rhs[] = {0, 1, -2, 3, 4};
  double wl[5], wu[5], x[5];
  Initinv_Crout(lower, diag, upper, 1, 4, wl, wu);
  for (int i = 1; i <= 4; i++) {
    // (L U)_ii = wl_i + lower_i wu_(i-1); (L U)_(i,i+1) = wl_i wu_i; (L U)_(i,i-1) = lower_i.
    EXPECT_NEAR(wl[i] + (i > 1 ? lower[i] * wu[i - 1] : 0), diag[i], 1e-14);
    if (i < 4) {
      EXPECT_NEAR(wl[i] * wu[i], upper[i], 1e-14);
    }
  }
  inv_Crout(rhs, lower, diag, upper, 1, 4, wl, wu, x);
  for (int i = 1; i <= 4; i++) {
    const double row =
        (i > 1 ? lower[i] * x[i - 1] : 0) + diag[i] * x[i] + (i < 4 ? upper[i] * x[i + 1] : 0);
    EXPECT_NEAR(row, rhs[i], 1e-13);
  }
}

// The lookback tree's least step count: its lattice misses the continuous
// extremum by about 0.5826 sigma sqrt(T/N) of the spot, held to 5% of the
// European value. Below it the tree refuses; at it the tree prices within
// 5% of the closed form, at the defaults and at volatility 0.1 over three
// years (where 200 steps left the put 12% low).
TEST_F(PadGridTree, LookbackTreeLeastStepsWithinFivePercent) {
  struct Case {
    PricingMethod *tree, *cf;
    Option *o;
  };
  const Case cases[] = {
      {&BS1D_PAD_TR_Babbs_Put, &BS1D_PAD_CF_Floating_PutLookBack, &PAD_LookBackPutFloatingEuro},
      {&BS1D_PAD_TR_Babbs_Call, &BS1D_PAD_CF_Floating_CallLookBack, &PAD_LookBackCallFloatingEuro},
  };
  const struct { double sigma, T; } laws[] = {{0.2, 1}, {0.1, 3}};
  for (const auto &law : laws) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.tree->Name) + " sigma " + std::to_string(law.sigma));
      model("Volatility") = law.sigma;
      maturity(c.o) = law.T;
      const double exact = run(*c.cf, c.o).price;
      defaults(*c.tree, c.o);
      const int least = static_cast<int>(
          pad_babbs_min_steps(bs1d_pad_inputs(c.o->OptionParams, BS1D_model.ModelParams),
                              c.tree == &BS1D_PAD_TR_Babbs_Call));
      par_value<int>(*c.tree, "StepNumber") = 2;
      EXPECT_EQ(run(*c.tree, c.o).status, COMPUTATION_FAILED);
      par_value<int>(*c.tree, "StepNumber") = least - 1;
      EXPECT_EQ(run(*c.tree, c.o).status, COMPUTATION_FAILED);
      par_value<int>(*c.tree, "StepNumber") = least;
      const Run r = run(*c.tree, c.o);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.price, exact, 0.05 * exact);
    }
  }
}
