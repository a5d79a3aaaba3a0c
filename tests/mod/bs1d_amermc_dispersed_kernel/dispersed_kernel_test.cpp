// American Monte Carlo methods: least squares with dispersed initial states
// ("MC_MLSM_WangCaflisch") and kernel stochastic approximation
// ("MC_BartyRoyStrugarek"), checked against a fine binomial tree, the
// closed-form European prices and exact values where the payoff decides.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BS1D/bs1d_paths.h"
#include "opt/STD/STD.h"
#include "tests/mod/bs1d_harness.h"

namespace {

PricingMethod &WC = BS1D_STD_MC_MLSM_WANGCAFLISCH;
PricingMethod &BG = BS1D_STD_MC_BGRS;

class AmerMcATest : public Bs1dHarness {
 protected:
  void SetUp() override { reset({&WC, &BG}); }
  // The kernel method keeps its own initialised mark, so its Init sets the
  // defaults once per process: put them back for the next test.
  void TearDown() override { bg(50000, 0, 0.01, 10); }

  // Dispersed-start least squares: paths, dates, steps per period,
  // generator, basis, basis size.
  static void wc(long P, int L, int steps, int gen, int basis, int D) {
    par_value<long>(WC, "N Simulations") = P;
    par_value<int>(WC, "N Exercise Dates") = L;
    par_value<int>(WC, "N Steps per Period") = steps;
    par_value<int>(WC, "RandomGenerator") = gen;
    par_value<int>(WC, "Basis") = basis;
    par_value<int>(WC, "Dimension Approximation") = D;
  }
  // Kernel method: iterations, generator, relative spot shift, dates.
  static void bg(long N, int gen, double h, int E) {
    par_value<long>(BG, "N iterations") = N;
    par_value<int>(BG, "RandomGenerator") = gen;
    par_value<double>(BG, "Delta Increment Rel") = h;
    par_value<int>(BG, "Number of Exercise Dates") = E;
  }
};

TEST_F(AmerMcATest, RecordsDefaultsAndOptionChecks) {
  EXPECT_STREQ(WC.Name, "MC_MLSM_WangCaflisch");
  const char *wc_labels[] = {
      "N Simulations", "N Exercise Dates",       "N Steps per Period", "RandomGenerator",
      "Basis",         "Dimension Approximation"};
  EXPECT_EQ(labels(par_entries(WC)),
            std::vector<std::string>(std::begin(wc_labels), std::end(wc_labels)));
  EXPECT_EQ(par_value<long>(WC, "N Simulations"), 120000);
  EXPECT_EQ(par_value<int>(WC, "N Exercise Dates"), 100);
  EXPECT_EQ(par_value<int>(WC, "N Steps per Period"), 1);
  EXPECT_EQ(par_value<int>(WC, "RandomGenerator"), 0);
  EXPECT_EQ(par_of(WC, "RandomGenerator").Venum, &QuorvelEnumMCRNGs);
  EXPECT_EQ(par_value<int>(WC, "Basis"), 0);
  EXPECT_EQ(par_of(WC, "Basis").Venum, &QuorvelEnumBasis);
  EXPECT_EQ(par_value<int>(WC, "Dimension Approximation"), 10);

  EXPECT_STREQ(BG.Name, "MC_BartyRoyStrugarek");
  const char *bg_labels[] = {"N iterations", "RandomGenerator", "Delta Increment Rel",
                             "Number of Exercise Dates"};
  EXPECT_EQ(labels(par_entries(BG)),
            std::vector<std::string>(std::begin(bg_labels), std::end(bg_labels)));
  EXPECT_EQ(par_value<long>(BG, "N iterations"), 50000);
  EXPECT_EQ(par_value<int>(BG, "RandomGenerator"), 0);
  EXPECT_EQ(par_of(BG, "RandomGenerator").Venum, &QuorvelEnumRNGs);
  EXPECT_EQ(par_value<double>(BG, "Delta Increment Rel"), 0.01);
  EXPECT_EQ(par_value<int>(BG, "Number of Exercise Dates"), 10);
  // Its initialised mark is its own: clearing the record's flag does not
  // bring the defaults back over an edited value.
  par_value<long>(BG, "N iterations") = 123;
  BG.init = 0;
  BG.Init(&BG, &STD_PutAmer);
  EXPECT_EQ(par_value<long>(BG, "N iterations"), 123);

  for (PricingMethod *m : {&WC, &BG}) {
    for (Option *o : {&STD_CallAmer, &STD_PutAmer, &STD_CallSpreadAmer, &STD_DigitAmer})
      EXPECT_EQ(m->ChkOpt(o, &BS1D_model), 0) << m->Name << " " << o->Name;
    for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_ButterflyEuro})
      EXPECT_NE(m->ChkOpt(o, &BS1D_model), 0) << m->Name << " " << o->Name;
  }
}

