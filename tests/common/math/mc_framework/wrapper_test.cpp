// Entry points: the estimator the flags choose, errors as indices, the
// multilevel plan and its prices against closed forms and crude Monte Carlo,
// and the Black-Scholes drift used in a hand-written importance-sampling
// loop against the closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_wrapper.h"
#include "kova/kova_rand.h"
#include "tests/common/math/mc_framework/engine_test_util.h"

using namespace mc_test;

namespace {

// The second argument is the mode of the helpers that InitLevel returns; it holds a fine model and
// a coarse one.
typedef MultiLevelMonteCarlo<MonteCarloModeReduced, MonteCarloModeReducedMultiLevel> MLMC;

// Counts the lines that start with the prefix. Searching backwards from position 0 can only match
// at the very start, so text further along a line is not counted.
int count_lines(const std::string &s, const std::string &prefix) {
  std::istringstream in(s);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) ++n;
  return n;
}

// Reference prices for a spot of 100 that ends at 100 * exp(0.05 - 0.02 + 0.2 * z) with z a
// standard normal draw, where 0.02 is half the squared volatility. The strikes are 100 and 150.
const double kCall100 = bs_call(100, 100, 1, 0.05, 0.2);
const double kCall150 = bs_call(100, 150, 1, 0.05, 0.2);

// The rows below fill these fields by position, so reordering them would silently select other
// estimators. The order is that of the flag arguments of MonteCarloWrapper.
struct Flags {
  bool crude, delta, saa, coupled, averaged, poisson, gaussianPoisson;
};

// Builds a new generator from the seed on every call. Two calls with the same seed therefore start
// from the same draws, which the exact comparisons of the precedence test rely on.
int run(const Param &P, unsigned long seed, Flags f, double &price, double &error) {
  Rng rng = make_rng(seed);
  return MonteCarloWrapper(rng.get(), P, f.crude, f.delta, f.saa, f.coupled, f.averaged, f.poisson,
                           f.gaussianPoisson, price, error);
}

// A Heston store with a call of strike 100 on it and the multilevel keys.
Param heston_store(int finest, int ratio) {
  // set works only on existing keys of the same type, so the model type can be switched this way
  // because the base store already holds it as a string. The other Heston values are new and have
  // to be inserted.
  Param P = bs_call_store(100.0, 1, 10);
  P.set("model type", "heston");
  // One element is enough for each vector value, since a read stretches it to the requested size.
  P.insert("initial volatility", T_VECTOR, vec{0.04});
  P.insert("volatility of volatility", T_VECTOR, vec{0.3});
  P.insert("asset vol correlation", T_DOUBLE, -0.5);
  P.insert("reverting rate", T_VECTOR, vec{2.0});
  P.insert("long run variance", T_VECTOR, vec{0.04});
  // These two keys decide the levels: level l has ratio to the power l time steps, up to the
  // finest number.
  P.insert("timestep number finest level", T_INT, finest);
  P.insert("timestep number level one", T_INT, ratio);
  return P;
}

}  // namespace

TEST(MonteCarloWrapperTest, EveryRowPricesTheCall) {
  const struct {
    const char *name;
    Flags f;
  } rows[] = {
      {"crude", {true, false, false, false, false, false, false}},
      {"crude delta", {true, true, false, false, false, false, false}},
      {"averaged", {false, false, false, false, true, false, false}},
      {"averaged coupled", {false, false, false, true, true, false, false}},
      {"saa", {false, false, true, false, false, false, false}},
      {"saa delta", {false, true, true, false, false, false, false}},
      {"RM coupled", {false, false, false, true, false, false, false}},
      {"RM", {false, false, false, false, false, false, false}},
  };
  // Incremented before each run, so the rows use the seeds 501 to 508 and do not share their
  // draws.
  unsigned long seed = 500;
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    Param P = bs_call_store(100.0, 1, 10000);
    P.insert("sample number SAA", T_LONG, 2000UL);
    // Negative start values make a row fail if it returns 0 without writing its results, since a
    // tolerance of three times -1 can never be met.
    double price = -1, error = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(P, ++seed, r.f, price, error), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // Only the delta row of the sample-average method reports its Newton
    // iterations.
    EXPECT_EQ(out.empty(), !(r.f.saa && r.f.delta)) << out;
    // The tolerance is statistical. A changed seed, sample number or order of draws can push a
    // correct estimator outside it now and then.
    EXPECT_NEAR(price, kCall100, 3 * error);
    EXPECT_GT(error, 0.0);
  }
}

