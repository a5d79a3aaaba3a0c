// Models and payoffs of the regression and dual framework.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mcam/mcam_model.h"
#include "common/math/mcam/mcam_option.h"
#include "common/payoff.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_rand.h"
#include "tests/common/math/mcam/mcam_test_util.h"

using namespace mcam;

namespace {

// The values are listed row after row: with n = 2, {50, 40, 60, 70, 30, 50} gives the rows (50,
// 40), (60, 70) and (30, 50). The caller owns the result and releases it with kova_mat_free.
KovaMat *matrix(int m, int n, std::vector<double> values) {
  return kova_mat_create_from_ptr(m, n, values.data());
}

// A path of d columns from its rows.
struct PathFixture {
  KovaMat *S = nullptr;
  // The number of rows is the length of the list divided by d, so the list must hold whole rows: 6
  // values with d = 2 make the 3 time steps 0, 1, 2. The fixture owns S until its destructor runs,
  // so it must not be copied.
  explicit PathFixture(int d, std::vector<double> rows)
      : S(matrix(static_cast<int>(rows.size()) / d, d, rows)) {}
  ~PathFixture() { kova_mat_free(&S); }
};

// A valid store that the option tests then bend: set replaces a key already here, insert adds one
// that only some types read, such as the window. The single payoff coefficient is repeated for the
// d assets.
Param option_store(const std::string &type, int d, int dates) {
  Param P;
  P.insert("option type", T_STRING, type);
  P.insert("model size", T_INT, d);
  P.insert("maturity", T_DOUBLE, 1.0);
  P.insert("dates", T_INT, dates);
  P.insert("sub ticks", T_INT, 1);
  P.insert("payoff coefficients", T_VECTOR, std::vector<double>{1.0});
  P.insert("strike", T_DOUBLE, 100.0);
  return P;
}

}  // namespace

// ---- Models ------------------------------------------------------------------------------

TEST(McamModel, CorrelationRange) {
  struct Case {
    int d;
    double rho;
    bool accepted;
  };
  // A matrix with the same correlation rho between d assets is positive semidefinite for rho from
  // -1/(d-1) to 1, both ends included. That is -0.5 for d = 3, -1 for d = 2 and about -0.333 for d
  // = 4. With d = 1 there is no pair to correlate, so even -5 is accepted.
  const Case cases[] = {{3, -0.6, false}, {1, -5.0, true}, {3, 1.0000001, false}, {3, -0.5, true},
                        {3, 1.0, true},   {2, -1.0, true}, {2, -1.0001, false},   {4, 0.3, true}};
  for (const Case &c : cases) {
    Param P = mcam_bs_put_store(c.d, 100, 100, 0.2, 0.05, 1.0, 4, c.rho);
    // This refusal is reported on stderr, whereas RefusedStores finds its messages on stdout. The
    // capture ends before the checks, so that their own output is not swallowed.
    testing::internal::CaptureStderr();
    std::unique_ptr<mcam::Model> model(instantiate_model(P));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(model != nullptr, c.accepted) << "d " << c.d << " rho " << c.rho;
    if (c.accepted) {
      EXPECT_EQ(P.error(), 0);
    } else {
      EXPECT_EQ(P.error(), COMPUTATION_FAILED);
      EXPECT_NE(err.find("correlation out of range"), std::string::npos) << err;
    }
  }
}

