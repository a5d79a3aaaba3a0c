// Heston Asian options: the mixing check, the Monte Carlo with Euler,
// Romberg and splitting schemes against the exact mean of the average, the
// geometric control's exact law and each other, put-call parity and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/error_msg.h"
#include "common/paths.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_PAD/hes1d_kusuoka.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/HES1D/pad/hes1d_pad_fixture.h"
#include "tests/mod/method_run.h"

namespace {

using namespace hes1d_kusuoka;

class Hes1dPadAsian : public Hes1dPadFixture {
 protected:
  static void both(double K, double T) {
    for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
      strike(o) = K;
      maturity(o) = T;
    }
  }
  struct Run {
    int status;
    double price, delta, error_price, error_delta;
    std::string out;
  };
  static PricingMethod &mc() { return HES1D_PAD_MC_AsianKusuokaEuler_Heston; }
  static void set_mc(long N, long M, int control, int scheme) {
    par_value<long>(mc(), "N iterations") = N;
    par_value<long>(mc(), "TimeStepNumber") = M;
    par_value<int>(mc(), "Flag Control Variate") = control;
    par_value<int>(mc(), "Flag Scheme") = scheme;
  }
  static Run run(Option *o) { return run(mc(), o); }
  // The errors read NaN for the methods that give none.
  static Run run(PricingMethod &met, Option *o) {
    mark_results(met);
    testing::internal::CaptureStdout();
    const int status = met.Compute(o->OptionParams, HES1D_model.ModelParams, &met);
    auto result = [&](const char *r) { return has_res(met, r) ? res_value<double>(met, r) : NAN; };
    return {status,
            res_value<double>(met, "Price"),
            res_value<double>(met, "Delta"),
            result("Error Price"),
            result("Error Delta"),
            testing::internal::GetCapturedStdout()};
  }
};