TEST(MonteCarloWrapperTest, FlagPrecedence) {
  Param P = bs_call_store(100.0, 1, 2000);
  double a, ea, b, eb;
  // crude with delta prices on the same draws as crude alone.
  run(P, 1, {true, false, false, false, false, false, false}, a, ea);
  // All seven flags are on, yet the result must equal the crude run to the last bit, so crude is
  // decided before every other choice.
  run(P, 1, {true, true, true, true, true, true, true}, b, eb);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ea, eb);
  // averaged is tested before saa.
  run(P, 2, {false, false, false, false, true, false, false}, a, ea);
  // On this model without jumps, saa together with poisson is refused, as the Errors test shows.
  // An equal price therefore means that the sample-average branch was not entered.
  run(P, 2, {false, false, true, false, true, true, false}, b, eb);
  EXPECT_EQ(a, b);
}

TEST(MonteCarloWrapperTest, JumpRows) {
  Param P = kou_call_store(150.0, 1, 20000);
  P.insert("sample number SAA", T_LONG, 4000UL);
  double crude, crudeErr, pois, poisErr, joint, jointErr, gauss, gaussErr;
  EXPECT_EQ(run(P, 31, {true, false, false, false, false, false, false}, crude, crudeErr), 0);
  // The catalogue's choice 2 sets both Poisson flags: intensities only.
  EXPECT_EQ(run(P, 32, {false, false, true, false, false, true, true}, pois, poisErr), 0);
  // With poisson off, gaussianPoisson asks for the joint method; the next call, with both off,
  // leaves the jump intensities alone.
  EXPECT_EQ(run(P, 33, {false, false, true, false, false, false, true}, joint, jointErr), 0);
  EXPECT_EQ(run(P, 34, {false, false, true, false, false, false, false}, gauss, gaussErr), 0);
  // The runs use different seeds, so their errors are independent and combine as the root of the
  // sum of squares, which is what hypot returns.
  EXPECT_NEAR(pois, crude, 3 * std::hypot(poisErr, crudeErr));
  EXPECT_NEAR(joint, crude, 3 * std::hypot(jointErr, crudeErr));
  EXPECT_NEAR(gauss, crude, 3 * std::hypot(gaussErr, crudeErr));
  // Only the joint and the Gaussian variants are required to beat the crude error here; the
  // variant that changes just the intensities is held to the price alone.
  EXPECT_LT(jointErr, crudeErr);
  EXPECT_LT(gaussErr, crudeErr);
}

TEST(MonteCarloWrapperTest, Errors) {
  double price = 42, error = 43;
  // Poisson importance sampling on a model without jumps would leave the
  // results untouched: refused.
  Param bs = bs_call_store(100.0, 1, 100);
  testing::internal::CaptureStdout();
  // The start values 42 and 43 serve as marks: a refused call must return its code and leave the
  // price alone.
  EXPECT_EQ(run(bs, 1, {false, false, true, false, false, true, false}, price, error),
            UNTREATED_CASE);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("needs a jump model"), std::string::npos);
  EXPECT_EQ(price, 42);

  Param missing = bs_call_store(100.0, 1, 100);
  // Erased straight from the map, so the store lacks a key that the pricing reads as required. The
  // exact code is left open and only the message is fixed.
  missing.M.erase("sample number");
  testing::internal::CaptureStdout();
  EXPECT_NE(run(missing, 1, {true, false, false, false, false, false, false}, price, error), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Key sample number not found."),
            std::string::npos);

  Param unknown = bs_call_store(100.0, 1, 100);
  // The value is a valid string, so the store accepts it; the error comes later, when the name is
  // matched against the models.
  unknown.set("model type", "nothing");
  testing::internal::CaptureStdout();
  EXPECT_NE(run(unknown, 1, {true, false, false, false, false, false, false}, price, error), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("No valid model found. Aborting..."),
            std::string::npos);
  EXPECT_EQ(price, 42);
}

// ---- Multilevel -------------------------------------------------------------------