// At the ends of the range the correlation matrix is singular; the factor
// must still reproduce it: with rho = 1 every asset takes the same
// increment, with rho = -1/(d-1) the increments add up to 0.
TEST(McamModel, SingularCorrelationEnds) {
  for (double rho : {1.0, -0.5}) {
    Param P = mcam_bs_put_store(3, 100, 100, 0.2, 0.0, 1.0, 5, rho);
    std::unique_ptr<mcam::Model> model(instantiate_model(P));
    ASSERT_NE(model, nullptr);
    KovaRng_Workspace rng;
    // One row per time step and one column per asset: 5 dates with 1 sub tick make 5 rows.
    KovaMat *G = kova_mat_create(5, 3);
    kova_mat_rng_normal(G, 5, 3, rng[0]);
    model->path(G);
    // The correlated increments are a by-product of path(), so they can be read only after it has
    // run on G; row k belongs to step k.
    const KovaMat *W = model->increments_ws[0];
    for (int k = 0; k < 5; ++k) {
      const double a = kova_mat_get(W, k, 0), b = kova_mat_get(W, k, 1), c = kova_mat_get(W, k, 2);
      if (rho == 1.0) {
        EXPECT_NEAR(a, b, 1e-12);
        EXPECT_NEAR(a, c, 1e-12);
      } else {
        // The bound is looser than for rho = 1 because a pivot that should be 0 may come out near
        // 1e-16, and its square root, near 1e-8, enters the factor of a Cholesky decomposition.
        EXPECT_NEAR(a + b + c, 0.0, 1e-7);
      }
    }
    // Each increment keeps the variance dt: every row of the factor has unit norm.
    const auto *bs = static_cast<BlackScholesModel *>(model.get());
    for (int i = 0; i < 3; ++i) {
      double s = 0.0;
      for (int j = 0; j < 3; ++j) s += kova_mat_get(bs->chol, i, j) * kova_mat_get(bs->chol, i, j);
      EXPECT_NEAR(s, 1.0, 1e-12);
    }
    kova_mat_free(&G);
  }
}

// With volatility 0 the random draws drop out and each asset follows 100 e^((r-q)t), so the grid,
// the drift and the discount are checked without sampling error.
TEST(McamModel, GridDiscountAndZeroVolatility) {
  const double r = 0.05, q = 0.02, T = 2.0;
  Param P = mcam_bs_put_store(3, 100, 100, 0.0, r, T, 4);
  P.set("dividend rate", std::vector<double>{q});
  P.set("sub ticks", 3);
  std::unique_ptr<mcam::Model> model(instantiate_model(P));
  ASSERT_NE(model, nullptr);
  // 4 dates with 3 sub ticks each make 12 steps of 2/12 year; the path has one row more, since row
  // 0 holds the spot.
  EXPECT_EQ(model->nb_steps, 12);
  EXPECT_DOUBLE_EQ(model->dt, T / 12);
  EXPECT_EQ(model->discount(0), 1.0);
  EXPECT_NEAR(model->discount(12), std::exp(-r * T), 1e-15);
  KovaRng_Workspace rng;
  KovaMat *G = kova_mat_create(12, 3);
  kova_mat_rng_normal(G, 12, 3, rng[0]);
  model->path(G);
  const KovaMat *S = model->getPath();
  ASSERT_EQ(S->m, 13);
  ASSERT_EQ(S->n, 3);
  for (int k = 0; k <= 12; ++k)
    for (int i = 0; i < 3; ++i)  // one spot value is repeated for the three assets
      EXPECT_NEAR(kova_mat_get(S, k, i), 100.0 * std::exp((r - q) * k * model->dt), 1e-11);
  // Without volatility the bounds shrink to the spot and to its growth at the rate r. The dividend
  // does not lower the upper one: it is 100 e^0.1, about 110.52, while the path ends at 100
  // e^0.06, about 106.18. The caller frees both vectors.
  KovaVect *lo = model->getMin(), *hi = model->getMax();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(kova_vect_get(lo, i), 100.0, 1e-12);
    EXPECT_NEAR(kova_vect_get(hi, i), 100.0 * std::exp(r * T), 1e-11);
  }
  kova_vect_free(&lo);
  kova_vect_free(&hi);
  kova_mat_free(&G);
}