// 50000 paths against the fine tree (20 exercise dates): within 2%.
TEST_F(AmerMcATest, DispersedStartPutNearFineTree) {
  const Run ref = tree(&STD_PutAmer);
  for (int gen : {0, 1}) {
    wc(50000, 20, 1, gen, 0, 10);
    const Run r = run(WC, &STD_PutAmer);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, ref.price, 0.02 * ref.price) << "gen " << gen;
    EXPECT_NEAR(r.delta, ref.delta, 0.04) << "gen " << gen;
  }
}

// The kernel method at its defaults (10 exercise dates): within 2%.
TEST_F(AmerMcATest, KernelPutAtDefaultsNearFineTree) {
  const Run ref = tree(&STD_PutAmer);
  for (int gen : {0, 1}) {
    bg(50000, gen, 0.01, 10);
    const Run r = run(BG, &STD_PutAmer);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, ref.price, 0.02 * ref.price) << "gen " << gen;
    EXPECT_NEAR(r.delta, ref.delta, 0.05) << "gen " << gen;
  }
  // A low-discrepancy generator serves too (one point of dimension 9 per
  // path).
  bg(50000, static_cast<int>(KOVA_RNG_SOBOL_I4), 0.01, 10);
  const Run s = run(BG, &STD_PutAmer);
  ASSERT_EQ(s.status, 0);
  EXPECT_NEAR(s.price, ref.price, 0.03 * ref.price);
}

// In and out of the money; the Bermudan dates make both sit a little
// below the American value (the kernel method, an estimator of the value
// itself, a little above out of the money).
TEST_F(AmerMcATest, PutAwayFromTheMoneyNearFineTree) {
  for (double K : {90.0, 110.0}) {
    strike(&STD_PutAmer) = K;
    const double ref = tree(&STD_PutAmer).price;
    wc(30000, 20, 1, 2, 0, 10);
    const Run a = run(WC, &STD_PutAmer);
    ASSERT_EQ(a.status, 0);
    EXPECT_NEAR(a.price, ref, 0.03 * ref) << "K=" << K;
    bg(30000, 2, 0.01, 10);
    const Run b = run(BG, &STD_PutAmer);
    ASSERT_EQ(b.status, 0);
    EXPECT_NEAR(b.price, ref, 0.03 * ref) << "K=" << K;
  }
}

// Without dividends the American call is the European one.
TEST_F(AmerMcATest, CallWithoutDividendsIsEuropean) {
  PricingMethod &cf = BS1D_STD_CF_Call;
  cf.Init(&cf, &STD_CallEuro);
  const Run euro = run(cf, &STD_CallEuro);
  ASSERT_EQ(euro.status, 0);
  wc(50000, 10, 1, 3, 0, 10);
  const Run a = run(WC, &STD_CallAmer);
  ASSERT_EQ(a.status, 0);
  EXPECT_NEAR(a.price, euro.price, 0.2);
  EXPECT_NEAR(a.delta, euro.delta, 0.1);
  bg(50000, 3, 0.01, 10);
  const Run b = run(BG, &STD_CallAmer);
  ASSERT_EQ(b.status, 0);
  EXPECT_NEAR(b.price, euro.price, 0.2);
  EXPECT_NEAR(b.delta, euro.delta, 0.1);
}

