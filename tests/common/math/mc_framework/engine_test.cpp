// Monte Carlo engines: every estimator against the Black-Scholes closed form
// (fixed seeds, within three reported standard errors), variance reduction
// of the optimised drift, finite-difference deltas, the Newton routine on
// problems with a known solution, the factory, and the jump-intensity
// estimators against crude Monte Carlo of the same Kou model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_engine.h"
#include "tests/common/math/mc_framework/engine_test_util.h"

using namespace mc_test;

namespace {

// Takes ownership of the raw pointer from the factory; a failed build comes back as an empty
// pointer, which the callers test with ASSERT_NE. The engine refers to the generator without
// owning it, so the Rng must be declared before the engine in the calling test: locals are
// destroyed in reverse order.
std::unique_ptr<MonteCarloBase> create(const Param &P, bool reduced, const Rng &rng) {
  return std::unique_ptr<MonteCarloBase>(CreateMonteCarlo(rng.get(), P, reduced));
}

// Counts the lines that start with prefix: rfind with position 0 can match nowhere but at the
// start. An empty prefix matches every line, so it gives the total; a closing newline adds no
// extra line, so "a\nb\n" counts as 2.
int count_lines(const std::string &s, const std::string &prefix) {
  std::istringstream in(s);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) ++n;
  return n;
}

// At the money: d1 = 0.35 and d2 = 0.15, which gives about 10.45.
const double kCall100 = bs_call(100, 100, 1, 0.05, 0.2);
// Far out of the money: d1 is about -1.68 and d2 about -1.88, which gives about 0.36. Only some 3
// % of the undrifted paths pay.
const double kCall150 = bs_call(100, 150, 1, 0.05, 0.2);

// One signature for estimators whose argument lists differ: the lambdas in the table bind theta,
// the truncation count and the file names, and leave price and error to the loop.
typedef std::function<void(MonteCarloBase &, double &, double &)> Estimator;

}  // namespace

TEST(EngineTest, EveryEstimatorMatchesTheClosedForm) {
  // Starts empty and is shared by the rows although their dimensions differ (1 in Reduced mode, 2
  // for Full with two steps), so the estimators must size it themselves. The lambdas capture it by
  // reference, so it is freed after the loop.
  KovaVect *theta = kova_vect_create(0);
  int trunc = 0;
  const struct {
    const char *name;
    bool reduced;
    int steps;
    Estimator run;
  } cases[] = {
      {"crude", true, 1, [](MonteCarloBase &e, double &p, double &s) { e.Price(p, s); }},
      {"RM_routine", true, 1,
       [&](MonteCarloBase &e, double &p, double &s) { e.RM_routine(nullptr, theta, p, s, trunc); }},
      {"RM_routine_coupled", true, 1,
       [&](MonteCarloBase &e, double &p, double &s) {
         e.RM_routine_coupled(nullptr, theta, p, s, trunc);
       }},
      {"RM_routine_average", true, 1,
       [&](MonteCarloBase &e, double &p, double &s) {
         e.RM_routine_average(nullptr, nullptr, theta, p, s, trunc, 2.0);
       }},
      {"RM_routine_average_coupled", true, 1,
       [&](MonteCarloBase &e, double &p, double &s) {
         e.RM_routine_average_coupled(nullptr, nullptr, theta, p, s, trunc, 2.0);
       }},
      {"mc_sample_averaging", true, 1,
       [&](MonteCarloBase &e, double &p, double &s) { e.mc_sample_averaging(theta, p, s, true); }},
      {"mc_sample_averaging Reduced, 4 steps", true, 4,
       [&](MonteCarloBase &e, double &p, double &s) { e.mc_sample_averaging(theta, p, s, true); }},
      {"mc_sample_averaging Full, 2 steps", false, 2,
       [&](MonteCarloBase &e, double &p, double &s) { e.mc_sample_averaging(theta, p, s, true); }},
      {"RM_routine Full, 2 steps", false, 2,
       [&](MonteCarloBase &e, double &p, double &s) { e.RM_routine(nullptr, theta, p, s, trunc); }},
  };
  // Incremented before use, so the rows run on seeds 101 to 109. A row inserted in the middle
  // shifts the seeds of those after it and so changes their draws.
  unsigned long seed = 100;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Param P = bs_call_store(100.0, c.steps, 20000);
    // The drift is optimised on 4000 samples while pricing keeps 20000. Without this entry the
    // optimisation would use the full sample number.
    P.insert("sample number SAA", T_LONG, 4000UL);
    Rng rng = make_rng(++seed);
    std::unique_ptr<MonteCarloBase> e = create(P, c.reduced, rng);
    ASSERT_NE(e, nullptr);
    // Impossible results, so an estimator that returns without writing them fails the range checks
    // below.
    double price = -1, error = -1;
    c.run(*e, price, error);
    EXPECT_EQ(e->status, 0);
    // The closeness check scales with the reported error, so an inflated error would make it pass
    // for any price. The crude error is about 14.7 / sqrt(20000) = 0.10; a standard deviation left
    // undivided (14.7) or a variance over n (0.011) falls outside the window.
    EXPECT_GT(error, 0.02);
    EXPECT_LT(error, 0.2);
    EXPECT_NEAR(price, kCall100, 3 * error);
  }
  kova_vect_free(&theta);
}