// Mean of the terminal values against S0 e^((r-q)T) and the sample
// correlation of the log-returns against rho.
TEST(McamModel, BlackScholesMomentsOverPaths) {
  const double r = 0.04, q = 0.01, sigma = 0.3, rho = 0.5;
  Param P = mcam_bs_put_store(2, 100, 100, sigma, r, 1.0, 4, rho);
  P.set("dividend rate", std::vector<double>{q});
  std::unique_ptr<mcam::Model> model(instantiate_model(P));
  ASSERT_NE(model, nullptr);
  KovaRng_Workspace rng;
  KovaMat *G = kova_mat_create(4, 2);
  const int n = 20000;
  double s = 0, s2 = 0, xy = 0, xx = 0, yy = 0, mx = 0, my = 0;
  for (int m = 0; m < n; ++m) {
    kova_mat_rng_normal(G, 4, 2, rng[0]);
    model->path(G);
    const KovaMat *S = model->getPath();
    // Row 4 is maturity: 4 dates with 1 sub tick each.
    const double a = kova_mat_get(S, 4, 0);
    s += a;
    s2 += a * a;
    // The correlation is measured on the log-returns because they are jointly normal with
    // correlation rho. The prices themselves are lognormal and correlate a little less, about
    // 0.489 here instead of 0.5, which would bias the check.
    const double x = std::log(a / 100.0), y = std::log(kova_mat_get(S, 4, 1) / 100.0);
    mx += x;
    my += y;
    xy += x * y;
    xx += x * x;
    yy += y * y;
  }
  const double mean = s / n, se = std::sqrt((s2 / n - mean * mean) / n);
  // The tolerance is three standard errors of the sample mean. A correct model falls outside such
  // a band about 0.3 % of the time, so a change in the order or number of draws can fail the test
  // by chance.
  EXPECT_NEAR(mean, 100.0 * std::exp(r - q), 3 * se);
  mx /= n;
  my /= n;
  const double corr = (xy / n - mx * my) / std::sqrt((xx / n - mx * mx) * (yy / n - my * my));
  // For normal pairs the standard error of a sample correlation is about (1 - rho^2)/sqrt(n):
  // 0.75/141.4 = 0.0053, a band of about 0.016.
  EXPECT_NEAR(corr, rho, 3 * (1 - rho * rho) / std::sqrt(n));
  // At T = 1 the mean log-return is 0.04 - 0.01 - 0.045 = -0.015; the last term is the Ito
  // correction sigma^2/2.
  EXPECT_NEAR(mx, r - q - sigma * sigma / 2, 3 * sigma / std::sqrt(n));
  kova_mat_free(&G);
}

// Fixed draws make both steps computable by hand. The scheme adds drift and noise to the price
// instead of taking an exponential: 102.5 + 7.071 = 109.571 after the draw 0.5, then 112.310 -
// 15.496 = 96.815 after the draw -1.
TEST(McamModel, DupireEulerStep) {
  Param P = mcam_bs_put_store(1, 100, 100, 0.2, 0.05, 1.0, 2);
  P.set("model type", std::string("dupire"));
  std::unique_ptr<mcam::Model> model(instantiate_model(P));
  ASSERT_NE(model, nullptr);
  KovaMat *G = matrix(2, 1, {0.5, -1.0});
  model->path(G);
  const KovaMat *S = model->getPath();
  const double dt = 0.5, s1 = 100 * (1 + 0.05 * dt) + 0.2 * 100 * std::sqrt(dt) * 0.5;
  EXPECT_NEAR(kova_mat_get(S, 1, 0), s1, 1e-12);
  EXPECT_NEAR(kova_mat_get(S, 2, 0), s1 * (1 + 0.05 * dt) - 0.2 * s1 * std::sqrt(dt), 1e-12);
  kova_mat_free(&G);
}

