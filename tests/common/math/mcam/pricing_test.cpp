// Lower (regression) and upper (dual) Bermudan prices against a binomial
// Bermudan put and the Black-Scholes European put.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/error_msg.h"
#include "common/math/mcam/mcam_optim.h"
#include "common/math/mcam/mcam_regression.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "tests/common/math/mcam/mcam_test_util.h"

using namespace mcam;

namespace {

constexpr double S0 = 100, K = 100, SIGMA = 0.2, R = 0.05, T = 1.0;

struct Estimate {
  int status = -1;
  double price = 0, se = 0;
};

// The lower price as the N-dimensional Bermudan method computes it.
Estimate lower_price(Param P, const std::string &regression, int n) {
  P.insert("MC iterations", T_INT, n);
  std::unique_ptr<mcam::Model> model(instantiate_model(P));
  std::unique_ptr<mcam::Option> option(instantiate_option(P));
  Estimate e;
  if (!model || !option) return e;
  KovaRng_Workspace rng;
  rng.seed(0);
  MonteCarlo mc(model.get(), option.get(), nullptr, P, regression);
  double variance = 0;
  e.status = mc.backward_price_dpp(e.price, variance, nullptr, rng);
  e.se = std::sqrt(variance);
  return e;
}

// The dual upper price: sample-average optimisation of a chaos martingale
// on sample in-the-money paths, then the cost on n fresh paths.
Estimate upper_price(Param P, int order, int sample, int n) {
  P.insert("martingale type", T_STRING, std::string("chaos"));
  P.insert("optim cost", T_STRING, std::string("MaxCost"));
  P.insert("MC iterations", T_INT, n);
  P.insert("SAA iterations", T_INT, sample);
  P.insert("chaos order", T_INT, order);
  std::unique_ptr<mcam::Model> model(instantiate_model(P));
  std::unique_ptr<mcam::Option> option(instantiate_option(P));
  std::unique_ptr<Martingale> martingale(instantiate_martingale(model.get(), P, false));
  std::unique_ptr<Optim> optim(instantiate_optim(model.get(), option.get(), martingale.get(), P));
  Estimate e;
  if (!optim) return e;
  KovaVect *theta = kova_vect_create_from_zero(martingale->freedom);
  KovaRng_Workspace rng;
  rng.seed(0);
  LineSearchStep rule;
  double cost = 0, variance = 0, norm = 0;
  testing::internal::CaptureStdout();
  e.status = optim->saa(rng, theta, cost, variance, &rule, true);
  testing::internal::GetCapturedStdout();
  optim->EGradCost(rng, theta, norm, e.price, variance, false);
  e.se = std::sqrt(variance);
  kova_vect_free(&theta);
  return e;
}

}  // namespace

// 1-asset Bermudan put with 10 dates: the regression price lies about 1 %
// below the binomial value (never above it by more than its error), the dual
// price above it, and the gap closes as the chaos order grows.
TEST(McamPricing, BermudanPutBracket) {
  const double reference = crr_bermudan_put(S0, K, SIGMA, R, T, 10, 400);
  // The tree has converged: doubling its steps moves it by less than 1e-3.
  EXPECT_NEAR(crr_bermudan_put(S0, K, SIGMA, R, T, 10, 200), reference, 1e-3);

  const Param P = mcam_bs_put_store(1, S0, K, SIGMA, R, T, 10);
  Param chaos = P;
  chaos.insert("degree for chaos regression", T_INT, 3);
  const Estimate lower = lower_price(chaos, "chaos", 20000);
  ASSERT_EQ(lower.status, 0);
  EXPECT_LT(lower.price, reference + 3 * lower.se);
  EXPECT_LT(reference - lower.price, 0.01 * reference + 2 * lower.se)
      << lower.price << " against " << reference;

  Param pol = P;
  pol.insert("degree for polynomial regression", T_INT, 3);
  const Estimate lower_pol = lower_price(pol, "pol", 20000);
  ASSERT_EQ(lower_pol.status, 0);
  EXPECT_LT(lower_pol.price, reference + 3 * lower_pol.se);
  EXPECT_LT(reference - lower_pol.price, 0.01 * reference + 2 * lower_pol.se);

  const Estimate upper1 = upper_price(P, 1, 4000, 10000);
  const Estimate upper2 = upper_price(P, 2, 4000, 10000);
  ASSERT_EQ(upper1.status, 0);
  ASSERT_EQ(upper2.status, 0);
  EXPECT_GT(upper1.price, reference - 3 * upper1.se);
  EXPECT_GT(upper2.price, reference - 3 * upper2.se);
  EXPECT_LT(upper2.price - lower.price,
            upper1.price - lower.price - 3 * std::hypot(upper1.se, upper2.se))
      << "order 1: " << upper1.price << ", order 2: " << upper2.price;
  // The order-2 dual is within 10 % of the value.
  EXPECT_LT(upper2.price, 1.1 * reference);
}