TEST_F(Hes1dPadAsian, MixingCheckCountsEachViolation) {
  struct Case {
    double t0, maturity;
    int kind;
    double running;
    int count;
    const char *message;
  } cases[] = {
      {0, 1, HES1D_PAD_AVERAGE, 500, 0, ""},
      {1, 1, HES1D_PAD_AVERAGE, 100, 1, "Current date greater than maturity!\n"},
      {0, 1, HES1D_PAD_MINIMUM, 101, 1, "Minimum greater than spot!\n"},
      {0, 1, HES1D_PAD_MINIMUM, 99, 0, ""},
      {0, 1, HES1D_PAD_MAXIMUM, 99, 1, "Maximum lower than spot!\n"},
      {0, 1, HES1D_PAD_MAXIMUM, 101, 0, ""},
      {2, 1, HES1D_PAD_MINIMUM, 101, 2, "Minimum greater than spot!\n"},
  };
  Option *o = &PAD_AsianCallFixedEuro;
  for (const Case &c : cases) {
    model("Current Date") = c.t0;
    maturity(o) = c.maturity;
    o->OptionParams[PAD_PATH_KIND].Vvalue.V_INT = c.kind;
    running(o) = c.running;
    testing::internal::CaptureStdout();
    EXPECT_EQ(HES1D_PAD_ChkMix(o, &HES1D_model), c.count) << c.t0 << " " << c.kind;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

TEST_F(Hes1dPadAsian, OnlyFixedStrikeEuropeanAsiansAreAccepted) {
  for (Option **o = PAD_family; *o != nullptr; o++) {
    const std::string name = (*o)->Name;
    const bool fixed = name == "AsianCallFixedEuro" || name == "AsianPutFixedEuro";
    EXPECT_EQ(mc().ChkOpt(*o, &HES1D_model), fixed ? 0 : 1) << name;
  }
}

// With K = 0 the call is the discounted mean of the average, which is known
// exactly: the simulated mean must hold it within its standard error and the
// O(h) bias of the schemes.
TEST_F(Hes1dPadAsian, ZeroStrikeCallIsTheDiscountedMeanOfTheAverage) {
  set_model(0.05, 0.02, 0.04, 2.0, 0.04, 0.3, 0.0);
  both(0.0, 1.0);
  const Hes1dPadMeanAverage exact = hes1d_pad_discounted_average(100, 0.05, 0.02, 1.0);
  for (int scheme : {HES1D_PAD_EULER, HES1D_PAD_EULER_ROMBERG, HES1D_PAD_NINOMIYA_VICTOIR}) {
    set_mc(2000, 16, 0, scheme);
    const Run r = run(&PAD_AsianCallFixedEuro);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, exact.value, 4 * r.error_price + 0.05) << scheme;
    EXPECT_NEAR(r.delta, exact.delta, 4 * r.error_delta + 1e-3) << scheme;
  }
}

// The three schemes, with and without the control, price the same
// at-the-money call within their combined standard errors; the control
// shrinks the error.
TEST_F(Hes1dPadAsian, SchemesAndControlAgree) {
  set_model(0.03, 0.0, 0.04, 1.5, 0.04, 0.3, 0.0);
  both(100.0, 1.0);
  set_mc(2500, 20, 0, HES1D_PAD_EULER);
  const Run euler = run(&PAD_AsianCallFixedEuro);
  set_mc(2500, 20, 0, HES1D_PAD_NINOMIYA_VICTOIR);
  const Run nv = run(&PAD_AsianCallFixedEuro);
  set_mc(2500, 20, 1, HES1D_PAD_EULER);
  const Run cv = run(&PAD_AsianCallFixedEuro);
  set_mc(2500, 20, 1, HES1D_PAD_NINOMIYA_VICTOIR);
  const Run nv_cv = run(&PAD_AsianCallFixedEuro);
  for (const Run *r : {&euler, &nv, &cv, &nv_cv}) ASSERT_EQ(r->status, 0);
  EXPECT_GT(euler.price, 4.0);
  EXPECT_LT(cv.error_price, euler.error_price / 2);
  EXPECT_NEAR(nv.price, euler.price, 4 * std::hypot(nv.error_price, euler.error_price));
  EXPECT_NEAR(cv.price, euler.price, 4 * std::hypot(cv.error_price, euler.error_price));
  EXPECT_NEAR(nv_cv.price, cv.price, 4 * std::hypot(nv_cv.error_price, cv.error_price) + 0.02);
  EXPECT_NEAR(cv.delta, euler.delta, 4 * std::hypot(cv.error_delta, euler.error_delta));
}

TEST_F(Hes1dPadAsian, PutIsTheCallByParity) {
  set_model(0.05, 0.02, 0.04, 2.0, 0.04, 0.3, -0.5);
  both(105.0, 1.5);
  set_mc(500, 10, 0, HES1D_PAD_EULER);
  const Run call = run(&PAD_AsianCallFixedEuro);
  const Run put = run(&PAD_AsianPutFixedEuro);
  ASSERT_EQ(put.status, 0);
  const Hes1dPadMeanAverage ea = hes1d_pad_discounted_average(100, 0.05, 0.02, 1.5);
  EXPECT_NEAR(call.price - put.price, ea.value - 105 * std::exp(-0.05 * 1.5), 1e-10);
  EXPECT_NEAR(call.delta - put.delta, ea.delta, 1e-12);
  EXPECT_EQ(call.error_price, put.error_price);
  // r = q: the discounted mean average is S0 e^(-qT).
  EXPECT_NEAR(hes1d_pad_discounted_average(100, 0.03, 0.03, 2).value, 100 * std::exp(-0.06), 1e-12);
}

TEST_F(Hes1dPadAsian, SchemeSwitching) {
  set_model(0.05, 0.0, 0.04, 2.0, 0.04, 0.3, -0.5);
  both(100.0, 1.0);
  // The splitting scheme runs only without correlation.
  set_mc(300, 10, 0, HES1D_PAD_EULER);
  const Run euler = run(&PAD_AsianCallFixedEuro);
  set_mc(300, 10, 0, HES1D_PAD_NINOMIYA_VICTOIR);
  const Run nv = run(&PAD_AsianCallFixedEuro);
  EXPECT_EQ(nv.price, euler.price);
  EXPECT_EQ(nv.delta, euler.delta);

  // Romberg: 2 P(2M) - P(M), the 2M run drawing after the M run, and the
  // 2M run's delta.
  const Hes1dKusuokaModel km{2.0, 0.3, 0.04, 0.05, -0.5, 100, 1, 100, 0.04, 0.05};
  Hes1dKusuokaOut o1, o2, orb;
  ASSERT_EQ(kova_rand_init(0, 1, 300), 0);
  heston_kusuoka(km, {0, 10, 300, 0, HES1D_PAD_EULER}, &o1);
  heston_kusuoka(km, {0, 20, 300, 0, HES1D_PAD_EULER}, &o2);
  ASSERT_EQ(kova_rand_init(0, 1, 300), 0);
  heston_kusuoka(km, {0, 10, 300, 0, HES1D_PAD_EULER_ROMBERG}, &orb);
  const double p1 = o1.price, e1 = o1.error_price;
  const double p2 = o2.price, d2 = o2.delta, e2 = o2.error_price, ed2 = o2.error_delta;
  const double pr = orb.price, dr = orb.delta, er = orb.error_price, edr = orb.error_delta;
  EXPECT_NEAR(pr, 2 * p2 - p1, 1e-12);
  EXPECT_EQ(dr, d2);
  EXPECT_EQ(edr, ed2);
  EXPECT_NEAR(er, std::hypot(e1, 2 * e2), 1e-12);
}

TEST_F(Hes1dPadAsian, RefusalsReportAnError) {
  both(100.0, 1.0);
  set_mc(100, 10, 0, HES1D_PAD_EULER);
  struct Case {
    double kappa, theta, sigma, t0;
    const char *message;
  } cases[] = {
      {1.0, 0.01, 0.5, 0.0, "Feller"},
      {0.0, 0.04, 0.0, 0.0, "Mean Reversion"},
      {2.0, 0.04, 0.3, 1.0, "maturity too small"},
  };
  for (const Case &c : cases) {
    set_model(0.05, 0.0, 0.04, c.kappa, c.theta, c.sigma, 0.0);
    model("Current Date") = c.t0;
    const Run r = run(&PAD_AsianCallFixedEuro);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << c.message;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

PricingMethod &fc() { return HES1D_PAD_MC_AsianFunctionalQuantization_Heston; }

// Both quantizers price the at-the-money call close to a control-variate
// Monte Carlo; call and put satisfy parity exactly, the window blend
// included.
TEST_F(Hes1dPadAsian, FunctionalQuantizationAgreesWithMonteCarlo) {
  set_model(0.05, 0.0, 0.04, 2.0, 0.04, 0.3, -0.5);
  both(100.0, 1.0);
  set_mc(3000, 20, 1, HES1D_PAD_EULER);
  const Run ref = run(&PAD_AsianCallFixedEuro);
  ASSERT_EQ(ref.status, 0);
  const Hes1dPadMeanAverage ea = hes1d_pad_discounted_average(100, 0.05, 0.0, 1.0);
  for (int flag : {0, 1}) {
    par_value<int>(fc(), "Optimal Flag") = flag;
    const Run c = run(fc(), &PAD_AsianCallFixedEuro);
    const Run p = run(fc(), &PAD_AsianPutFixedEuro);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(p.status, 0);
    EXPECT_NEAR(c.price, ref.price, 4 * ref.error_price + 0.01 * ref.price) << flag;
    EXPECT_NEAR(c.delta, ref.delta, 4 * ref.error_delta + 0.02) << flag;
    EXPECT_NEAR(c.price - p.price, ea.value - 100 * std::exp(-0.05), 1e-10) << flag;
    EXPECT_NEAR(c.delta - p.delta, ea.delta, 1e-12) << flag;
  }
}

PricingMethod &knn() { return HES1D_PAD_MC_AsianKNN_Heston; }

// The quasi-Monte Carlo splitting against the functional quantization and
// the Monte Carlo reference; parity up to the quadrature error; every run
// restarts the Sobol sequence.
TEST_F(Hes1dPadAsian, SobolSplittingAgreesAndRepeats) {
  set_model(0.05, 0.0, 0.04, 2.0, 0.04, 0.3, -0.5);
  both(100.0, 1.0);
  set_mc(3000, 20, 1, HES1D_PAD_EULER);
  const Run ref = run(&PAD_AsianCallFixedEuro);
  par_value<long>(knn(), "N iterations") = 2000;
  par_value<long>(knn(), "TimeStepNumber") = 20;
  const Run c = run(knn(), &PAD_AsianCallFixedEuro);
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_NEAR(c.price, ref.price, 4 * ref.error_price + 0.01 * ref.price);
  EXPECT_NEAR(c.delta, ref.delta, 4 * ref.error_delta + 0.02);
  const Run again = run(knn(), &PAD_AsianCallFixedEuro);
  EXPECT_EQ(again.price, c.price);
  EXPECT_EQ(again.delta, c.delta);
  const Run p = run(knn(), &PAD_AsianPutFixedEuro);
  const Hes1dPadMeanAverage ea = hes1d_pad_discounted_average(100, 0.05, 0.0, 1.0);
  EXPECT_NEAR(c.price - p.price, ea.value - 100 * std::exp(-0.05), 0.05);

  // No time step: the average stays 0.
  par_value<long>(knn(), "TimeStepNumber") = 0;
  EXPECT_EQ(run(knn(), &PAD_AsianCallFixedEuro).price, 0.0);
  EXPECT_NEAR(run(knn(), &PAD_AsianPutFixedEuro).price, 100 * std::exp(-0.05), 1e-12);

  // More dimensions than the table holds, and a missing table: an error,
  // the process goes on.
  par_value<long>(knn(), "TimeStepNumber") = 100000;
  Run r = run(knn(), &PAD_AsianCallFixedEuro);
  EXPECT_EQ(r.status, DIMENSION_QMC_SEQ_EXCEEDED);
  par_value<long>(knn(), "TimeStepNumber") = 20;
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/no-such-directory", QUORVEL_SOURCE_DIR);
  r = run(knn(), &PAD_AsianCallFixedEuro);
  EXPECT_EQ(r.status, UNABLE_TO_OPEN_FILE);
  EXPECT_EQ(r.price, -777);
}

TEST_F(Hes1dPadAsian, QuantizerFilesMissingOrShortAreReported) {
  both(100.0, 1.0);
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/no-such-directory", QUORVEL_SOURCE_DIR);
  Run r = run(fc(), &PAD_AsianCallFixedEuro);
  EXPECT_EQ(r.status, UNABLE_TO_OPEN_FILE);
  EXPECT_NE(r.out.find("400.txt"), std::string::npos) << r.out;

  // A file of fewer records than its name says.
  const std::string dir = testing::TempDir() + "hes1d_pad_short";
  std::remove((dir + "/400.txt").c_str());
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  FILE *f = std::fopen((dir + "/400.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "0.5 0.1 0.2 0.3 0.4 0.5 0.6\n0.5 0.1 0.2\n");
  std::fclose(f);
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s", dir.c_str());
  r = run(fc(), &PAD_AsianCallFixedEuro);
  EXPECT_EQ(r.status, BAD_TESSELATION_FORMAT);
  EXPECT_EQ(r.price, -777);
}

// The drift flow of the spot and the variance is a flow: two steps make one.
TEST(Hes1dKusuoka, DriftFlowComposes) {
  const model_heston m(2.0, 0.3, 0.04, 0.03, 0.0, 100, 1.0, {100, 0.09, 0});
  const HesState x{100, 0.09, 0};
  const HesState two = m.exp_V0(0.3, m.exp_V0(0.2, x));
  const HesState one = m.exp_V0(0.5, x);
  EXPECT_NEAR(two[0], one[0], 1e-10);
  EXPECT_NEAR(two[1], one[1], 1e-14);
  // The variance flow of the diffusion: t = 0 keeps V; a negative V is
  // read through its absolute value.
  EXPECT_EQ(m.exp_V2(0.0, {100, -0.04, 0})[1], -0.04);
  EXPECT_NEAR(m.exp_V2(0.1, {100, -0.04, 0})[1], std::pow(0.2 + 0.015, 2), 1e-15);
}

// The exact mean and variance of the geometric control against an Euler
// simulation of the control entries (exact law of the log-spot integral).
TEST(Hes1dKusuoka, GeometricControlMeanMatchesSimulation) {
  for (double T : {1.0, 2.0}) {
    model_heston_var_control m(1.5, 0.3, 0.04, 0.02, 0.0, 100, T, {100, 0.09, 0, 100, 0});
    double variance = 0;
    const double exact = m.f_esp(variance);
    ASSERT_EQ(kova_rand_init(0, 1, 0), 0);
    rv_vector_heston rv(5, 0.0, 0, 1);
    const int N = 2000;
    double s = 0, s2 = 0;
    for (int n = 0; n < N; n++) {
      const double c = m.f_control(scheme_euler(&rv, &m, 40, 0));
      s += c;
      s2 += c * c;
    }
    const double mean = s / N, var = s2 / N - mean * mean;
    EXPECT_NEAR(mean, exact, 4 * std::sqrt(variance / N) + 0.02 * exact) << T;
    EXPECT_NEAR(var, variance, 0.2 * variance) << T;
  }
}

}  // namespace