TEST(MultiLevelTest, SampleNumbersOfTheLevels) {
  Rng rng = make_rng(1);
  // 64 is 4 to the power 3, hence three levels above level 0.
  Param P = heston_store(64, 4);
  MLMC ml(rng.get(), P);
  ASSERT_EQ(ml.status, 0);
  EXPECT_EQ(ml.levels, 3);
  // The expected numbers follow 64 * 64 * 3 * (4 - 1) = 36864 on level 0 and are divided by the
  // ratio on each further level: 9216 on level 1 and 576 on level 3.
  EXPECT_EQ(ml.sampleNumber(0), 36864UL);
  EXPECT_EQ(ml.sampleNumberSAA(0), 2304UL);
  EXPECT_EQ(ml.sampleNumber(1), 9216UL);
  EXPECT_EQ(ml.sampleNumberSAA(1), 1940UL);
  EXPECT_EQ(ml.sampleNumber(3), 576UL);
  int steps = 0;
  unsigned long n = 0;
  // After construction the object's own parameters already describe level 0: a single time step
  // and the sample number of that level.
  ml.params.extract("timestep number", steps);
  ml.params.extract("sample number", n);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(n, 36864UL);

  // InitLevel returns an object that the caller has to delete, so it goes straight into a
  // unique_ptr.
  std::unique_ptr<MonteCarloHelper<MonteCarloModeReducedMultiLevel>> l1(ml.InitLevel(1));
  ASSERT_NE(l1, nullptr);
  EXPECT_EQ(l1->samples, 9216UL);
  EXPECT_EQ(l1->samplesSAA, 1940UL);
  // The fine path has 4 to the power l steps and the coarse one a ratio fewer: 4 against 1 on
  // level 1, and 64 against 16 on level 3.
  EXPECT_EQ(l1->mode.model->nTimeSteps, 4);
  EXPECT_EQ(l1->mode.coarseModel->nTimeSteps, 1);
  std::unique_ptr<MonteCarloHelper<MonteCarloModeReducedMultiLevel>> l3(ml.InitLevel(3));
  EXPECT_EQ(l3->samples, 576UL);
  EXPECT_EQ(l3->mode.model->nTimeSteps, 64);
  EXPECT_EQ(l3->mode.coarseModel->nTimeSteps, 16);

  // 100 is not a power of 4. It lies between 64 and 256, so the plan still has three levels.
  Param Q = heston_store(100, 4);
  MLMC ml100(rng.get(), Q);
  EXPECT_EQ(ml100.levels, 3);
}