// With many dates the first sweep meets every date still empty, and each
// date learns the next one's update: a learning rate above 1 would compound
// its overshoot along the dates (a put worth 4.9 priced in the thousands at
// 150 dates). The kernel estimate stays between the European put and a few
// per cent above the American one.
TEST_F(AmerMcATest, KernelPutWithManyDatesStaysNearItsValue) {
  const double euro = kova_bs_put(100.0, 100.0, 1.0, std::log(1.1), 0.0, 0.2);
  const double amer = tree(&STD_PutAmer).price;
  bg(6000, 0, 0.01, 150);
  const Run r = run(BG, &STD_PutAmer);
  ASSERT_EQ(r.status, 0);
  EXPECT_GT(r.price, euro);
  EXPECT_LT(r.price, 1.25 * amer);
}

// A dividend yield enters the drift of the paths: the call is then worth
// exercising early and both options move far from their no-dividend values.
TEST_F(AmerMcATest, DividendYieldNearFineTree) {
  model_value("Annual Dividend Rate") = 6;
  for (Option *o : {&STD_CallAmer, &STD_PutAmer}) {
    const double ref = tree(o).price;
    wc(30000, 20, 1, 1, 0, 10);
    const Run a = run(WC, o);
    ASSERT_EQ(a.status, 0);
    EXPECT_NEAR(a.price, ref, 0.03 * ref) << o->Name;
    bg(30000, 1, 0.01, 10);
    const Run b = run(BG, o);
    ASSERT_EQ(b.status, 0);
    EXPECT_NEAR(b.price, ref, 0.04 * ref) << o->Name;
  }
}

// With one period there is no exercise date between now and the maturity:
// the European value at the money, the immediate payoff deep in the money
// (there the value is linear in the spot, so both methods give the payoff
// and a delta of -1).
TEST_F(AmerMcATest, OnePeriodGivesEuropeanOrImmediatePayoff) {
  const double euro = kova_bs_put(100.0, 100.0, 1.0, std::log(1.1), 0.0, 0.2);
  wc(20000, 2, 1, 2, 0, 10);
  const Run a = run(WC, &STD_PutAmer);
  ASSERT_EQ(a.status, 0);
  EXPECT_NEAR(a.price, euro, 0.2);
  bg(20000, 2, 0.01, 2);
  const Run b = run(BG, &STD_PutAmer);
  ASSERT_EQ(b.status, 0);
  EXPECT_NEAR(b.price, euro, 0.25);

  model_value("Spot") = 60.0;
  const Run c = run(WC, &STD_PutAmer);
  ASSERT_EQ(c.status, 0);
  EXPECT_GE(c.price, 40.0);
  EXPECT_NEAR(c.price, 40.0, 1e-4);  // an exact linear fit, up to conditioning
  EXPECT_NEAR(c.delta, -1.0, 0.05);
  const Run d = run(BG, &STD_PutAmer);
  ASSERT_EQ(d.status, 0);
  EXPECT_EQ(d.price, 40.0);
  EXPECT_NEAR(d.delta, -1.0, 1e-9);
}

// A digital already at or above its strike pays its rebate at once; the
// smooth fit of the dispersed-start method must not report less.
TEST_F(AmerMcATest, DigitalInTheMoneyIsWorthItsRebate) {
  const double rebate = STD_DigitAmer.OptionParams[STD_PAYOFF]
                            .Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_REBATE]
                            .Vvalue.V_DOUBLE;
  ASSERT_GT(rebate, 0.0);
  wc(10000, 10, 1, 0, 0, 10);
  const Run a = run(WC, &STD_DigitAmer);
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.price, rebate);
  bg(3000, 0, 0.01, 10);
  const Run b = run(BG, &STD_DigitAmer);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.price, rebate);
}