// A variance driven below 0 is used as 0 at the next step (no diffusion of
// the asset, drift kappa theta dt of the variance); the regressor keeps it.
TEST(McamModel, HestonNegativeVarianceFloor) {
  Param P = mcam_bs_put_store(1, 100, 100, 0.2, 0.05, 1.0, 3);
  P.set("model type", std::string("heston"));
  P.insert("initial volatility", T_VECTOR, std::vector<double>{0.04});
  P.insert("volatility of volatility", T_VECTOR, std::vector<double>{1.0});
  P.insert("asset vol correlation", T_DOUBLE, 0.0);
  P.insert("reverting rate", T_VECTOR, std::vector<double>{2.0});
  P.insert("long run variance", T_VECTOR, std::vector<double>{0.04});
  std::unique_ptr<mcam::Model> model(instantiate_model(P));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->nb_factors, 2);
  const double dt = 1.0 / 3, sq = std::sqrt(dt);
  // Each row holds the asset's draw, then the variance's. The correlation of the two is 0, so the
  // second column alone moves the variance. The draw -3 forces it below 0 in the first step; the
  // nonzero draws 1.0 and 0.7 of the second step must then have no effect.
  KovaMat *G = matrix(3, 2, {0.3, -3.0, 1.0, 0.7, 0.0, 0.0});
  model->path(G);
  const KovaMat *S = model->getPath();
  const KovaMat *R = model->getRegressor();
  const double s1 = 100 * 0.2 * sq * 0.3 + 100 * (1 + 0.05 * dt);
  const double v1 = 0.04 + 2.0 * (0.04 - 0.04) * dt + 1.0 * 0.2 * sq * -3.0;
  // v1 = 0.04 - 3 * 0.2 * 0.57735, about -0.306. The checks of the second step test the floor only
  // if this is negative.
  ASSERT_LT(v1, 0.0);
  EXPECT_NEAR(kova_mat_get(S, 1, 0), s1, 1e-12);
  EXPECT_NEAR(kova_mat_get(R, 1, 1), v1, 1e-12);
  EXPECT_NEAR(kova_mat_get(S, 2, 0), s1 * (1 + 0.05 * dt), 1e-12);
  // The floored variance is used in the drift too: the step adds 2 * 0.04 / 3 = 0.0267. With v1
  // itself it would add 2 * (0.04 + 0.306) / 3, about 0.231.
  EXPECT_NEAR(kova_mat_get(R, 2, 1), v1 + 2.0 * 0.04 * dt, 1e-12);
  EXPECT_EQ(kova_mat_get(R, 2, 0), kova_mat_get(S, 2, 0));
  KovaVect *lo = model->getMin(), *hi = model->getMax();
  ASSERT_EQ(lo->size, 2);
  EXPECT_EQ(kova_vect_get(lo, 1), 0.0);
  EXPECT_EQ(kova_vect_get(hi, 1), 1.0);
  // The drift term 0.05 - 0.08 is negative and counts as 0, which leaves 100 e^1.6, about 495.3.
  EXPECT_NEAR(kova_vect_get(hi, 0), 100 * std::exp(4 * 0.4 + std::max(0.05 - 0.08, 0.0)), 1e-10);
  kova_vect_free(&lo);
  kova_vect_free(&hi);
  kova_mat_free(&G);
}

// Each case spoils a fresh three-asset store that is otherwise valid, so the refusal can come only
// from its edit. A refusal means a null model, an error code in the store and a message.
TEST(McamModel, RefusedStores) {
  struct Case {
    const char *what;
    void (*edit)(Param &);
    // A plain function pointer: the lambdas below convert to it only as long as they capture
    // nothing.
    const char *message;
  };
  const Case cases[] = {
      {"upper-case type", [](Param &P) { P.set("model type", std::string("BS")); },
       "No valid model found. Aborting..."},
      {"no dates", [](Param &P) { P.set("dates", 0); }, "dates out of range"},
      {"no sub ticks", [](Param &P) { P.set("sub ticks", -1); }, "sub ticks out of range"},
      {"missing volatility", [](Param &P) { P.M.erase("volatility"); },
       "Key volatility not found."},
      {"wrong vector length",
       [](Param &P) {
         // A vector key takes one value, repeated for the assets, or one per asset; 2 values for 3
         // assets are neither.
         P.set("spot", std::vector<double>{1.0, 2.0});
       },
       "size mismatch"},
      {"Heston with a volatility of variance out of range",
       [](Param &P) {
         P.set("model type", std::string("heston"));
         P.insert("initial volatility", T_VECTOR, std::vector<double>{0.04});
         P.insert("volatility of volatility", T_VECTOR, std::vector<double>{0.3});
         P.insert("asset vol correlation", T_DOUBLE, 1.5);
         P.insert("reverting rate", T_VECTOR, std::vector<double>{1.0});
         P.insert("long run variance", T_VECTOR, std::vector<double>{0.04});
       },
       ""},
  };
  for (const Case &c : cases) {
    Param P = mcam_bs_put_store(3, 100, 100, 0.2, 0.05, 1.0, 4);
    c.edit(P);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::unique_ptr<mcam::Model> model(instantiate_model(P));
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(model, nullptr) << c.what;
    EXPECT_NE(P.error(), 0) << c.what;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
  }
}