// Strike 150 is where a drift pays off most visibly: few crude paths end in the money, so the
// crude error is large relative to the price of about 0.36.
TEST(EngineTest, OptimisedDriftLowersTheErrorOutOfTheMoney) {
  Param P = bs_call_store(150.0, 1, 20000);
  P.insert("sample number SAA", T_LONG, 4000UL);
  Rng rng = make_rng(7);
  std::unique_ptr<MonteCarloBase> e = create(P, true, rng);
  ASSERT_NE(e, nullptr);
  double crude = 0, crudeErr = 0, is = 0, isErr = 0;
  // Both estimates draw from the same generator one after the other, so they use different random
  // numbers and each is held against the closed form by its own error.
  e->Price(crude, crudeErr);
  Vect theta = make_vect();
  e->mc_sample_averaging(theta.get(), is, isErr, true);
  // An assertion, not an expectation, because the next line reads array[0].
  ASSERT_EQ(theta->size, 1);
  // With T = 1 the terminal draw must exceed about 1.88 before the call pays, hence an optimum
  // well above zero.
  EXPECT_GT(theta->array[0], 1.0);  // the drift pushes the asset towards the strike
  EXPECT_NEAR(crude, kCall150, 3 * crudeErr);
  EXPECT_NEAR(is, kCall150, 3 * isErr);
  // The error falls with the square root of the sample count, so a ratio under 0.3 is worth more
  // than 1 / 0.09, about 11 times as many crude paths.
  EXPECT_LT(isErr, 0.3 * crudeErr);
}

TEST(EngineTest, RobbinsMonroTruncationsAndDegenerateCases) {
  Vect theta = make_vect();
  // With 2 or 3 samples the search has a single step, since n / 2 rounds down to 1, and a
  // truncation is expected even then. The sample number also serves as the seed.
  for (unsigned long n : {2UL, 3UL, 1000UL}) {
    SCOPED_TRACE(n);
    Param P = bs_call_store(100.0, 1, n);
    Rng rng = make_rng(n);
    std::unique_ptr<MonteCarloBase> e = create(P, true, rng);
    double price, error;
    // A count cannot be negative, so -1 shows whether the routine wrote it.
    int trunc = -1;
    e->RM_routine(nullptr, theta.get(), price, error, trunc);
    EXPECT_GE(trunc, 1);
    e->RM_routine_average(nullptr, nullptr, theta.get(), price, error, trunc, 2.0);
    EXPECT_GE(trunc, 1);
  }
  // One sample: no pricing sample, 0/0, nothing searched.
  {
    Param P = bs_call_store(100.0, 1, 1);
    Rng rng = make_rng(1);
    std::unique_ptr<MonteCarloBase> e = create(P, true, rng);
    double price = 0, error = 0;
    int trunc = -1;
    e->RM_routine(nullptr, theta.get(), price, error, trunc);
    // 1 / 2 rounds down to 0 search steps, so no truncation can occur; the count must still be set
    // to 0 and not left at -1.
    EXPECT_EQ(trunc, 0);
    EXPECT_TRUE(std::isnan(price));
    // theta is the vector used by the loop above, so the zero has to come from the routine
    // resetting it, not from a fresh vector.
    EXPECT_EQ(theta->array[0], 0.0);
  }
  // A payoff that is zero on every path: the drift stays zero, price and
  // error are 0.
  {
    // Reaching 1e6 from a spot of 100 takes a log-return of about 9.2, some 46 standard deviations
    // at volatility 0.2, so no path of the sample pays.
    Param P = bs_call_store(1e6, 1, 200);
    Rng rng = make_rng(2);
    std::unique_ptr<MonteCarloBase> e = create(P, true, rng);
    double price = -1, error = -1;
    int trunc = 0;
    e->RM_routine_coupled(nullptr, theta.get(), price, error, trunc);
    EXPECT_EQ(price, 0.0);
    EXPECT_EQ(error, 0.0);
    EXPECT_EQ(theta->array[0], 0.0);
    // The Newton criterion is weighted by the squared payoffs, which are all zero here. Dividing
    // by their sum would turn theta into NaN, so the exact zeros below show that the case is
    // caught.
    e->mc_sample_averaging(theta.get(), price, error, true);
    EXPECT_EQ(price, 0.0);
    EXPECT_EQ(theta->array[0], 0.0);
  }
}