TEST_F(AmerMcATest, RepeatsExactlyWithTheSameGenerator) {
  wc(4000, 8, 1, 5, 1, 6);
  const Run a1 = run(WC, &STD_PutAmer), a2 = run(WC, &STD_PutAmer);
  ASSERT_EQ(a1.status, 0);
  EXPECT_EQ(a1.price, a2.price);
  EXPECT_EQ(a1.delta, a2.delta);
  for (int gen : {5, static_cast<int>(KOVA_RNG_SOBOL_I8)}) {
    bg(3000, gen, 0.01, 8);
    const Run b1 = run(BG, &STD_PutAmer), b2 = run(BG, &STD_PutAmer);
    ASSERT_EQ(b1.status, 0);
    EXPECT_EQ(b1.price, b2.price) << "gen " << gen;
    EXPECT_EQ(b1.delta, b2.delta) << "gen " << gen;
  }
}

// Fewer than two dates mean one period, and the raised value is stored;
// the steps per period only size the generator, never the paths.
TEST_F(AmerMcATest, DispersedStartDatesAndStepsPerPeriod) {
  wc(3000, 2, 1, 1, 2, 5);
  const Run two = run(WC, &STD_PutAmer);
  ASSERT_EQ(two.status, 0);
  for (int L : {1, 0, -7}) {
    wc(3000, L, 1, 1, 2, 5);
    const Run r = run(WC, &STD_PutAmer);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(par_value<int>(WC, "N Exercise Dates"), 2);
    EXPECT_EQ(r.price, two.price) << "L=" << L;
  }
  wc(3000, 6, 1, 1, 0, 5);
  const Run one = run(WC, &STD_PutAmer);
  wc(3000, 6, 4, 1, 0, 5);
  const Run four = run(WC, &STD_PutAmer);
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(one.price, four.price);
  EXPECT_EQ(one.delta, four.delta);
}

TEST_F(AmerMcATest, DispersedStartBadInputsReturnAnErrorIndex) {
  struct Case {
    long P;
    int L, steps, gen, basis, D;
  };
  const Case cases[] = {
      {0, 20, 1, 0, 0, 10},       {-5, 20, 1, 0, 0, 10},
      {1000, 20, 0, 0, 0, 10},    {1000, 20, -1, 0, 0, 10},
      {1000, 20, 1, 0, 0, 0},     {1000, 20, 1, 0, 0, -3},
      {1000, 20, 1, 0, -1, 10},   {1000, 20, 1, 0, 3, 10},
      {1000, 20, 1, 8, 0, 10},    {1000, 20, 1, 11, 0, 10},
      {1000, 20, 1, 13, 0, 10},   {1000, 20, 1, 99, 0, 10},
      {1000, 20, 1, -1, 0, 10},   {INT_MAX, 20, 1, 0, 0, 10},
      {1L << 40, 2, 1, 0, 0, 10}, {1000, 1 << 20, 1 << 12, 0, 0, 10},
  };
  for (const Case &c : cases) {
    wc(c.P, c.L, c.steps, c.gen, c.basis, c.D);
    const Run r = run(WC, &STD_PutAmer);
    EXPECT_NE(r.status, 0) << "P=" << c.P << " L=" << c.L << " steps=" << c.steps
                           << " gen=" << c.gen << " basis=" << c.basis << " D=" << c.D;
    EXPECT_EQ(r.price, -777);
    EXPECT_EQ(r.delta, -777);
  }
}