// ---- Options ---------------------------------------------------------------------------------

TEST(McamOption, BasketExchangeAsianAndWorstOf) {
  PathFixture path(2, {50, 40, 60, 70, 30, 50});
  std::unique_ptr<mcam::Option> basket, exchange, asian, worst;
  {
    // The store is edited between the calls and gone before a payoff is read, so an option must
    // take its type, strike and coefficients while it is being built.
    Param P = option_store("basket", 2, 2);
    P.set("strike", 80.0);
    basket.reset(instantiate_option(P));
    P.set("option type", std::string("exchange"));
    exchange.reset(instantiate_option(P));
    P.set("option type", std::string("asian"));
    asian.reset(instantiate_option(P));
    P.set("option type", std::string("worstof"));
    P.set("payoff coefficients", std::vector<double>{1.0, 2.0});
    P.set("strike", 100.0);
    worst.reset(instantiate_option(P));
  }
  ASSERT_TRUE(basket && exchange && asian && worst);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(basket->payoff(path.S, k), exchange->payoff(path.S, k));
  EXPECT_EQ(basket->payoff(path.S, 0), 10.0);
  EXPECT_EQ(basket->payoff(path.S, 1), 50.0);
  EXPECT_EQ(asian->payoff(path.S, 0), 10.0);                     // B_0 - K
  EXPECT_EQ(asian->payoff(path.S, 1), (90.0 + 130.0) / 2 - 80);  // trapezoid over 0..1
  // The sums of the rows are 90, 130 and 80. The trapezoid rule halves both ends: (300 - 85)/2 =
  // 107.5, less the strike 80 gives 27.5.
  EXPECT_EQ(asian->payoff(path.S, 2), (90.0 + 130.0 + 80.0 - (90.0 + 80.0) / 2) / 2 - 80);
  // Weighted values (50, 80), (60, 140), (30, 100): a put on the minimum.
  EXPECT_EQ(worst->payoff(path.S, 0), 50.0);
  EXPECT_EQ(worst->payoff(path.S, 1), 40.0);
  PathFixture put(2, {90, 60});
  // The weights 1 and 2 turn the row into (90, 120), whose minimum 90 pays 10. The unweighted
  // minimum 60 would pay 40.
  EXPECT_EQ(worst->payoff(put.S, 0), 10.0);
}

// The payoff is the price less the mean of the last 2 prices, so the strike in the store plays no
// part. At step 3 the plain option averages 99 and 108.9 and pays 4.95; a delay of 1 moves the
// window back to 110 and 99 and pays 4.4.
TEST(McamOption, MovingAverageWindowAndDelay) {
  PathFixture path(1, {100, 110, 99, 108.9, 120});
  Param P = option_store("moving_average", 1, 4);
  P.insert("window", T_INT, 2);
  std::unique_ptr<mcam::Option> plain(instantiate_option(P));
  P.insert("delay", T_INT, 1);
  std::unique_ptr<mcam::Option> delayed(instantiate_option(P));
  ASSERT_TRUE(plain && delayed);
  EXPECT_EQ(plain->payoff(path.S, 0), 0.0);
  EXPECT_EQ(plain->payoff(path.S, 1), 0.0);
  EXPECT_EQ(plain->payoff(path.S, 2), 0.0);  // 99 below (110 + 99)/2
  EXPECT_NEAR(plain->payoff(path.S, 3), 108.9 - (99 + 108.9) / 2, 1e-12);
  EXPECT_EQ(delayed->payoff(path.S, 2), 0.0);  // first possible step is window + delay
  EXPECT_NEAR(delayed->payoff(path.S, 3), 108.9 - (110 + 99) / 2.0, 1e-12);
  EXPECT_NEAR(delayed->payoff(path.S, 4), 120 - (99 + 108.9) / 2, 1e-12);
}