TEST(EngineTest, RobbinsMonroFiles) {
  const std::string thetaFile = "mc_engine_rm_theta.txt", priceFile = "mc_engine_rm_price.txt";
  // The odd sample number makes the rounding of the search length visible: 41 / 2 gives 20 steps.
  Param P = bs_call_store(100.0, 2, 41);
  Rng rng = make_rng(4);
  std::unique_ptr<MonteCarloBase> e = create(P, false, rng);  // Full: dimension 2
  Vect theta = make_vect();
  double price, error;
  int trunc;
  e->RM_routine(thetaFile.c_str(), theta.get(), price, error, trunc);
  std::ifstream t(thetaFile);
  // Reads the whole file in one go. The line count is right only if the routine has flushed or
  // closed its output before returning.
  std::string all((std::istreambuf_iterator<char>(t)), std::istreambuf_iterator<char>());
  EXPECT_EQ(count_lines(all, ""), 20 * 2);  // floor(41/2) steps, two entries each
  // Reuses the theta file name and adds a second file with one running mean per line.
  e->RM_routine_average(thetaFile.c_str(), priceFile.c_str(), theta.get(), price, error, trunc,
                        2.0);
  std::ifstream pf(priceFile);
  std::string prices((std::istreambuf_iterator<char>(pf)), std::istreambuf_iterator<char>());
  EXPECT_EQ(count_lines(prices, ""), 20);
  // The last running mean, discounted, is the price.
  const double last = std::stod(prices.substr(prices.rfind('\n', prices.size() - 2) + 1));
  // The file holds undiscounted means, so exp(-rT) with r = 0.05 and T = 1 is applied before
  // comparing. The tolerance covers the digits lost when a double is written as text.
  EXPECT_NEAR(last * std::exp(-0.05), price, 1e-5);
  std::remove(thetaFile.c_str());
  std::remove(priceFile.c_str());
  // A file that cannot be opened is skipped.
  e->RM_routine("/nonexistent-dir/theta.txt", theta.get(), price, error, trunc);
  // The search file is optional output: failing to open it must change neither the result nor the
  // status, unlike Price_evol, which gives up in that case.
  EXPECT_TRUE(std::isfinite(price));
  EXPECT_EQ(e->status, 0);
}

// Checks the file first, then that the logging variant prices the same as Price, and last the
// failure path.
TEST(EngineTest, PriceEvolWritesTheRunningMean) {
  const std::string file = "mc_engine_price_evol.txt";
  Param P = bs_call_store(100.0, 1, 50);
  Rng rng = make_rng(5);
  std::unique_ptr<MonteCarloBase> e = create(P, true, rng);
  double price, error;
  e->Price_evol(file.c_str(), price, error);
  std::ifstream in(file);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One line for each of the 50 samples.
  EXPECT_EQ(count_lines(all, ""), 50);
  // Searching from size() - 2 steps over the closing newline. For "1\n2\n" the search starts at
  // index 2 and finds the newline at 1, leaving "2\n"; from the very end it would find the last
  // newline and leave std::stod an empty string, on which it throws.
  const double last = std::stod(all.substr(all.rfind('\n', all.size() - 2) + 1));
  EXPECT_NEAR(last * std::exp(-0.05), price, 1e-5);
  std::remove(file.c_str());
  // Same draws as Price.
  Rng again = make_rng(5);
  // The engine holds a plain pointer to its generator, so swapping it restarts the draws from seed
  // 5, the seed Price_evol began with.
  e->rng = again.get();
  double p2, e2;
  e->Price(p2, e2);
  // Exact equality, not a tolerance: the same draws have to be accumulated in the same order, so a
  // reordered sum in either method can break this.
  EXPECT_EQ(p2, price);

  testing::internal::CaptureStderr();
  // A marker value: the failing call must return before it touches price, which is checked at the
  // end.
  price = 123;
  e->Price_evol("/nonexistent-dir/evol.txt", price, error);
  const std::string err = testing::internal::GetCapturedStderr();
  // Only the start of the message is compared; the rest is left open. The text <Mode> is literal,
  // not a template argument filled in.
  EXPECT_EQ(err.rfind("pb open file in MonteCarlo<Mode>::Price_evol: ", 0), 0u) << err;
  EXPECT_EQ(e->status, UNABLE_TO_OPEN_FILE);
  EXPECT_EQ(price, 123);
}

