// The crisis time-change model: the linear clock gives Black-Scholes, the
// direct method against an independent quadrature of the model's price,
// the two methods against each other, put-call parity, the crisis-time
// samplers and the clock-following grid, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/planning.h"
#include "common/record_builder.h"
#include "kova/kova_bs.h"
#include "kova/kova_rand.h"
#include "mod/ACDP1D/ACDP1D_STD/acdp1d_std.h"
#include "mod/ACDP1D/acdp1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

enum { ITERATIONS = 1, STEPS = 2 };

class Acdp1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(ACDP1D_model, {&STD_CallEuro, &STD_PutEuro});
    reset_methods({&ACDP1D_STD_MC_Direct_ACDP, &ACDP1D_STD_MC_Path_ACDP}, &STD_CallEuro);
  }
  static double &value(const char *label) { return par_value<double>(ACDP1D_model, label); }
  static NumFunc_1 *payoff(Option *o) { return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1; }
  struct Run {
    int status;
    double price, delta;
  };
  // The path method gives no delta (NaN here).
  static Run run(PricingMethod &m, Option *opt) {
    const bool delta = has_res(m, "Delta");
    res_value<double>(m, "Price") = -777;
    if (delta) res_value<double>(m, "Delta") = -777;
    const int status = m.Compute(opt->OptionParams, ACDP1D_model.ModelParams, &m);
    return {status, res_value<double>(m, "Price"),
            delta ? res_value<double>(m, "Delta") : std::nan("")};
  }
  static double rate() { return std::log(1.0 + value("Annual Interest Rate") / 100.0); }
};

// The price of the defaults' call by quadrature over the calm period's age
// and the crisis times (tools/references/accuracy_references.py).
constexpr double kReferenceCall = 12.0779273;

// D = 1/2 makes the clock linear: Black-Scholes with volatility v, whatever
// lambda is, for both methods; the put by parity (delta minus 1).
TEST_F(Acdp1d, LinearClockIsBlackScholes) {
  value("D : ") = 0.5;
  const double disc = 100.0 * std::exp(-rate());
  for (double lambda : {0.005, 3.0}) {
    value("Intensity of Poisson : Frequency of the Crisis") = lambda;
    const Run call = run(ACDP1D_STD_MC_Direct_ACDP, &STD_CallEuro);
    ASSERT_EQ(call.status, 0);
    EXPECT_NEAR(call.price, 12.929222, 5e-7);
    EXPECT_NEAR(call.delta, 0.732536, 5e-7);
    const Run put = run(ACDP1D_STD_MC_Direct_ACDP, &STD_PutEuro);
    EXPECT_NEAR(call.price - put.price, 100.0 - disc, 1e-12);
    EXPECT_NEAR(call.delta - put.delta, 1.0, 1e-15);
    const Run path_call = run(ACDP1D_STD_MC_Path_ACDP, &STD_CallEuro);
    const Run path_put = run(ACDP1D_STD_MC_Path_ACDP, &STD_PutEuro);
    EXPECT_NEAR(path_call.price, 12.929222, 5e-7);
    EXPECT_NEAR(path_call.price - path_put.price, 100.0 - disc, 1e-12);
  }
}

// At the defaults the direct method meets the quadrature of the model's
// price within its standard error (stratum 0, almost all the mass, is
// itself a quadrature); the put is the call by parity.
TEST_F(Acdp1d, DirectMethodMeetsTheQuadrature) {
  const double r = rate();
  double price, delta, se;
  ASSERT_EQ(MCDirectACDP(payoff(&STD_CallEuro), 0, 10000, {100.0, 1.0, r, 0.19, 0.16, 0.005},
                         &price, &delta, &se),
            0);
  EXPECT_GT(se, 0.0);
  EXPECT_NEAR(price, kReferenceCall, 3.0 * se + 0.001 * kReferenceCall) << se;
  // The crises raise the variance: the call is worth less than at the mean
  // volatility's Black-Scholes price only through the concavity in the
  // variance, and its delta lies between 0 and 1.
  EXPECT_GT(delta, 0.5);
  EXPECT_LT(delta, 1.0);
  const Run call = run(ACDP1D_STD_MC_Direct_ACDP, &STD_CallEuro);
  const Run put = run(ACDP1D_STD_MC_Direct_ACDP, &STD_PutEuro);
  ASSERT_EQ(call.status, 0);
  EXPECT_DOUBLE_EQ(call.price, price);
  EXPECT_NEAR(call.price - put.price, 100.0 - 100.0 * std::exp(-r), 1e-10);
  EXPECT_NEAR(call.delta - put.delta, 1.0, 1e-14);
}