TEST(McamOption, PerformanceBestOfGeometric) {
  Param P = option_store("performance", 1, 3);
  std::unique_ptr<mcam::Option> perf(instantiate_option(P));
  ASSERT_TRUE(perf);
  PathFixture path(1, {100, 110, 99, 108.9});
  EXPECT_EQ(perf->payoff(path.S, 0), 1.0);
  // The returns are +10 %, -10 % and +10 %. Rises add up and a fall counts as 0: 1 + 0.1 + 0 + 0.1
  // = 1.2.
  EXPECT_NEAR(perf->payoff(path.S, 3), 1.2, 1e-12);
  PathFixture flat(1, {100, 100, 100, 100});
  for (int k = 0; k < 4; ++k) EXPECT_EQ(perf->payoff(flat.S, k), 1.0);

  Param B = option_store("bestof", 2, 1);
  B.set("payoff coefficients", std::vector<double>{-1.0, -2.0});
  B.set("strike", -1.0);
  std::unique_ptr<mcam::Option> best(instantiate_option(B));
  PathFixture positive(2, {3, 4});
  // The weighted values are -3 and -8, both below the starting 0, so the payoff is 0 - (-1) = 1. A
  // maximum started from the first value would give -3 + 1, floored to 0.
  EXPECT_EQ(best->payoff(positive.S, 0), 1.0);  // the running maximum starts at 0

  Param G = option_store("geometric_call", 2, 1);
  G.set("strike", 5.0);
  G.insert("volatility", T_VECTOR, std::vector<double>{0.2});
  std::unique_ptr<mcam::Option> call(instantiate_option(G));
  G.set("option type", std::string("geometric_put"));
  G.set("strike", 7.0);
  std::unique_ptr<mcam::Option> put(instantiate_option(G));
  ASSERT_TRUE(call && put);
  PathFixture row(2, {4, 9});
  // The geometric mean of 4 and 9 is 6, one above the call's strike and one below the put's. The
  // arithmetic mean 6.5 would fail both checks.
  EXPECT_NEAR(call->payoff(row.S, 0), 1.0, 1e-14);
  EXPECT_NEAR(put->payoff(row.S, 0), 1.0, 1e-14);
}

namespace {
// The weight 10 makes the result show which row and which column order were read: (1, 2) gives 21,
// swapped it would give 12.
double weighted_row(VAR *, const KovaVect *x) { return x->array[0] + 10.0 * x->array[1]; }
}  // namespace

TEST(McamOption, PayoffRecordReadsRowK) {
  // The store receives the address of this record, so it is declared first and outlives both the
  // store and the options.
  NumFunc_nd f{};
  f.Compute = weighted_row;
  Param P = option_store("QuorvelOption", 2, 2);
  P.insert("payoff numfunc", T_PTR, &f);
  std::unique_ptr<mcam::Option> option(instantiate_option(P));
  ASSERT_TRUE(option);
  PathFixture path(2, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(option->payoff(path.S, 0), 21.0);
  EXPECT_EQ(option->payoff(path.S, 2), 65.0);

  NumFunc_nd *none = nullptr;
  // The key stays present but holds a null pointer, which is refused just as an unknown type is.
  P.set("payoff numfunc", static_cast<void *>(none));
  testing::internal::CaptureStdout();
  std::unique_ptr<mcam::Option> refused(instantiate_option(P));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(P.error(), COMPUTATION_FAILED);
}

TEST(McamOption, UnknownTypesAndBadWindow) {
  // Type names must match in full and in case: "Asian" is not "asian", and "geometric" is only the
  // start of two known names. Each round takes a new store, so an earlier error cannot satisfy the
  // check.
  for (const char *type : {"Asian", "geometric", "maximum"}) {
    Param P = option_store(type, 1, 2);
    testing::internal::CaptureStdout();
    std::unique_ptr<mcam::Option> option(instantiate_option(P));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(option, nullptr) << type;
    EXPECT_NE(out.find("Option type not found."), std::string::npos);
    EXPECT_EQ(P.error(), COMPUTATION_FAILED);
  }
  Param P = option_store("moving_average", 1, 2);
  // A window of 0 steps would leave nothing to average.
  P.insert("window", T_INT, 0);
  testing::internal::CaptureStdout();
  std::unique_ptr<mcam::Option> option(instantiate_option(P));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(option, nullptr);
  EXPECT_NE(P.error(), 0);
}