TEST(EngineTest, FiniteDifferenceDeltas) {
  // A forward (strike 0): P+ - P- = 2h·S_T, so delta = price / S0 exactly.
  {
    // The strike 0 call pays S_T itself, which is linear in the spot, so the central difference
    // has no bias.
    Param P = bs_call_store(0.0, 3, 500);
    Rng rng = make_rng(6);
    std::unique_ptr<MonteCarloBase> e = create(P, true, rng);
    double price, error;
    Vect delta = make_vect(), deltaErr = make_vect();
    e->PriceDelta(price, error, delta.get(), deltaErr.get());
    ASSERT_EQ(delta->size, 1);
    // With the default step h = 0.1, (1.1·S_T - 0.9·S_T) / (2·0.1·100) = S_T / 100 holds path by
    // path. That needs both bumped payoffs to use the same draws as the price, and allows a
    // rounding tolerance in place of a statistical one.
    EXPECT_NEAR(delta->array[0], price / 100, 1e-12);
    // Without dividends the discounted expectation of S_T is the spot, 100.
    EXPECT_NEAR(price, 100.0, 3 * error);
  }
  // A call: the finite difference over +-10 % of the spot, whose expectation
  // is the closed-form difference quotient.
  const double fd = (bs_call(110, 100, 1, 0.05, 0.2) - bs_call(90, 100, 1, 0.05, 0.2)) / 20;
  // Checks the reference itself: the quotient is about 0.629 and the true delta about 0.637. The
  // engine is compared with fd, because its estimate converges to the quotient and not to the
  // derivative.
  EXPECT_NEAR(fd, bs_call_delta(100, 100, 1, 0.05, 0.2), 0.01);
  Param P = bs_call_store(100.0, 1, 20000);
  P.insert("sample number SAA", T_LONG, 4000UL);
  Rng rng = make_rng(8);
  std::unique_ptr<MonteCarloBase> e = create(P, true, rng);
  Vect delta = make_vect(), deltaErr = make_vect(), theta = make_vect();
  double price, error;
  e->PriceDelta(price, error, delta.get(), deltaErr.get());
  EXPECT_NEAR(price, kCall100, 3 * error);
  EXPECT_NEAR(delta->array[0], fd, 3 * deltaErr->array[0]);
  EXPECT_LT(deltaErr->array[0], 0.01);
  // Quiet is false in the next call, so the Newton progress goes to stdout. Capturing it keeps the
  // test log clean and shows that the flag reaches the optimiser.
  testing::internal::CaptureStdout();
  e->mc_sample_averaging_delta(theta.get(), price, error, delta.get(), deltaErr.get(), false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_GE(count_lines(out, "iteration "), 1);
  EXPECT_NEAR(price, kCall100, 3 * error);
  EXPECT_NEAR(delta->array[0], fd, 3 * deltaErr->array[0]);
}

TEST(EngineTest, NewtonRoutineOnOneSample) {
  // S = 1, d = 1, Reduced: the criterion is c·theta²/2 - theta·v + const,
  // minimised by theta = v/T in one step.
  Param P = bs_call_store(50.0, 3, 10);
  P.set("maturity", 2.0);
  P.insert("sample number SAA", T_LONG, 1UL);
  Rng rng = make_rng(9);
  // Built directly and not through the factory, because the test reads the draws through mode,
  // whose type depends on the template argument.
  MonteCarloHelper<MonteCarloModeReduced> e(rng.get(), P);
  ASSERT_TRUE(e.valid());
  // A start away from the optimum: the criterion is quadratic for a single sample, so one Newton
  // step has to land on the minimiser from here.
  Vect theta = make_vect({5.0});
  e.sample_averaging_newton(theta.get(), true);
  // With one optimisation sample the model's draw matrix still holds the draws that sample used,
  // so the expected optimum can be rebuilt from it. With more samples just the last one would be
  // left.
  const KovaMat *G = e.mode.model->G;
  const double v = (G->array[0] + G->array[1] + G->array[2]) / std::sqrt(3.0);
  ASSERT_EQ(theta->size, 1);
  EXPECT_NEAR(theta->array[0], v / 2.0, 1e-12);

  // quiet false: the step that reaches the optimum is followed by one whose
  // gradient is below the tolerance, and the routine stops there.
  testing::internal::CaptureStdout();
  e.sample_averaging_newton(theta.get(), false);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(count_lines(out, "iteration 0, norm of the gradient : "), 1) << out;
  EXPECT_EQ(count_lines(out, "iteration 1, norm of the gradient : "), 1) << out;
  EXPECT_EQ(count_lines(out, "iteration : 1"), 1) << out;
  // The empty prefix counts all lines, so 3 rules out any output beyond the three lines matched
  // above.
  EXPECT_EQ(count_lines(out, ""), 3) << out;
  // progress off: the same iterations, nothing printed.
  e.progress = false;
  testing::internal::CaptureStdout();
  // Quiet is still false, so it is progress alone that silences the routine.
  e.sample_averaging_newton(theta.get(), false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // G points at the model's own matrix, which the later runs have overwritten with new draws; v
  // belongs to the first run and cannot be reused.
  const double v2 = (G->array[0] + G->array[1] + G->array[2]) / std::sqrt(3.0);
  EXPECT_NEAR(theta->array[0], v2 / 2.0, 1e-12);
}

TEST(EngineTest, SampleNumbersOfTheOptimisation) {
  Param P = bs_call_store(100.0, 1, 1234);
  Rng rng = make_rng(1);
  MonteCarloHelper<MonteCarloModeReduced> plain(rng.get(), P);
  // With no separate count in the store, the optimisation falls back to the sample number.
  EXPECT_EQ(plain.samplesSAA, 1234UL);
  EXPECT_EQ(plain.samples, 1234UL);
  // The store has no "FD step" entry, so this is the default; the 0.5 checked next comes from the
  // store's "step size".
  EXPECT_EQ(plain.fdStep, 0.1);
  EXPECT_EQ(plain.stepSize, 0.5);
  P.insert("sample number SAA", T_LONG, 1000000UL);
  P.insert("FD step", T_DOUBLE, 0.01);
  MonteCarloHelper<MonteCarloModeReduced> capped(rng.get(), P);
  // The optimisation count is capped: 1000000 was asked for and 500000 is used.
  EXPECT_EQ(capped.samplesSAA, 500000UL);
  EXPECT_EQ(capped.fdStep, 0.01);
}

TEST(EngineTest, CrudeEngineLeavesTheOtherSlotsAlone) {
  Param P = bs_call_store(100.0, 1, 100);
  Rng rng = make_rng(1);
  // A jump mode on a Black-Scholes store cannot be built. The failure shows in valid() and as an
  // error in P.
  MonteCarloCrude<MonteCarloJumpModeReduced> bad(rng.get(), P);
  EXPECT_FALSE(bad.valid());
  // The error sits in the store, not in the failed engine, so it is cleared before the same store
  // builds the next one.
  P.clear_error();
  MonteCarloCrude<MonteCarloModeReduced> e(rng.get(), P);
  ASSERT_TRUE(e.valid());
  // Distinct values for all arguments, so any write by one of the four calls below shows up in the
  // comparisons that follow.
  Vect theta = make_vect({1.5}), mu = make_vect({2.5});
  double price = 7, error = 8;
  int trunc = 9;
  // The crude engine has the importance-sampling methods in its interface, but calling them must
  // do nothing, not even resize or reset theta and mu.
  e.mc_sample_averaging(theta.get(), price, error, true);
  e.RM_routine(nullptr, theta.get(), price, error, trunc);
  e.mc_sample_averaging_gaussian_poisson(theta.get(), mu.get(), price, error, true);
  e.sample_averaging_newton_poisson(mu.get(), true);
  EXPECT_EQ(price, 7);
  EXPECT_EQ(error, 8);
  EXPECT_EQ(trunc, 9);
  EXPECT_EQ(theta->array[0], 1.5);
  EXPECT_EQ(mu->array[0], 2.5);
}

TEST(EngineFactoryTest, ChoosesTheClassForTheModel) {
  Rng rng = make_rng(1);
  Param bs = bs_call_store(100.0, 2, 10), kou = kou_call_store(100.0, 2, 10);
  std::unique_ptr<MonteCarloBase> a(CreateMonteCarlo(rng.get(), bs, true));
  std::unique_ptr<MonteCarloBase> b(CreateMonteCarlo(rng.get(), bs, false));
  std::unique_ptr<MonteCarloBase> c(CreateMonteCarlo(rng.get(), kou, true));
  std::unique_ptr<MonteCarloBase> d(CreateMonteCarlo(rng.get(), kou, false));
  // The template argument is part of the target type, so a non-null cast confirms both the engine
  // class and the mode.
  EXPECT_NE(dynamic_cast<MonteCarloHelper<MonteCarloModeReduced> *>(a.get()), nullptr);
  EXPECT_NE(dynamic_cast<MonteCarloHelper<MonteCarloModeFull> *>(b.get()), nullptr);
  EXPECT_NE(dynamic_cast<MonteCarloJumpHelper<MonteCarloJumpModeReduced> *>(c.get()), nullptr);
  EXPECT_NE(dynamic_cast<MonteCarloJumpHelper<MonteCarloJumpModeFull> *>(d.get()), nullptr);

  testing::internal::CaptureStdout();
  a->print(false);
  const std::string out = testing::internal::GetCapturedStdout();
  // The whole text is compared, so any change of wording or spacing in print has to be made here
  // too. The optimisation count shows 10 and the FD step 0.1 because the store sets neither.
  EXPECT_EQ(out,
            "\n*************************************\n Reduced mode\n"
            "**** Monte Carlo Characteristics ****\n Number of timesteps 2\n"
            " Number of Samples : 10\n Number of Samples SAA : 10\n FD step : 0.1\n"
            " step : 0.5\n*************************************\n\n");

  Param unknown = bs_call_store(100.0, 1, 10);
  unknown.set("model type", "nothing");
  testing::internal::CaptureStdout();
  // Failure is reported twice: a null pointer for the caller and an error code in the store.
  EXPECT_EQ(CreateMonteCarlo(rng.get(), unknown, true), nullptr);
  const std::string msg = testing::internal::GetCapturedStdout();
  EXPECT_NE(msg.find("No valid model found. Aborting...\n"), std::string::npos);
  EXPECT_NE(unknown.error(), 0);

  // The model type is valid this time, so it is the unknown option alone that makes the factory
  // return null.
  Param noOption = bs_call_store(100.0, 1, 10);
  noOption.set("option type", "nothing");
  testing::internal::CaptureStdout();
  EXPECT_EQ(CreateMonteCarlo(rng.get(), noOption, true), nullptr);
  // The text is dropped, but the call is needed: it ends the capture, and a second capture cannot
  // start while one is active.
  testing::internal::GetCapturedStdout();
  EXPECT_NE(noOption.error(), 0);
}

// ---- Jump intensities ----------------------------------------------------------------

TEST(JumpEngineTest, IntensityEstimatorsAgreeWithCrude) {
  // The reference is a crude run of the same engine, as the tests have no closed form for this
  // model. The rows cover one intensity, an out-of-the-money strike and one intensity per time
  // step.
  const struct {
    const char *name;
    bool reduced;
    int steps;
    double strike;
  } cases[] = {{"Reduced, K 100", true, 1, 100.0},
               {"Reduced, K 130", true, 1, 130.0},
               {"Full, 2 steps, K 100", false, 2, 100.0}};
  unsigned long seed = 300;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Param P = kou_call_store(c.strike, c.steps, 20000);
    P.insert("sample number SAA", T_LONG, 4000UL);
    Rng rng = make_rng(++seed);
    std::unique_ptr<MonteCarloBase> e(CreateMonteCarlo(rng.get(), P, c.reduced));
    ASSERT_NE(e, nullptr);
    double crude, crudeErr, pois, poisErr, joint, jointErr;
    e->Price(crude, crudeErr);
    Vect mu = make_vect(), theta = make_vect();
    e->mc_sample_averaging_poisson(mu.get(), pois, poisErr, true);
    EXPECT_EQ(e->status, 0);
    // The weight contains (lambda / mu)^N, so an intensity of zero or below would make it
    // meaningless.
    for (int i = 0; i < mu->size; ++i) EXPECT_GT(mu->array[i], 0.0);
    // Both prices are random and use different draws, so their errors add in quadrature: 0.3 and
    // 0.4 would combine to 0.5 and allow a gap of 1.5.
    EXPECT_NEAR(pois, crude, 3 * std::hypot(poisErr, crudeErr));
    e->mc_sample_averaging_gaussian_poisson(theta.get(), mu.get(), joint, jointErr, true);
    for (int i = 0; i < mu->size; ++i) EXPECT_GT(mu->array[i], 0.0);
    // Reduced mode has one drift per asset, Full mode one per asset and time step, so 2 in the
    // last row.
    EXPECT_EQ(theta->size, c.reduced ? 1 : c.steps);
    EXPECT_NEAR(joint, crude, 3 * std::hypot(jointErr, crudeErr));
    // A lower error is demanded only at strike 130, where few crude paths pay; at strike 100
    // agreement of the prices is enough.
    if (c.strike > 100) {
      EXPECT_LT(jointErr, crudeErr);
    }
  }
}

namespace {

// Log-return of a path without jumps of the Kou model below (sigma 0.005,
// intensity 3, r 0.05, T 1): r - sigma²/2 minus the jump compensator.
const double kNoJumpReturn = 0.05 - 0.0000125 - 3.0 * (0.4 * 10.0 / 9.0 + 0.6 * 8.0 / 9.0 - 1.0);

// 1 when the log-return stays within 0.5 % of that of a path without jumps:
// almost only paths without a jump pay.
double quiet_path(VAR *, const KovaVect *x) {
  // The comparison converts to 1.0 or 0.0; the 100 is the spot of the store. The band is one
  // standard deviation of the diffusion (volatility 0.005, T = 1), so about 68 % of the paths
  // without a jump pay, and those are exp(-3), about 5 %, of all paths.
  return std::fabs(std::log(x->array[0] / 100) - kNoJumpReturn) < 0.005;
}

}  // namespace

TEST(JumpEngineTest, IntensitiesStayPositive) {
  // Payoffs carried mostly by paths with few jumps ask for a smaller
  // intensity: the first Newton step from mu = lambda = 3 would cross zero,
  // and the rule halves mu instead.
  NumFunc_nd f{};
  f.Compute = quiet_path;
  Param P = kou_call_store(100.0, 1, 4000);
  P.set("option type", "QuorvelOption");
  // The store receives the address of f, so f must outlive the engines built from P.
  P.insert("payoff numfunc", T_PTR, &f);
  // This volatility and the intensity below are built into kNoJumpReturn; changing either here
  // without the constant moves the payoff band away from the jump-free paths.
  P.set("volatility", vec{0.005});
  P.set("jump intensity", vec{3.0});
  P.insert("sample number SAA", T_LONG, 4000UL);

  // The first step, from the sample set the routine will draw.
  Rng probe = make_rng(12);
  // Same seed, store and engine type as the engine tested further down, so the loop below draws
  // the sample set that engine will start from.
  MonteCarloJumpHelper<MonteCarloJumpModeReduced> e0(probe.get(), P);
  ASSERT_TRUE(e0.valid());
  // keep owns the count vectors and counts holds their plain pointers for the call below. Growing
  // keep moves the owners, not the vectors, so the pointers stay valid.
  std::vector<Vect> keep;
  std::vector<KovaVect *> counts;
  Vect pay = make_vect(vec(4000));
  for (int k = 0; k < 4000; ++k) {
    e0.mode.path(probe.get());
    // Returns a new vector that the caller owns. It is taken before the next path overwrites
    // jumpCounts, and paired with the payoff of the same path.
    keep.emplace_back(e0.mode.getPoissonIsVariable(e0.mode.jumpModel->jumpCounts));
    counts.push_back(keep.back().get());
    pay->array[k] = e0.mode.payoff();
  }
  Vect mu0 = make_vect({3.0}), g = make_vect(), ev = make_vect();
  KovaMat *H = kova_mat_new();
  double E = 0;
  // mu and lambda are the same vector, so all weights (lambda / mu)^N are 1 and the sums are plain
  // ones over the squared payoffs.
  e0.expectation_order_n_poisson(counts.data(), mu0.get(), mu0.get(), pay.get(), E, g.get(), H,
                                 ev.get());
  // Derivative of the log criterion at T = 1. When the paying paths have almost no jumps, g is
  // near 0 and z near 1, which asks for a smaller intensity.
  const double z = 1.0 - g->array[0] / E;
  // Second derivative of the same criterion. It is small when the paying paths have few jumps,
  // which is what makes the step z / A so long.
  const double A =
      ev->array[0] / E + kova_mat_get(H, 0, 0) / E - g->array[0] * g->array[0] / (E * E);
  kova_mat_free(&H);
  // A full step from 3 would land at 3 - z / A, below zero. This confirms that the settings really
  // reach the halving rule; otherwise the test would pass without exercising it.
  EXPECT_GT(z / A, 3.0);

  Rng rng = make_rng(12);
  MonteCarloJumpHelper<MonteCarloJumpModeReduced> e(rng.get(), P);
  Vect mu = make_vect({3.0});
  testing::internal::CaptureStdout();
  e.sample_averaging_newton_poisson(mu.get(), false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(count_lines(out, "iteration 0, norm of the gradient : "), 1) << out;
  // The prefix matches both the gradient lines and a closing "iteration : n" line, so this bounds
  // the whole loop.
  EXPECT_LE(count_lines(out, "iteration "), 30);
  EXPECT_GT(mu->array[0], 0.0);
  // Strictly below the start: the halving has to move mu, not just stop at 3.
  EXPECT_LT(mu->array[0], 3.0);
  double crude, crudeErr, pois, poisErr;
  e.Price(crude, crudeErr);
  e.mc_sample_averaging_poisson(mu.get(), pois, poisErr, true);
  EXPECT_GT(mu->array[0], 0.0);
  EXPECT_NEAR(pois, crude, 3 * std::hypot(poisErr, crudeErr));
}

TEST(JumpEngineTest, FirstPoissonGradient) {
  // Reduced, one component, at mu = lambda: z = T - sum p²N / (lambda sum p²).
  Param P = kou_call_store(100.0, 1, 10);
  Rng rng = make_rng(1);
  MonteCarloJumpHelper<MonteCarloJumpModeReduced> e(rng.get(), P);
  ASSERT_TRUE(e.valid());
  // Jump counts 0, 1 and 3, small enough to work the sums out by hand.
  Vect n0 = make_vect({0}), n1 = make_vect({1}), n3 = make_vect({3});
  KovaVect *counts[] = {n0.get(), n1.get(), n3.get()};
  Vect p = make_vect({1.0, 2.0, 0.5}), lambda = make_vect({2.0}), mu = make_vect({2.0});
  Vect g = make_vect(), ev = make_vect();
  KovaMat *H = kova_mat_new();
  double E = 0;
  e.expectation_order_n_poisson(counts, mu.get(), lambda.get(), p.get(), E, g.get(), H, ev.get());
  // The squared payoffs are 1, 4 and 0.25, so E = 5.25. It is a sum over the three records passed
  // in, not a mean, and the store's 10 samples play no part.
  EXPECT_DOUBLE_EQ(E, 1 + 4 + 0.25);
  // g sums p²·N / lambda: (4·1 + 0.25·3) / 2 = 2.375, so z = 1 - 2.375 / 5.25, about 0.548. The
  // path without a jump adds to E but not to g.
  EXPECT_DOUBLE_EQ(1.0 - g->array[0] / E, 1.0 - (4 * 1 + 0.25 * 3) / (2.0 * 5.25));
  // H sums p²·(N / lambda)²: 4·(1/2)² + 0.25·(3/2)² = 1.5625.
  EXPECT_DOUBLE_EQ(kova_mat_get(H, 0, 0), 4 * 0.25 + 0.25 * 2.25);
  // ev sums p²·N / lambda²: 4·1/4 + 0.25·3/4 = 1.1875.
  EXPECT_DOUBLE_EQ(ev->array[0], 4 * 0.25 + 0.25 * 0.75);
  // At mu = 1 the weights carry (lambda/mu)^N = 2^N.
  mu->array[0] = 1.0;
  e.expectation_order_n_poisson(counts, mu.get(), lambda.get(), p.get(), E, g.get(), H, ev.get());
  // 1 + 8 + 2 = 11, with no factor exp((mu - lambda)·T): it is the same for all paths and enters
  // the gradient as the separate T term instead.
  EXPECT_DOUBLE_EQ(E, 1 + 4 * 2 + 0.25 * 8);
  kova_mat_free(&H);
}