// With a single date at maturity both prices are the European price.
TEST(McamPricing, OneDateIsEuropean) {
  const double european = kova_bs_put(S0, K, T, R, 0.0, SIGMA);
  Param P = mcam_bs_put_store(1, S0, K, SIGMA, R, T, 1);
  P.insert("degree for chaos regression", T_INT, 2);
  const Estimate lower = lower_price(P, "chaos", 20000);
  ASSERT_EQ(lower.status, 0);
  EXPECT_NEAR(lower.price, european, 3 * lower.se);
  const Estimate upper = upper_price(mcam_bs_put_store(1, S0, K, SIGMA, R, T, 1), 1, 2000, 20000);
  ASSERT_EQ(upper.status, 0);
  EXPECT_NEAR(upper.price, european, 3 * upper.se);
}

// The other models and regressions on the same put: Heston without
// volatility of variance and the local volatility model are Euler schemes
// of the 20 % Black-Scholes model.
TEST(McamPricing, RegressionsAndModelsAgainstTheTree) {
  const double reference = crr_bermudan_put(S0, K, SIGMA, R, T, 5, 400);
  struct Case {
    const char *model;
    const char *regression;
  };
  for (const Case &c : {Case{"bs", "reduced_chaos"}, Case{"heston", "pol"},
                        Case{"dupire", "reduced_chaos"}, Case{"dupire", "pol"}}) {
    Param P = mcam_bs_put_store(1, S0, K, SIGMA, R, T, 5);
    P.set("model type", std::string(c.model));
    P.set("sub ticks", 4);
    P.insert("initial volatility", T_VECTOR, std::vector<double>{SIGMA * SIGMA});
    P.insert("volatility of volatility", T_VECTOR, std::vector<double>{0.0});
    P.insert("asset vol correlation", T_DOUBLE, 0.0);
    P.insert("reverting rate", T_VECTOR, std::vector<double>{0.0});
    P.insert("long run variance", T_VECTOR, std::vector<double>{SIGMA * SIGMA});
    P.insert("degree for chaos regression", T_INT, 3);
    P.insert("degree for polynomial regression", T_INT, 3);
    const Estimate e = lower_price(P, c.regression, 10000);
    ASSERT_EQ(e.status, 0) << c.model;
    EXPECT_LT(e.price, reference + 3 * e.se) << c.model << " " << c.regression;
    EXPECT_LT(reference - e.price, 0.015 * reference + 2 * e.se)
        << c.model << " " << c.regression << ": " << e.price << " against " << reference;
  }
}