TEST_F(AmerMcATest, KernelBadInputsReturnAnErrorIndex) {
  struct Case {
    long N;
    int gen;
    double h;
    int E;
  };
  const Case cases[] = {
      {0, 0, 0.01, 10},
      {-4, 0, 0.01, 10},
      {2, 0, 0.01, 10},
      {1000, 0, 0.01, 1},
      {1000, 0, 0.01, 0},
      {1000, 0, 0.01, -4},
      {1000, 0, 0.01, KOVA_GAUSS_CACHE_SIZE + 2},
      {1000, 0, 0.0, 10},
      {1000, 0, -0.1, 10},
      {1000, 0, 1.0, 10},
      {1000, 99, 0.01, 10},
      {1000, -1, 0.01, 10},
      {1000, KOVA_RNG_HALTON, 0.01, 10},
  };
  for (const Case &c : cases) {
    bg(c.N, c.gen, c.h, c.E);
    const Run r = run(BG, &STD_PutAmer);
    EXPECT_NE(r.status, 0) << "N=" << c.N << " gen=" << c.gen << " h=" << c.h << " E=" << c.E;
    EXPECT_EQ(r.price, -777);
  }
  // The normalised coordinate divides by the volatility and takes the log
  // of the spot.
  bg(1000, 0, 0.01, 10);
  for (const char *which : {"Volatility", "Spot"}) {
    const double keep = model_value(which);
    model_value(which) = 0.0;
    const Run r = run(BG, &STD_PutAmer);
    EXPECT_NE(r.status, 0) << "parameter " << which;
    EXPECT_EQ(r.price, -777);
    model_value(which) = keep;
  }
}

// The path generator: date 0 at the spot, path after path on the stream,
// lognormal steps with the risk-neutral drift.
TEST_F(AmerMcATest, PathsSimulation) {
  KovaMat *M = kova_mat_create(1, 1);
  ASSERT_NE(M, nullptr);
  // One date: the spot only, and nothing drawn.
  kova_rand_init(0, 1, 1);
  const double first = kova_rand_normal(0);
  kova_rand_init(0, 1, 1);
  BS_PathsSimulation(M, 4, 1, 0, {95.0, 1.0, 0.05, 0.0, 0.2});
  ASSERT_EQ(M->m, 1);
  ASSERT_EQ(M->n, 4);
  for (int i = 0; i < 4; i++) EXPECT_EQ(M->array[i], 95.0);
  EXPECT_EQ(kova_rand_normal(0), first);
  // No path: an empty matrix.
  BS_PathsSimulation(M, 0, 5, 0, {95.0, 1.0, 0.05, 0.0, 0.2});
  EXPECT_EQ(M->n, 0);

  // Draw order: all the steps of path 0, then those of path 1.
  const int L = 4, P = 3;
  const double s0 = 100.0, T = 0.75, r = 0.05, q = 0.02, sigma = 0.3;
  const double dt = T / (L - 1);
  kova_rand_init(1, 1, 1);
  std::vector<double> z(P * (L - 1));
  for (double &x : z) x = kova_rand_normal(1);
  kova_rand_init(1, 1, 1);
  BS_PathsSimulation(M, P, L, 1, {s0, T, r, q, sigma});
  ASSERT_EQ(M->m, L);
  ASSERT_EQ(M->n, P);
  for (int i = 0; i < P; i++) {
    double s = s0;
    EXPECT_EQ(M->array[i], s0);
    for (int d = 1; d < L; d++) {
      s *= std::exp(sigma * std::sqrt(dt) * z[i * (L - 1) + d - 1] +
                    (r - q - 0.5 * sigma * sigma) * dt);
      EXPECT_NEAR(M->array[d * P + i], s, 1e-12 * s) << "path " << i << " date " << d;
    }
  }

  // Mean of the terminal spot: s0 e^((r - q) T), within four standard errors.
  const int N = 20000;
  kova_rand_init(2, 1, N);
  BS_PathsSimulation(M, N, 3, 2, {s0, T, r, q, sigma});
  double sum = 0.0, sum2 = 0.0;
  for (int i = 0; i < N; i++) {
    const double x = M->array[2 * N + i];
    sum += x;
    sum2 += x * x;
  }
  const double mean = sum / N, se = std::sqrt((sum2 / N - mean * mean) / N);
  EXPECT_NEAR(mean, s0 * std::exp((r - q) * T), 4.0 * se);
  kova_mat_free(&M);
}

}  // namespace