// For D = 0.16 the direct and the path method agree within three combined
// standard errors, at the defaults and with frequent crises (where the
// strata with crises carry weight); the path method's own error is checked
// against the quadrature too.
TEST_F(Acdp1d, PathMethodAgreesWithDirectMethod) {
  const double r = rate();
  struct Case {
    double lambda;
    long N;
  } cases[] = {{0.005, 10000}, {1.5, 4000}};
  for (const Case &c : cases) {
    double direct, delta, se_direct, path, se_path;
    ASSERT_EQ(MCDirectACDP(payoff(&STD_CallEuro), 0, c.N, {100.0, 1.0, r, 0.19, 0.16, c.lambda},
                           &direct, &delta, &se_direct),
              0);
    ASSERT_EQ(MCPathACDP(payoff(&STD_CallEuro), 0, c.N, 100, {100.0, 1.0, r, 0.19, 0.16, c.lambda},
                         &path, &se_path),
              0);
    EXPECT_GT(se_path, se_direct);
    EXPECT_NEAR(direct, path, 3.0 * std::hypot(se_direct, se_path)) << c.lambda;
    if (c.lambda == 0.005) {
      EXPECT_NEAR(path, kReferenceCall, 3.0 * se_path);
    }
  }
}

// The strata weigh by their probabilities: with crises rare the price is
// the no-crisis stratum's, not pulled towards the prices after a crisis
// (which are three times higher here).
TEST_F(Acdp1d, StrataWeighByTheirProbabilities) {
  double P[ACDP_STRATA];
  acdp_strata_probabilities(0.005, 1.0, P);
  EXPECT_NEAR(P[0] + P[1] + P[2] + P[3], 1.0, 1e-15);
  // (lambda T)^3 / 6 e^(-lambda T) to leading order, with its digits.
  EXPECT_NEAR(P[3] / (std::pow(0.005, 3) / 6.0), 1.0, 0.005);
  acdp_strata_probabilities(2.0, 1.0, P);
  EXPECT_NEAR(P[3], 1.0 - 5.0 * std::exp(-2.0), 1e-15);
  // The mean of one post-crisis sample is far above the call's price.
  const double c = acdp_clock_scale(0.19, 0.005, 0.16);
  kova_rand_init(0, 1, 1);
  double after = 0.0;
  for (int i = 0; i < 200; i++)
    after += kova_bs_call(100, 100, 1, rate(), 0,
                          std::sqrt(changedTimeGenerator(1, 0, 0.005, c, 0.16, 1.0))) /
             200.0;
  EXPECT_GT(after, 2.0 * kReferenceCall);
}

// The at-least-three sampler: tau0 < 0, at least three crises in (0, T),
// increasing, T last; the exactly-k sampler likewise with k crises.
TEST_F(Acdp1d, CrisisSamplers) {
  kova_rand_init(0, 1, 1);
  std::vector<double> times;
  for (double lambda : {0.005, 1.0, 40.0}) {
    for (int i = 0; i < 200; i++) {
      ASSERT_EQ(jumpGenerator3(times, 0, lambda, 2.0, 1 << 20), 0);
      ASSERT_GE(times.size(), 5u);
      EXPECT_LT(times[0], 0.0);
      EXPECT_GT(times[1], 0.0);
      EXPECT_EQ(times.back(), 2.0);
      EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    }
    for (int k = 0; k < 3; k++) {
      jumpGenerator(k, times, 0, lambda, 2.0);
      ASSERT_EQ(times.size(), static_cast<size_t>(k) + 2);
      EXPECT_LT(times[0], 0.0);
      EXPECT_EQ(times.back(), 2.0);
      EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    }
  }
  // A sequence that would outgrow its allowance is refused, not grown.
  EXPECT_EQ(jumpGenerator3(times, 0, 1000.0, 1.0, 64), MEMORY_ALLOCATION_FAILURE);
  // The third crisis of a rare-crisis sequence follows the conditional law
  // of the third arrival, nearly that of the third order statistic of three
  // uniforms: mean 3/4 of the maturity.
  double mean = 0.0;
  for (int i = 0; i < 4000; i++) {
    ASSERT_EQ(jumpGenerator3(times, 0, 0.005, 1.0, 1 << 20), 0);
    mean += times[3] / 4000.0;
  }
  EXPECT_NEAR(mean, 0.75, 0.01);
}