// A put deep in the money at time 0 is exercised at once; a martingale
// correction with zero coefficients changes nothing.
TEST(McamPricing, ImmediateExerciseAndZeroCorrection) {
  Param deep = mcam_bs_put_store(1, 50, 100, SIGMA, R, T, 4);
  deep.insert("degree for chaos regression", T_INT, 2);
  const Estimate e = lower_price(deep, "chaos", 2000);
  ASSERT_EQ(e.status, 0);
  EXPECT_EQ(e.price, 50.0);
  EXPECT_EQ(e.se, 0.0);

  Param P = mcam_bs_put_store(1, S0, K, SIGMA, R, T, 4);
  P.insert("degree for chaos regression", T_INT, 2);
  P.insert("MC iterations", T_INT, 2000);
  P.insert("martingale type", T_STRING, std::string("chaos"));
  P.insert("chaos order", T_INT, 2);
  std::unique_ptr<mcam::Model> model(instantiate_model(P));
  std::unique_ptr<mcam::Option> option(instantiate_option(P));
  std::unique_ptr<Martingale> martingale(instantiate_martingale(model.get(), P, false));
  KovaVect *zero = kova_vect_create_from_zero(martingale->freedom);
  double p1, v1, p2, v2;
  {
    KovaRng_Workspace rng;
    MonteCarlo mc(model.get(), option.get(), nullptr, P, "chaos");
    ASSERT_EQ(mc.backward_price_dpp(p1, v1, nullptr, rng), 0);
  }
  {
    KovaRng_Workspace rng;
    MonteCarlo mc(model.get(), option.get(), martingale.get(), P, "chaos");
    ASSERT_EQ(mc.backward_price_dpp(p2, v2, zero, rng), 0);
  }
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(v1, v2);
  kova_vect_free(&zero);
}

// The payoff record of the pricing framework as the N-dimensional methods
// pass it: a put on the mean of two assets.
TEST(McamPricing, PayoffRecordBasketPut) {
  NumFunc_nd put{};
  put.Compute = PutBasket_nd;
  put.Par[PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100.0;
  Param P = mcam_bs_put_store(2, 100, 100, 0.25, R, T, 1, 1.0);
  P.set("option type", std::string("QuorvelOption"));
  P.insert("payoff numfunc", T_PTR, &put);
  P.insert("degree for chaos regression", T_INT, 1);
  // With correlation 1 the mean of two equal assets is one asset.
  const Estimate e = lower_price(P, "chaos", 20000);
  ASSERT_EQ(e.status, 0);
  EXPECT_NEAR(e.price, kova_bs_put(100, 100, T, R, 0.0, 0.25), 3 * e.se);
}

TEST(McamPricing, RefusedRegressionAndStorage) {
  Param P = mcam_bs_put_store(1, S0, K, SIGMA, R, T, 4);
  P.insert("degree for chaos regression", T_INT, 2);
  P.insert("MC iterations", T_INT, 1000);
  std::unique_ptr<mcam::Model> model(instantiate_model(P));
  std::unique_ptr<mcam::Option> option(instantiate_option(P));
  KovaRng_Workspace rng;
  double price = 0, variance = 0;
  {
    testing::internal::CaptureStdout();
    MonteCarlo mc(model.get(), option.get(), nullptr, P, "spline");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Value spline is unknown."), std::string::npos);
    EXPECT_EQ(P.error(), COMPUTATION_FAILED);
    EXPECT_EQ(mc.backward_price_dpp(price, variance, nullptr, rng), COMPUTATION_FAILED);
  }
  P.clear_error();
  {
    MonteCarlo mc(model.get(), option.get(), nullptr, P, "chaos");
    ASSERT_TRUE(mc.ok());
    setenv("QUORVEL_MEMORY_BUDGET", "4K", 1);
    testing::internal::CaptureStdout();
    const int status = mc.backward_price_dpp(price, variance, nullptr, rng);
    testing::internal::GetCapturedStdout();
    unsetenv("QUORVEL_MEMORY_BUDGET");
    EXPECT_EQ(status, MEMORY_ALLOCATION_FAILURE);
  }
  // A chaos basis too large for memory is refused, not built.
  Param big = mcam_bs_put_store(1, S0, K, SIGMA, R, T, 400);
  big.insert("martingale type", T_STRING, std::string("chaos"));
  big.insert("chaos order", T_INT, 12);
  std::unique_ptr<mcam::Model> long_model(instantiate_model(big));
  testing::internal::CaptureStdout();
  std::unique_ptr<Martingale> m(instantiate_martingale(long_model.get(), big, false));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(big.error(), MEMORY_ALLOCATION_FAILURE);
}
