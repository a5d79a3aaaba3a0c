// The Heston American Monte Carlo methods: the two-date limit against paths
// simulated here, the duality bound, the methods against each other and
// against the European price, the bundling method against a binomial tree in
// its Black-Scholes limit, the slope of the initial-spot regression against
// a finite difference of the price, and the refusals.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/HES1D/hes1d_harness.h"

namespace {

class Hes1dAmerMc : public Hes1dHarness {
 protected:
  static double res(PricingMethod &m, const char *name) { return res_value<double>(m, name); }
  static void set_amer(double K, double T) {
    for (Option *o : {&STD_PutAmer, &STD_CallAmer, &STD_PutEuro}) {
      strike(o) = K;
      maturity(o) = T;
    }
  }
  // The default model with continuous rate r = log(1.1).
  static double r() { return std::log(1.1); }

  // The path count of the first path set of a method.
  static const char *paths_name(PricingMethod &m) {
    return &m == &HES1D_STD_MC_AM_Alfonsi_AndersenBroadie ? "N Sim.Primal" : "N Simulations";
  }
};

// Mean of the discounted put payoff at T over M paths simulated here with
// the generator state every method starts from (KNUTH, third-order scheme,
// one step).
double european_put_on_paths(double K, double T, long M) {
  EXPECT_EQ(kova_rand_init(0, 2, M), 0);
  KovaMat *S = kova_mat_new(), *V = kova_mat_new();
  const AlfonsiPaths paths{.S0 = 100.0,
                           .T = T,
                           .r = std::log(1.1),
                           .V0 = 0.01,
                           .kappa = 2.0,
                           .theta = 0.01,
                           .sigma = 0.2,
                           .rho = 0.5,
                           .N = M,
                           .M = 2,
                           .L = 1,
                           .gen = 0,
                           .order = AlfonsiOrder::Third};
  EXPECT_EQ(HestonSimulation_Alfonsi(paths, {.S = S, .V = V}), 0);
  double sum = 0.0;
  for (long j = 0; j < M; j++) sum += std::max(K - kova_mat_get(S, 1, static_cast<int>(j)), 0.0);
  kova_mat_free(&S);
  kova_mat_free(&V);
  return sum / M * std::exp(-std::log(1.1) * T);
}

TEST_F(Hes1dAmerMc, FewerThanTwoExerciseDatesRunWithTwoAndAreWrittenBack) {
  set_amer(100.0, 1.0);
  PricingMethod *methods[] = {&HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz,
                              &HES1D_STD_MC_AM_Alfonsi_AndersenBroadie,
                              &HES1D_STD_MC_AM_Alfonsi_Iterative, &HES1D_STD_MC_AM_Alfonsi_MLSM,
                              &HES1D_STD_MC_MALLIAVIN_HESTON};
  for (PricingMethod *m : methods) {
    for (int dates : {0, 1, -3}) {
      set_par(*m, paths_name(*m), 300);
      if (m == &HES1D_STD_MC_AM_Alfonsi_AndersenBroadie) {
        set_par(*m, "N Sim.Dual", 20);
        set_par(*m, "N Sim.Dual Internal", 20);
      }
      set_par(*m, "N Exercise Dates", dates);
      const Run run = Hes1dHarness::run(*m, &STD_PutAmer);
      EXPECT_EQ(run.status, 0) << m->Name << " dates " << dates;
      EXPECT_TRUE(std::isfinite(run.price)) << m->Name;
      EXPECT_EQ(par_value<int>(*m, "N Exercise Dates"), 2) << m->Name << " dates " << dates;
    }
  }
}

// With dates 0 and T only, the regression methods price max(payoff(S0),
// mean discounted payoff at T) on exactly the paths simulated here.
TEST_F(Hes1dAmerMc, TwoDatesGiveImmediateExerciseOrTheEuropeanMean) {
  const long M = 3000;
  for (double K : {100.0, 150.0}) {
    set_amer(K, 1.0);
    const double mean = european_put_on_paths(K, 1.0, M);
    const double immediate = std::max(K - 100.0, 0.0);
    const double expected = std::max(immediate, mean);
    ASSERT_GT(mean, 0.0);

    PricingMethod &ls = HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz;
    set_par(ls, "N Simulations", M);
    set_par(ls, "N Exercise Dates", 2);
    EXPECT_NEAR(price(ls, &STD_PutAmer), expected, 1e-12 * expected) << "K " << K;

    PricingMethod &ab = HES1D_STD_MC_AM_Alfonsi_AndersenBroadie;
    set_par(ab, "N Sim.Primal", M);
    set_par(ab, "N Sim.Dual", 0);
    set_par(ab, "N Exercise Dates", 2);
    EXPECT_NEAR(price(ab, &STD_PutAmer), expected, 1e-12 * expected) << "K " << K;

    PricingMethod &it = HES1D_STD_MC_AM_Alfonsi_Iterative;
    set_par(it, "N Simulations", M);
    set_par(it, "N Exercise Dates", 2);
    for (int strategy : {1, 2}) {
      set_par(it, "Initial Strategy", strategy);
      ASSERT_EQ(run(it, &STD_PutAmer).status, 0);
      EXPECT_NEAR(res(it, "Price by 2nd Strategy"), expected, 1e-12 * expected);
      // The first policy exercises at date 0 only in the money, where the
      // payoff beats its continuation estimate (the European price or the
      // mean cash flow, both below 50 here).
      EXPECT_NEAR(res(it, "Price by 1st  Strategy"), K > 100.0 ? immediate : mean, 1e-12 * expected)
          << "K " << K << " strategy " << strategy;
    }
  }
}

TEST_F(Hes1dAmerMc, DualityUpperBoundIsAboveTheLowerBound) {
  set_amer(100.0, 1.0);
  PricingMethod &ab = HES1D_STD_MC_AM_Alfonsi_AndersenBroadie;
  set_par(ab, "N Sim.Primal", 4000);
  set_par(ab, "N Exercise Dates", 6);
  set_par(ab, "N Sim.Dual", 0);
  const double L0 = price(ab, &STD_PutAmer);
  set_par(ab, "N Sim.Dual", 40);
  set_par(ab, "N Sim.Dual Internal", 40);
  const double mid = price(ab, &STD_PutAmer);
  // The first phase is the same (the generator restarts): the midpoint is
  // L0 plus half a non-negative gap, and a good lower-bound policy keeps
  // the gap small.
  EXPECT_GE(mid, L0);
  EXPECT_LT(2.0 * (mid - L0), 0.1 * L0);
}

// PutAmer at K 100, T 1 on the default model: each method above the
// European price (the early-exercise premium is large at r = 9.5 %) and
// close to a Longstaff-Schwartz reference on the same grid.
TEST_F(Hes1dAmerMc, AmericanPutMethodsAgreeAndBeatTheEuropeanPrice) {
  set_amer(100.0, 1.0);
  const double euro = price(HES1D_STD_CF_PutHeston, &STD_PutEuro);
  ASSERT_GT(euro, 0.5);

  PricingMethod &ls = HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz;
  set_par(ls, "N Simulations", 20000);
  set_par(ls, "N Exercise Dates", 11);
  const double ref = price(ls, &STD_PutAmer);
  EXPECT_GT(ref, euro + 0.5);

  struct Case {
    PricingMethod *m;
    const char *result;
    long paths;
    int dates;  // on the reference's grid of 10 periods
    double tol;
  } cases[] = {
      {&HES1D_STD_MC_AM_Alfonsi_AndersenBroadie, "Price", 5000, 11, 0.03},
      {&HES1D_STD_MC_AM_Alfonsi_Iterative, "Price by 1st  Strategy", 5000, 11, 0.05},
      // The improved policy compares the payoff with the largest of several
      // regressed values, whose fitting errors delay exercise: it prices
      // some 5 % below the other lower bounds here, at any path count.
      {&HES1D_STD_MC_AM_Alfonsi_Iterative, "Price by 2nd Strategy", 5000, 11, 0.1},
      {&HES1D_STD_MC_AM_Alfonsi_MLSM, "Price", 5000, 11, 0.04},
      {&HES1D_STD_MC_MALLIAVIN_HESTON, "Price", 600, 10, 0.08},
  };
  for (const Case &c : cases) {
    set_par(*c.m, paths_name(*c.m), c.paths);
    set_par(*c.m, "N Exercise Dates", c.dates);
    if (c.m == &HES1D_STD_MC_AM_Alfonsi_AndersenBroadie) {
      set_par(*c.m, "N Sim.Dual", 30);
      set_par(*c.m, "N Sim.Dual Internal", 30);
    }
    ASSERT_EQ(run(*c.m, &STD_PutAmer).status, 0) << c.m->Name;
    const double v = res(*c.m, c.result);
    EXPECT_GT(v, euro) << c.m->Name << " " << c.result;
    EXPECT_NEAR(v, ref, c.tol * ref) << c.m->Name << " " << c.result;
  }
  // The error half-width of the kernel method is that of its cash flows.
  const double err = res(HES1D_STD_MC_MALLIAVIN_HESTON, "Error");
  EXPECT_GT(err, 0.0);
  EXPECT_LT(err, 0.5);
}

// The kernel method's continuation values must condition on the variance
// too: with rho = 0 the log-price says nothing about the variance, and a
// policy in the log-price alone prices this Bermudan put (10 dates, a
// volatility of variance of 0.9) 13% low, 3.46 against 3.962 on 2000 paths.
// The reference is the hybrid tree's grid with the exercise on the ten dates
// only (tools/references/hes1d_bermudan_put.cpp: 3.9657 at 100 tree steps,
// 3.9622 at 200).
TEST_F(Hes1dAmerMc, KernelMethodReachesTheBermudanValueWhenTheVarianceMatters) {
  set_model({100.0, r(), 0.0, 0.04, 1.0, 0.04, 0.9, 0.0});
  set_amer(100.0, 1.0);
  PricingMethod &m = HES1D_STD_MC_MALLIAVIN_HESTON;
  set_par(m, "N Simulations", 2000);
  set_par(m, "N Exercise Dates", 10);
  ASSERT_EQ(run(m, &STD_PutAmer).status, 0);
  const double se = res(m, "Error") / 1.96;
  EXPECT_NEAR(res(m, "Price"), 3.962, 3.0 * se);
}

// The Andersen-like initial policy exercises where the payoff reaches the
// European price of the same payoff over every remaining horizon. For the
// call spread that is the difference of two calls (the expansion alone
// prices calls and puts; read as the put of its lower strike, the policy
// exercised the spread as soon as the spot passed 100, at under half its
// value). Both policies then price it near the Longstaff-Schwartz bound.
TEST_F(Hes1dAmerMc, AndersenLikePolicyOnTheCallSpread) {
  PricingMethod &ls = HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz;
  set_par(ls, "N Simulations", 20000);
  set_par(ls, "N Exercise Dates", 11);
  const double ref = price(ls, &STD_CallSpreadAmer);
  PricingMethod &it = HES1D_STD_MC_AM_Alfonsi_Iterative;
  set_par(it, "Initial Strategy", 1);
  set_par(it, "N Simulations", 5000);
  set_par(it, "N Exercise Dates", 11);
  ASSERT_EQ(run(it, &STD_CallSpreadAmer).status, 0);
  for (const char *result : {"Price by 1st  Strategy", "Price by 2nd Strategy"})
    EXPECT_NEAR(res(it, result), ref, 0.05 * ref) << result;
}

// Without dividends the American call is the European call: the
// Andersen-like policy never exercises it, and the improved policy, whose
// regressed continuation errs below the payoff deep in the money, must not
// stop where that policy does not (it priced 1.2 % below the European at the
// defaults).
TEST_F(Hes1dAmerMc, ImprovedPolicyNeverExercisesTheCallWithoutDividends) {
  set_amer(100.0, 1.0);
  PricingMethod &it = HES1D_STD_MC_AM_Alfonsi_Iterative;
  set_par(it, "Initial Strategy", 1);
  set_par(it, "N Simulations", 20000);
  set_par(it, "N Exercise Dates", 10);
  ASSERT_EQ(run(it, &STD_CallAmer).status, 0);
  const double first = res(it, "Price by 1st  Strategy");
  EXPECT_DOUBLE_EQ(res(it, "Price by 2nd Strategy"), first);
  EXPECT_NEAR(first, price(HES1D_STD_CF_CallHeston, &STD_CallEuro), 0.15);
}

// Deep in the money, immediate exercise beats every continuation; so it
// does for a digital at its strike, whose exercise value today is the whole
// rebate. The cloud regression of MLSM smooths its value across the
// exercise boundary (about 4 % below the rebate at the strike), so its price
// is floored at the exercise value, with the payoff's slope on the side of
// higher spots (0 for the digital, -1 for the put) as its delta.
TEST_F(Hes1dAmerMc, InTheMoneyOptionsAreWorthTheirPayoff) {
  set_amer(200.0, 1.0);
  PricingMethod *methods[] = {&HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz,
                              &HES1D_STD_MC_MALLIAVIN_HESTON, &HES1D_STD_MC_AM_Alfonsi_MLSM};
  for (PricingMethod *m : methods) {
    set_par(*m, "N Simulations", 300);
    set_par(*m, "N Exercise Dates", 5);
    // MLSM's regression on the cloud of exercised paths is linear in the
    // spot: 100 up to rounding.
    EXPECT_NEAR(price(*m, &STD_PutAmer), 100.0, 1e-8) << m->Name;
  }
  EXPECT_NEAR(res(HES1D_STD_MC_AM_Alfonsi_MLSM, "Delta"), -1.0, 1e-6);
  Option *digit = &STD_DigitAmer;
  strike(digit) = 100.0;
  maturity(digit) = 1.0;
  NumFunc_1 *p = digit->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  p->Par[STD_PAYOFF_REBATE].Vvalue.V_DOUBLE = 10.0;
  PricingMethod &mlsm = HES1D_STD_MC_AM_Alfonsi_MLSM;
  set_par(mlsm, "N Simulations", 4000);
  set_par(mlsm, "N Exercise Dates", 20);
  ASSERT_EQ(run(mlsm, digit).status, 0);
  EXPECT_DOUBLE_EQ(res(mlsm, "Price"), 10.0);
  EXPECT_EQ(res(mlsm, "Delta"), 0.0);
}

TEST_F(Hes1dAmerMc, MlsmDeltaIsTheSlopeOfItsPrice) {
  set_amer(100.0, 1.0);
  PricingMethod &m = HES1D_STD_MC_AM_Alfonsi_MLSM;
  set_par(m, "N Simulations", 5000);
  set_par(m, "N Exercise Dates", 11);
  const double h = 0.5;
  auto at = [&](double S) {
    model_value("Spot") = S;
    return run(m, &STD_PutAmer);
  };
  const Run up = at(100.0 + h), down = at(100.0 - h), mid = at(100.0);
  ASSERT_EQ(up.status + down.status + mid.status, 0);
  const double fd = (up.price - down.price) / (2.0 * h);
  EXPECT_LT(mid.delta, 0.0);
  EXPECT_NEAR(mid.delta, fd, 0.05 * std::fabs(fd));
}

// Bermudan put on the exercise dates i T/N of the bundling method, by a
// binomial tree with steps_per_date steps between dates.
double bermudan_put_tree(double S, double K, double T, double r, double sigma, int N,
                         int steps_per_date) {
  const int n = N * steps_per_date;
  const double dt = T / n, u = std::exp(sigma * std::sqrt(dt)), d = 1.0 / u;
  const double p = (std::exp(r * dt) - d) / (u - d), disc = std::exp(-r * dt);
  std::vector<double> v(n + 1);
  for (int i = 0; i <= n; i++) v[i] = std::max(K - S * std::pow(u, 2 * i - n), 0.0);
  for (int step = n - 1; step >= 1; step--) {
    for (int i = 0; i <= step; i++) {
      v[i] = disc * (p * v[i + 1] + (1 - p) * v[i]);
      if (step % steps_per_date == 0) v[i] = std::max(v[i], K - S * std::pow(u, 2 * i - step));
    }
  }
  return std::max(disc * (p * v[1] + (1 - p) * v[0]), std::max(K - S, 0.0));
}

// Without volatility of variance and with V0 = theta the variance stays at
// theta: the model is Black-Scholes with volatility sqrt(theta).
TEST_F(Hes1dAmerMc, BundlingMatchesABermudanTreeInTheBlackScholesLimit) {
  const double theta = 0.04, T = 1.0;
  const double tree = bermudan_put_tree(100.0, 100.0, T, r(), std::sqrt(theta), 10, 200);
  for (int rule : {1, 2}) {
    double direct = 0, path = 0;
    int bundles = 0;
    ASSERT_EQ(MCJainOosterlee({.S0 = 100.0,
                               .V0 = theta,
                               .r = r(),
                               .q = 0.0,
                               .kappa = 2.0,
                               .theta = theta,
                               .xi = 0.0,
                               .rho = 0.5,
                               .T = T,
                               .K = 100.0,
                               .call = false,
                               .dates = 10,
                               .M1 = 8000,
                               .M2 = 8000,
                               .generator = 0,
                               .order = 3,
                               .rule = rule,
                               .clusters = 4},
                              &direct, &path, &bundles),
              0);
    EXPECT_EQ(bundles, 4);
    // Paths: standard error about 0.06; the path estimator is a lower bound.
    EXPECT_NEAR(path, tree, 0.25) << "rule " << rule;
    EXPECT_NEAR(direct, tree, 0.3) << "rule " << rule;
  }
}

TEST_F(Hes1dAmerMc, BundlingCountsAndRefusals) {
  struct Case {
    int rule, B;
    double rho;
    int status, bundles;
  } cases[] = {
      {2, 8, 0.5, 0, 4},                    // the default: the largest power of 4 not above 8
      {2, 16, 0.5, 0, 16},                  //
      {1, 5, 0.5, 0, 5},                    // k-means takes B as it is
      {2, 3, 0.5, COMPUTATION_FAILED, 0},   // one bundle at depth 0
      {3, 8, 0.5, COMPUTATION_FAILED, 0},   // no such rule
      {2, 8, 1.0, NON_DEFINITE_MATRIX, 0},  // singular correlation
      {2, 8, 1.5, COMPUTATION_FAILED, 0},   // not a correlation
  };
  for (const Case &c : cases) {
    double direct = -1, path = -1;
    int bundles = 0;
    const int st = MCJainOosterlee({.S0 = 100.0,
                                    .V0 = 0.01,
                                    .r = r(),
                                    .q = 0.0,
                                    .kappa = 2.0,
                                    .theta = 0.01,
                                    .xi = 0.2,
                                    .rho = c.rho,
                                    .T = 1.0,
                                    .K = 100.0,
                                    .call = false,
                                    .dates = 4,
                                    .M1 = 400,
                                    .M2 = 400,
                                    .generator = 0,
                                    .order = 2,
                                    .rule = c.rule,
                                    .clusters = c.B},
                                   &direct, &path, &bundles);
    EXPECT_EQ(st, c.status) << "rule " << c.rule << " B " << c.B << " rho " << c.rho;
    if (c.status == 0) {
      EXPECT_EQ(bundles, c.bundles) << "rule " << c.rule << " B " << c.B;
      EXPECT_GT(path, 0.0);
    } else {
      EXPECT_EQ(direct, -1.0);  // nothing written
    }
  }
}

// The compute function hands the refusal on as an error index with a text.
TEST_F(Hes1dAmerMc, BundlingMethodReportsAFailureIndex) {
  PricingMethod &m = HES1D_STD_MC_JainOosterlee_Heston;
  set_par(m, "Number Replication Calibration", 300);
  set_par(m, "Number Replication", 300);
  set_par(m, "Number of Clusters", 3);
  const Run run = Hes1dHarness::run(m, &STD_PutAmer);
  EXPECT_EQ(run.status, COMPUTATION_FAILED);
  EXPECT_EQ(run.price, -777);
}

TEST_F(Hes1dAmerMc, RefusedInputsReturnAnErrorAndWriteNothing) {
  set_amer(100.0, 1.0);
  struct Case {
    PricingMethod *m;
    const char *model_par;
    double value;
    const char *method_par;
    long method_value;
  } cases[] = {
      {&HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz, "Volatility of Variance", 0.0, nullptr, 0},
      {&HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz, nullptr, 0, "N Simulations", 0},
      {&HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz, nullptr, 0, "RandomGenerator", 9},
      {&HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz, nullptr, 0, "Dimension Approximation", 0},
      {&HES1D_STD_MC_AM_Alfonsi_AndersenBroadie, "Mean Reversion", 0.0, nullptr, 0},
      {&HES1D_STD_MC_AM_Alfonsi_AndersenBroadie, nullptr, 0, "N Sim.Dual", -1},
      {&HES1D_STD_MC_AM_Alfonsi_Iterative, "Volatility of Variance", -0.1, nullptr, 0},
      {&HES1D_STD_MC_AM_Alfonsi_Iterative, nullptr, 0, "Window Parameter", -1},
      {&HES1D_STD_MC_AM_Alfonsi_MLSM, nullptr, 0, "N Steps per Period", 0},
      {&HES1D_STD_MC_MALLIAVIN_HESTON, "Rho", 1.0, nullptr, 0},
      {&HES1D_STD_MC_MALLIAVIN_HESTON, nullptr, 0, "N Simulations", 1},
  };
  for (const Case &c : cases) {
    SetUp();
    set_amer(100.0, 1.0);
    set_par(*c.m, paths_name(*c.m), 200);
    if (c.model_par != nullptr) model_value(c.model_par) = c.value;
    if (c.method_par != nullptr) set_par(*c.m, c.method_par, c.method_value);
    const Run run = Hes1dHarness::run(*c.m, &STD_PutAmer);
    EXPECT_EQ(run.status, COMPUTATION_FAILED)
        << c.m->Name << " " << (c.method_par ? c.method_par : "model");
    EXPECT_EQ(run.price, -777) << c.m->Name;
  }
}

TEST_F(Hes1dAmerMc, OptionChecks) {
  struct Case {
    PricingMethod *m;
    const char *accepts;  // the options of the family it takes, by name
  } cases[] = {
      {&HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz, "CallAmer PutAmer CallSpreadAmer DigitAmer"},
      {&HES1D_STD_MC_AM_Alfonsi_AndersenBroadie, "CallAmer PutAmer"},
      {&HES1D_STD_MC_AM_Alfonsi_Iterative, "CallAmer PutAmer CallSpreadAmer DigitAmer"},
      {&HES1D_STD_MC_AM_Alfonsi_MLSM, "CallAmer PutAmer CallSpreadAmer DigitAmer"},
      {&HES1D_STD_MC_MALLIAVIN_HESTON, "CallAmer PutAmer CallSpreadAmer DigitAmer"},
      {&HES1D_STD_MC_JainOosterlee_Heston, "CallAmer PutAmer"},
  };
  for (const Case &c : cases) {
    std::string taken;
    for (Option **o = STD_family; *o != nullptr; o++)
      if (c.m->ChkOpt(*o, &HES1D_model) == 0)
        taken += (taken.empty() ? "" : " ") + std::string((*o)->Name);
    // Compare as sets: the family's order is not the table's.
    auto words = [](const std::string &s) {
      std::vector<std::string> w;
      size_t i = 0;
      while (i < s.size()) {
        const size_t j = s.find(' ', i);
        w.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
      }
      std::sort(w.begin(), w.end());
      return w;
    };
    EXPECT_EQ(words(taken), words(c.accepts)) << c.m->Name;
  }
}

TEST_F(Hes1dAmerMc, Offered) {
  for (const char *name :
       {"AP_Larsson", "MC_AM_Alfonsi_LongstaffSchwartz", "MC_AM_Alfonsi_AndersenBroadie",
        "MC_AM_Alfonsi_Iterative", "MC_AM_Alfonsi_MLSM", "MC_Malliavin_Heston",
        "MC_JainOosterlee_Heston", "AP_ZhangCall_Heston"})
    EXPECT_NE(find_method(HES1D_STD_methods, name), nullptr) << name;
}

}  // namespace