// The grid follows the clock: every crisis is a grid time, the last is T,
// steps are at most T/n, and the path's variance is the sequence's
// integrated variance (the log-price's variance over the paths).
TEST_F(Acdp1d, GridFollowsTheClock) {
  const double T = 1.0, c = acdp_clock_scale(0.19, 0.005, 0.16);
  const std::vector<double> times = {-3.0, 0.123456, 0.5, 0.987654, T};
  std::vector<double> grid, asset;
  kova_rand_init(0, 1, 1);
  for (double r : {0.0998, 0.0, -0.05}) {
    ASSERT_EQ(genTraiettoria(100, asset, grid, times, 0, {c, 0.16, 100.0, r, T}, 1 << 20), 0);
    EXPECT_EQ(grid.front(), 0.0);
    EXPECT_EQ(grid.back(), T);
    EXPECT_EQ(asset.size(), grid.size());
    for (size_t i = 1; i < grid.size(); i++) {
      EXPECT_GT(grid[i], grid[i - 1]);
      EXPECT_LE(grid[i] - grid[i - 1], T / 100 + 1e-12);
    }
    for (size_t j = 1; j + 1 < times.size(); j++)
      EXPECT_TRUE(std::find(grid.begin(), grid.end(), times[j]) != grid.end()) << times[j];
    // Right after a crisis the clock runs fast: finer steps there.
    const auto after = std::find(grid.begin(), grid.end(), 0.5);
    EXPECT_LT(*(after + 1) - 0.5, 1e-3);
  }
  const double I = acdp_integrated_variance(times.data(), times.size(), c, 0.16);
  const int n = 1000;
  double sum = 0.0, sum2 = 0.0;
  for (int i = 0; i < n; i++) {
    ASSERT_EQ(genTraiettoria(100, asset, grid, times, 0, {c, 0.16, 100.0, 0.2, T}, 1 << 20), 0);
    const double x = std::log(asset.back() / 100.0) - 0.2 * T + I / 2;
    sum += x;
    sum2 += x * x;
  }
  EXPECT_NEAR(sum / n, 0.0, 4.0 * std::sqrt(I / n));
  EXPECT_NEAR(sum2 / n / I, 1.0, 4.0 * std::sqrt(2.0 / n));
}

// Refusals: fewer than 40 iterations (the pilot would be empty), a current
// date at maturity, and a crisis intensity that is not positive or a
// negative mean volatility at the model's own check.
TEST_F(Acdp1d, Refusals) {
  for (PricingMethod *m : {&ACDP1D_STD_MC_Direct_ACDP, &ACDP1D_STD_MC_Path_ACDP}) {
    m->Par[ITERATIONS].Vvalue.V_LONG = 39;
    EXPECT_EQ(run(*m, &STD_CallEuro).status, COMPUTATION_FAILED) << m->Name;
    m->Par[ITERATIONS].Vvalue.V_LONG = 40;
    const Run ok = run(*m, &STD_CallEuro);
    EXPECT_EQ(ok.status, 0) << m->Name;
    EXPECT_TRUE(std::isfinite(ok.price));
  }
  value("Current Date") = 1.0;
  EXPECT_EQ(ACDP1D_STD_ChkMix(&STD_CallEuro, &ACDP1D_model), 1);
  value("Current Date") = 0.0;
  EXPECT_EQ(ACDP1D_STD_ChkMix(&STD_CallEuro, &ACDP1D_model), 0);
  Planning plan{};
  EXPECT_EQ(ACDP1D_model.Check(1, &plan, &ACDP1D_model), 0);
  for (double lambda : {0.0, -0.1}) {
    value("Intensity of Poisson : Frequency of the Crisis") = lambda;
    EXPECT_NE(ACDP1D_model.Check(1, &plan, &ACDP1D_model), 0) << lambda;
  }
  value("Intensity of Poisson : Frequency of the Crisis") = 0.005;
  value("Mean Volatility v") = -0.19;
  EXPECT_NE(ACDP1D_model.Check(1, &plan, &ACDP1D_model), 0);
}

}  // namespace