TEST(MultiLevelTest, RefusedPlans) {
  // A ratio of 0 or 1 never refines the grid, and a finest number of 1 leaves nothing above level
  // 0. The last case has 4 to the power 10 steps; with sample numbers growing like the square of
  // the steps, the work would be out of reach.
  const struct {
    const char *name;
    int finest, ratio;
    double maturity;
  } cases[] = {{"level ratio 1", 16, 1, 1.0},
               {"level ratio 0", 16, 0, 1.0},
               {"finest level 0", 0, 4, 1.0},
               {"no level above the first", 1, 4, 1.0},
               {"maturity 0", 16, 4, 0.0},
               {"no sample on the finest level", 64, 4, 0.001},
               {"too many path steps", 1 << 20, 4, 1.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Param P = heston_store(c.finest, c.ratio);
    // The helper has no argument for the maturity, so it is overwritten afterwards. The value must
    // be a double, as set refuses another type.
    P.set("maturity", c.maturity);
    Rng rng = make_rng(1);
    double price = 42, error = 43;
    testing::internal::CaptureStdout();
    // The plan has to be refused before any pricing starts: the message is printed and the price
    // stays at its mark of 42.
    EXPECT_EQ(MultiLevelMonteCarloWrapper(rng.get(), P, false, price, error), COMPUTATION_FAILED);
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
    EXPECT_EQ(price, 42);
  }
  Param missing = heston_store(16, 4);
  missing.M.erase("timestep number level one");
  Rng rng = make_rng(1);
  double price, error;
  testing::internal::CaptureStdout();
  EXPECT_NE(MultiLevelMonteCarloWrapper(rng.get(), missing, true, price, error), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Key timestep number level one not found."),
            std::string::npos);
}

TEST(MultiLevelTest, BlackScholesCallMatchesTheClosedForm) {
  // 16 steps, ratio 4: levels 0 to 2 with 1536, 384 and 96 samples. Black-
  // Scholes paths end where their coarse copies do, so levels 1 and 2 add
  // nothing and carry no error.
  Param P = bs_call_store(100.0, 1, 10);
  P.insert("timestep number finest level", T_INT, 16);
  P.insert("timestep number level one", T_INT, 4);
  for (bool saa : {false, true}) {
    SCOPED_TRACE(saa);
    // The plain and the importance-sampling runs get different seeds, so they are two separate
    // checks against the closed form.
    Rng rng = make_rng(saa ? 41 : 40);
    double price = 0, error = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(MultiLevelMonteCarloWrapper(rng.get(), P, saa, price, error), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NEAR(price, kCall100, 3 * error);
    // Only the 1536 samples of level 0 carry an error, and for this payoff it cannot be tiny. A
    // smaller value would mean that the variance of that level was lost.
    EXPECT_GT(error, 0.1);
  }
  // Out of the money, the optimised drifts lower the error.
  Param Q = bs_call_store(150.0, 1, 10);
  Q.insert("timestep number finest level", T_INT, 16);
  Q.insert("timestep number level one", T_INT, 4);
  Rng rng = make_rng(42);
  double crude, crudeErr, is, isErr;
  MultiLevelMonteCarloWrapper(rng.get(), Q, false, crude, crudeErr);
  MultiLevelMonteCarloWrapper(rng.get(), Q, true, is, isErr);
  EXPECT_NEAR(crude, kCall150, 3 * crudeErr);
  EXPECT_NEAR(is, kCall150, 3 * isErr);
  // An error ratio of 0.3 is a variance ratio of 0.09, so crude sampling would need about eleven
  // times as many paths for the same accuracy.
  EXPECT_LT(isErr, 0.3 * crudeErr);
}

TEST(MultiLevelTest, HestonMatchesCrudeOnTheFinestGrid) {
  Param P = heston_store(16, 4);
  Rng rng = make_rng(50);
  double ml, mlErr, mlIs, mlIsErr;
  EXPECT_EQ(MultiLevelMonteCarloWrapper(rng.get(), P, false, ml, mlErr), 0);
  EXPECT_EQ(MultiLevelMonteCarloWrapper(rng.get(), P, true, mlIs, mlIsErr), 0);
  // Reference: crude Monte Carlo on 16 steps.
  Param C = heston_store(16, 4);
  // The reference must use the step number of the finest level; on a coarser grid it would have
  // another discretisation bias. The literals matter too: an int here and an unsigned long below,
  // or set would refuse them.
  C.set("timestep number", 16);
  C.set("sample number", 20000UL);
  double crude, crudeErr;
  EXPECT_EQ(MonteCarloWrapper(rng.get(), C, true, false, false, false, false, false, false, crude,
                              crudeErr),
            0);
  // All three runs draw from one generator in turn, so the reference uses fresh numbers and the
  // errors can be combined as independent ones.
  EXPECT_NEAR(ml, crude, 3 * std::hypot(mlErr, crudeErr));
  EXPECT_NEAR(mlIs, crude, 3 * std::hypot(mlIsErr, crudeErr));
}

TEST(MultiLevelTest, VerboseRunPrintsEveryLevel) {
  // Ratio 2, 4 finest steps: levels 0 to 2 with 32, 16 and 8 samples.
  Param P = heston_store(4, 2);
  Rng rng = make_rng(60);
  MLMC ml(rng.get(), P);
  ASSERT_EQ(ml.levels, 2);
  // Starts empty; the call below gives it the size of the drift, which is checked further down.
  Vect theta = make_vect();
  double price, error;
  testing::internal::CaptureStdout();
  ml.mc_sample_averaging(theta.get(), price, error, true);
  const std::string out = testing::internal::GetCapturedStdout();
  // Three levels, 0 to 2, so one line each. The number of Newton iterations is not fixed, which is
  // why their lines are only bounded from below.
  EXPECT_EQ(count_lines(out, "Theta Level "), 3) << out;
  EXPECT_EQ(count_lines(out, "Theta Level 2: "), 1) << out;
  EXPECT_GE(count_lines(out, "iteration 0, norm of the gradient : "), 1) << out;
  EXPECT_EQ(theta->size, 2);  // Heston: an asset and a variance factor
  EXPECT_TRUE(std::isfinite(price));
  // The object prices again, continuing the generator's stream.
  double again, againErr;
  // A second pricing on the same object must work without building a new one. Its value may
  // differ, since the generator has moved on, so only finiteness is checked.
  ml.Price(again, againErr);
  EXPECT_TRUE(std::isfinite(again));
  EXPECT_EQ(ml.status, 0);
}

// ---- Black-Scholes drift ----------------------------------------------------------

namespace {

double call150(VAR *, const KovaVect *x) { return std::max(x->array[0] - 150.0, 0.0); }
double mean_call(VAR *, const KovaVect *x) {
  // Averages over the size of the vector it receives, so the payoff treats every asset alike. The
  // symmetry check on the drift depends on that.
  double s = 0.0;
  for (int i = 0; i < x->size; ++i) s += x->array[i];
  return std::max(s / x->size - 100.0, 0.0);
}
double nothing(VAR *, const KovaVect *) { return 0.0; }

}  // namespace

TEST(EuropeanDriftTest, DriftLowersTheErrorOfACall) {
  // The braces set every member to zero, so only the payoff function has to be filled in.
  NumFunc_nd f{};
  f.Compute = call150;
  Vect spot = make_vect({100}), vol = make_vect({0.2}), div = make_vect({0.0});
  Rng rng = make_rng(70);
  testing::internal::CaptureStdout();
  // The returned vector is owned by the caller. After the payoff come the rate 0.05, the maturity
  // 1 and the common correlation 0.
  Vect theta(ComputeEuropeanBSDrift(spot.get(), vol.get(), div.get(), rng.get(), 20000, &f, 0.05,
                                    1.0, 0.0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_NE(theta, nullptr);
  ASSERT_EQ(theta->size, 1);
  const double th = theta->array[0];
  // Without a drift the payoff is positive only for z above (ln 1.5 - 0.03) / 0.2, about 1.88. A
  // useful drift must cover a good part of that distance.
  EXPECT_GT(th, 1.0);
  // The caller's use: Brownian increments shifted by theta·sqrt(T), each
  // sample weighted by exp(-theta·W - theta²T/2).
  double s = 0, s2 = 0, c = 0, c2 = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const double z = kova_rng_normal(rng.get());
    // The path uses the shifted z + th, but the weight uses the z that was drawn. Putting the
    // shifted value into the weight would bias the price.
    const double x = std::max(100 * std::exp(0.05 - 0.02 + 0.2 * (z + th)) - 150.0, 0.0) *
                     std::exp(-th * z - th * th / 2);
    // Computed from the same draw without drift or weight, so both errors come from the same
    // number of samples.
    const double y = std::max(100 * std::exp(0.05 - 0.02 + 0.2 * z) - 150.0, 0.0);
    s += x;
    s2 += x * x;
    c += y;
    c2 += y * y;
  }
  const double D = std::exp(-0.05);
  // Standard error of the mean: the mean of the squares minus the square of the mean, divided by
  // n, then the root, discounted like the price.
  const double price = D * s / n, err = D * std::sqrt((s2 / n - (s / n) * (s / n)) / n);
  const double crudeErr = D * std::sqrt((c2 / n - (c / n) * (c / n)) / n);
  EXPECT_NEAR(price, kCall150, 3 * err);
  EXPECT_LT(err, 0.3 * crudeErr);
}

TEST(EuropeanDriftTest, PrintsIterationsWhenAskedAndReturnsADVector) {
  NumFunc_nd f{};
  f.Compute = mean_call;
  // The volatilities have one entry more than the spots. The fourth, 0.9, must be ignored, so the
  // drift has three components and stays symmetric.
  Vect spot = make_vect({100, 100, 100}), vol = make_vect({0.2, 0.2, 0.2, 0.9}),
       div = make_vect({0.0, 0.0, 0.0});
  Rng rng = make_rng(71);
  testing::internal::CaptureStdout();
  Vect theta(ComputeEuropeanBSDrift(spot.get(), vol.get(), div.get(), rng.get(), 5000, &f, 0.05,
                                    1.0, 0.0, true));
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_NE(theta, nullptr);
  ASSERT_EQ(theta->size, 3);
  EXPECT_GE(count_lines(out, "iteration 0, norm of the gradient : "), 1) << out;
  // This prefix does not match the "iteration 0, norm" lines, because a colon has to follow the
  // blank. It picks out a different line that appears exactly once.
  EXPECT_EQ(count_lines(out, "iteration : "), 1) << out;
  // Independent exchangeable assets: the drift is nearly the same for each.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::isfinite(theta->array[i]));
    EXPECT_GT(theta->array[i], 0.0);
    // The components agree only up to sampling noise over 5000 paths, hence the margin of 15
    // percent.
    EXPECT_NEAR(theta->array[i], theta->array[0], 0.15 * theta->array[0]);
  }
}

TEST(EuropeanDriftTest, UsesAtMost500000Paths) {
  NumFunc_nd f{};
  f.Compute = call150;
  Vect spot = make_vect({100}), vol = make_vect({0.2}), div = make_vect({0.0});
  // Two generators with the same seed: one is used by the function, the other is moved forward by
  // hand to count the draws.
  Rng rng = make_rng(72), ref = make_rng(72);
  Vect theta(ComputeEuropeanBSDrift(spot.get(), vol.get(), div.get(), rng.get(), 600000, &f, 0.05,
                                    1.0, 0.0));
  ASSERT_NE(theta, nullptr);
  // One normal draw per one-step path.
  std::vector<double> skip(500000);
  // After 500000 draws here, the next number of both generators must agree. If the function had
  // used all 600000 requested paths, or fewer than 500000, the streams would be out of step.
  kova_rng_normal_fill(skip.data(), 500000, ref.get());
  EXPECT_EQ(kova_rng_normal(rng.get()), kova_rng_normal(ref.get()));
}

TEST(EuropeanDriftTest, DegenerateAndBadInput) {
  NumFunc_nd zero{};
  zero.Compute = nothing;
  Vect spot = make_vect({100}), vol = make_vect({0.2}), div = make_vect({0.0}), empty = make_vect();
  Rng rng = make_rng(73);
  // A payoff that is zero on every path gives no information: zero drift.
  Vect theta(ComputeEuropeanBSDrift(spot.get(), vol.get(), div.get(), rng.get(), 100, &zero, 0.05,
                                    1.0, 0.0));
  ASSERT_NE(theta, nullptr);
  // Compared exactly: the result must be a true zero, not a small remainder or a NaN from dividing
  // by a zero mean.
  EXPECT_EQ(theta->array[0], 0.0);
  testing::internal::CaptureStdout();
  // The spot has one asset but the volatility vector is empty, so no path can be built and null is
  // returned.
  EXPECT_EQ(ComputeEuropeanBSDrift(spot.get(), empty.get(), div.get(), rng.get(), 100, &zero, 0.05,
                                   1.0, 0.0),
            nullptr);
  EXPECT_EQ(
      ComputeEuropeanBSDrift(spot.get(), vol.get(), div.get(), rng.get(), 0, &zero, 0.05, 1.0, 0.0),
      nullptr);
  EXPECT_EQ(ComputeEuropeanBSDrift(spot.get(), vol.get(), div.get(), rng.get(), 10, nullptr, 0.05,
                                   1.0, 0.0),
            nullptr);
  // For three assets with a common correlation c, one eigenvalue of the matrix is 1 + 2c. At -0.9
  // that is -0.8, so the matrix is not positive and has no Cholesky factor.
  Vect spot3 = make_vect({100, 100, 100}), vol3 = make_vect({0.2, 0.2, 0.2}),
       div3 = make_vect({0, 0, 0});
  // A common correlation of -0.9 between three assets is not a correlation.
  EXPECT_EQ(ComputeEuropeanBSDrift(spot3.get(), vol3.get(), div3.get(), rng.get(), 10, &zero, 0.05,
                                   1.0, -0.9),
            nullptr);
  // One capture spans all four refusals, but only the text for the sample number of 0 is fixed
  // here; for the others the null result is what counts.
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("sample number out of range: 0"), std::string::npos) << out;
}
