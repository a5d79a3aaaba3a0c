#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/mod/bs1d_harness.h"

namespace {

// The label of the mesh method's exercise date count.
constexpr const char *kMeshDates = "Number of Exercise Dates (0->Geske Johnson Formulae";

class MeshMalliavinTest : public Bs1dHarness {
 protected:
  void SetUp() override { reset({&BS1D_STD_MC_BroadieGlassermann, &BS1D_STD_MC_LionsRegnier}); }
  // Mesh parameters: paths N, generator, h, mesh size b, dates M.
  static Run mesh(Option *opt, long N, int gen, int b, int M, double h = 0.01) {
    PricingMethod &m = BS1D_STD_MC_BroadieGlassermann;
    par_value<long>(m, "N iterations") = N;
    par_value<int>(m, "RandomGenerator") = gen;
    par_value<double>(m, "Delta Increment Rel") = h;
    par_value<int>(m, "Mesh Size") = b;
    par_value<int>(m, kMeshDates) = M;
    return run(BS1D_STD_MC_BroadieGlassermann, opt);
  }
  // Malliavin parameters: paths N, generator, dates n.
  static Run malliavin(Option *opt, long N, int gen, int n) {
    PricingMethod &m = BS1D_STD_MC_LionsRegnier;
    par_value<long>(m, "N iterations") = N;
    par_value<int>(m, "RandomGenerator") = gen;
    par_value<int>(m, "Number of Exercise Dates") = n;
    return run(BS1D_STD_MC_LionsRegnier, opt);
  }
};

// Bermudan put with exercise dates t_j = j T / (M - 1), j = 1 .. M - 1 (and
// j = 0 when start_exercise), by backward induction on a uniform log-spot
// grid with the exact Gaussian transition integrated by the rectangle rule.
double bermudan_put(double s0, double K, double sigma, double r, double q, double T, int M,
                    bool start_exercise) {
  const double dt = T / (M - 1), disc = std::exp(-r * dt);
  const double sd = sigma * std::sqrt(dt), mu = (r - q - 0.5 * sigma * sigma) * dt;
  const int half = 400;
  const double h = 7.0 * sigma * std::sqrt(T) / half, x0 = std::log(s0);
  const int n = 2 * half + 1;
  std::vector<double> v(n), c(n), kern(2 * n - 1);
  for (int d = -(n - 1); d <= n - 1; d++) {
    const double z = (d * h - mu) / sd;
    kern[d + n - 1] = std::exp(-0.5 * z * z) * h / (sd * std::sqrt(2.0 * M_PI));
  }
  auto pay = [&](int i) { return std::fmax(K - std::exp(x0 + (i - half) * h), 0.0); };
  for (int i = 0; i < n; i++) v[i] = pay(i);
  for (int j = M - 2; j >= 0; j--) {
    for (int i = 0; i < n; i++) {
      double sum = 0.0;
      for (int k = 0; k < n; k++) sum += v[k] * kern[k - i + n - 1];
      c[i] = disc * sum;
    }
    for (int i = 0; i < n; i++) v[i] = (j > 0 || start_exercise) ? std::fmax(pay(i), c[i]) : c[i];
  }
  return v[half];
}

TEST_F(MeshMalliavinTest, RecordsDefaultsAndOptionChecks) {
  PricingMethod &m = BS1D_STD_MC_BroadieGlassermann;
  EXPECT_STREQ(m.Name, "MC_BroadieGlassermann");
  EXPECT_EQ(labels(par_entries(m)),
            (std::vector<std::string>{"N iterations", "RandomGenerator", "Delta Increment Rel",
                                      "Mesh Size", kMeshDates}));
  EXPECT_EQ(par_value<long>(m, "N iterations"), 10000);
  EXPECT_EQ(par_value<int>(m, "RandomGenerator"), 0);
  EXPECT_EQ(par_of(m, "RandomGenerator").Venum, &QuorvelEnumMCRNGs);
  EXPECT_EQ(par_value<double>(m, "Delta Increment Rel"), 0.01);
  EXPECT_EQ(par_value<int>(m, "Mesh Size"), 1600);
  EXPECT_EQ(par_value<int>(m, kMeshDates), 10);
  PricingMethod &l = BS1D_STD_MC_LionsRegnier;
  EXPECT_STREQ(l.Name, "MC_LionsRegnier");
  EXPECT_EQ(labels(par_entries(l)), (std::vector<std::string>{"N iterations", "RandomGenerator",
                                                              "Number of Exercise Dates"}));
  EXPECT_EQ(par_value<long>(l, "N iterations"), 2000);
  EXPECT_EQ(par_of(l, "RandomGenerator").Venum, &QuorvelEnumMCRNGs);
  EXPECT_EQ(par_value<int>(l, "Number of Exercise Dates"), 50);
  for (Option **o = STD_family; *o != nullptr; o++) {
    const int american = (*o)->OptionParams[STD_EXERCISE].Vvalue.V_INT;
    EXPECT_EQ(m.ChkOpt(*o, &BS1D_model) == 0, american == 1) << (*o)->Name;
    EXPECT_EQ(l.ChkOpt(*o, &BS1D_model) == 0, *o == &STD_PutAmer) << (*o)->Name;
  }
  // A payoff other than the put reaching the compute function is refused.
  EXPECT_EQ(malliavin(&STD_CallAmer, 100, 0, 5).status, OPTION_IRRELEVANT_TO_THIS_METHOD);
}

// ---- Stochastic mesh ----------------------------------------------------------

// With two dates the mesh is one date of b nodes drawn from the spot and the
// paths take one step: the high estimator is the European price on the b
// nodes (floored by the payoff), the low one the payoff itself when the mesh
// says exercise now, else the European price: the paths' European control
// is then their own payoff, so the controlled mean is the closed form.
TEST_F(MeshMalliavinTest, MeshWithTwoDatesIsEuropeanOnItsOwnDraws) {
  const double r = std::log(1.1), sigma = 0.2, a = 0.5 * sigma * sigma - r, disc = std::exp(-r);
  const long N = 3000;
  const int b = 150, gen = 2;
  for (double s0 : {100.0, 60.0}) {
    model_value("Spot") = s0;
    kova_rand_init(gen, 1, N);
    double high = 0.0;
    for (int k = 0; k < b; k++)
      high += std::fmax(100.0 - s0 * std::exp(sigma * kova_rand_normal(gen) - a), 0.0);
    high *= disc / b;
    const double p0 = std::fmax(100.0 - s0, 0.0);
    const double low = high > p0 ? kova_bs_put(s0, 100.0, 1.0, r, 0.0, sigma) : p0;
    const double expected = 0.5 * (std::fmax(high, p0) + low);
    const Run m = mesh(&STD_PutAmer, N, gen, b, 2);
    ASSERT_EQ(m.status, 0);
    EXPECT_NEAR(m.price, expected, 1e-12 * expected) << "S0=" << s0;
    // Deep in the money the mesh continuation is below the payoff: both
    // estimators exercise at once and the price is the payoff itself.
    if (s0 == 60.0) {
      EXPECT_EQ(m.price, 40.0);
    }
  }
}

// Without dividends the call is never exercised early. At the default sizes
// the price is within 0.5% of the European call: the paths are not stopped
// where the payoff is below the European price (the mesh's error stopped
// them early and left the price 1.6% low).
TEST_F(MeshMalliavinTest, MeshCallAtItsDefaultsIsTheEuropeanCall) {
  const double euro = kova_bs_call(100.0, 100.0, 1.0, std::log(1.1), 0.0, 0.2);
  const Run c = run(BS1D_STD_MC_BroadieGlassermann, &STD_CallAmer);
  ASSERT_EQ(c.status, 0);
  EXPECT_NEAR(c.price, euro, 0.005 * euro);
}

// Against the Bermudan put of the same dates (quadrature). The high
// estimator rests on the b date-1 nodes and the low one on N paths, so the
// price has a standard error near 0.1 at b = 1000, N = 2000: a larger mesh
// than the default 200 and few dates keep the test fast and meaningful.
TEST_F(MeshMalliavinTest, MeshPutNearBermudanReference) {
  const double r = std::log(1.1);
  // The quadrature reproduces the European put with no early date.
  EXPECT_NEAR(bermudan_put(100.0, 100.0, 0.2, r, 0.0, 1.0, 2, false),
              kova_bs_put(100.0, 100.0, 1.0, r, 0.0, 0.2), 1e-3);
  const double ref = bermudan_put(100.0, 100.0, 0.2, r, 0.0, 1.0, 4, true);
  double mean = 0.0;
  for (int gen : {0, 1, 2}) {
    const Run m = mesh(&STD_PutAmer, 2000, gen, 1000, 4);
    ASSERT_EQ(m.status, 0);
    EXPECT_NEAR(m.price, ref, 0.3) << "gen " << gen;
    // The bumped run reuses the random numbers: a usable delta.
    EXPECT_NEAR(m.delta, -0.36, 0.06) << "gen " << gen;
    mean += m.price / 3;
  }
  EXPECT_NEAR(mean, ref, 0.18);
}

// Without dividends early exercise of a call never pays: the mesh prices
// the European call (three months, to keep the payoff spread small).
TEST_F(MeshMalliavinTest, MeshCallWithoutDividendsIsEuropean) {
  model_value("Current Date") = 0.75;
  const double euro = kova_bs_call(100.0, 100.0, 0.25, std::log(1.1), 0.0, 0.2);
  double mean = 0.0;
  for (int gen : {0, 1, 2}) {
    const Run c = mesh(&STD_CallAmer, 2000, gen, 800, 4);
    ASSERT_EQ(c.status, 0);
    EXPECT_NEAR(c.price, euro, 0.08 * euro) << "gen " << gen;
    mean += c.price / 3;
  }
  EXPECT_NEAR(mean, euro, 0.04 * euro);
}

// Geske-Johnson mode extrapolates the prices with 3, 2 and 1 exercise
// dates; the extrapolation multiplies the mesh noise, so only a coarse band
// around the tree, and a finite result.
TEST_F(MeshMalliavinTest, MeshGeskeJohnsonModeIsCoarselyRight) {
  const double ref = tree(&STD_PutAmer).price;
  const Run m = mesh(&STD_PutAmer, 2000, 1, 1000, 0);
  ASSERT_EQ(m.status, 0);
  EXPECT_NEAR(m.price, ref, 0.25 * ref);
  EXPECT_TRUE(std::isfinite(m.delta));
}

// ---- Malliavin method -----------------------------------------------------------

// One date: no backward step, the European put floored by the payoff.
TEST_F(MeshMalliavinTest, MalliavinWithOneDateIsEuropeanFlooredByPayoff) {
  const double r = std::log(1.1);
  for (double s0 : {100.0, 60.0}) {
    model_value("Spot") = s0;
    double put, delta;
    kova_cf_put_bs(s0, 100.0, 1.0, r, 0.0, 0.2, &put, &delta);
    const Run l = malliavin(&STD_PutAmer, 50, 0, 1);
    ASSERT_EQ(l.status, 0);
    EXPECT_EQ(l.price, std::fmax(put, 100.0 - s0));
    EXPECT_EQ(l.delta, delta);
  }
}

// Two dates: the premium of the middle date is max(obstacle, 0) on the
// bridge points, and a path in the exercise region contributes the slope of
// the obstacle, -1 - PutDelta, to the delta.
TEST_F(MeshMalliavinTest, MalliavinWithTwoDatesOnItsOwnPaths) {
  const double r = std::log(1.1), sigma = 0.2, T = 1.0, dt = 0.5, disc = std::exp(-r * dt);
  const double nu = r - 0.5 * sigma * sigma;
  const long N = 400;
  const int gen = 3;
  for (double K : {100.0, 120.0}) {
    strike(&STD_PutAmer) = K;
    kova_rand_init(gen, 1, N);
    std::vector<double> w(N);
    for (long i = 0; i < N; i++) w[i] = kova_rand_normal(gen) * std::sqrt(T);
    double sum_p = 0.0, sum_d = 0.0;
    int exercised = 0;
    for (long i = 0; i < N; i++) {
      const double w1 = 0.5 * w[i] + kova_rand_normal(gen) * std::sqrt(0.5 * dt);
      const double x = 100.0 * std::exp(nu * dt + sigma * w1);
      double put, delta;
      kova_cf_put_bs(x, K, T - dt, r, 0.0, sigma, &put, &delta);
      const double obstacle = std::fmax(K - x, 0.0) - put;
      if (obstacle > 0.0) {
        sum_p += obstacle;
        sum_d += -1.0 - delta;
        exercised++;
      }
    }
    double put0, delta0;
    kova_cf_put_bs(100.0, K, T, r, 0.0, sigma, &put0, &delta0);
    const double price = put0 + std::fmax(std::fmax(K - 100.0, 0.0) - put0, disc * sum_p / N);
    const Run l = malliavin(&STD_PutAmer, N, gen, 2);
    ASSERT_EQ(l.status, 0);
    EXPECT_GT(exercised, 0) << "K=" << K;
    EXPECT_NEAR(l.price, price, 1e-12 * price) << "K=" << K;
    EXPECT_NEAR(l.delta, delta0 + sum_d / N, 1e-12) << "K=" << K;
  }
}

// At the default sizes (500 paths, 20 dates) against the Bermudan put of
// the same dates and the fine tree; never below the European put.
TEST_F(MeshMalliavinTest, MalliavinPutNearReferences) {
  const double r = std::log(1.1);
  for (double K : {90.0, 100.0, 110.0}) {
    strike(&STD_PutAmer) = K;
    const double berm = bermudan_put(100.0, K, 0.2, r, 0.0, 1.0, 21, true);
    const Run ref = tree(&STD_PutAmer);
    const double euro = kova_bs_put(100.0, K, 1.0, r, 0.0, 0.2);
    double mean = 0.0;
    for (int gen : {0, 1, 2, 3}) {
      const Run l = malliavin(&STD_PutAmer, 500, gen, 20);
      ASSERT_EQ(l.status, 0);
      EXPECT_NEAR(l.price, berm, 0.03 * berm + 0.02) << "K=" << K << " gen " << gen;
      EXPECT_GE(l.price, euro) << "K=" << K << " gen " << gen;
      EXPECT_GE(l.price, K - 100.0) << "K=" << K << " gen " << gen;
      if (K == 100.0) {
        EXPECT_NEAR(l.delta, ref.delta, 0.04) << "gen " << gen;
      }
      mean += l.price / 4;
    }
    EXPECT_NEAR(mean, berm, 0.015 * berm + 0.01) << "K=" << K;
    EXPECT_NEAR(mean, ref.price, 0.02 * ref.price + 0.01) << "K=" << K;
  }
}

// ---- Both -----------------------------------------------------------------------

TEST_F(MeshMalliavinTest, RepeatExactlyWithTheSameGenerator) {
  const Run m1 = mesh(&STD_PutAmer, 1000, 5, 100, 6);
  const Run m2 = mesh(&STD_PutAmer, 1000, 5, 100, 6);
  EXPECT_EQ(m1.price, m2.price);
  EXPECT_EQ(m1.delta, m2.delta);
  const Run l1 = malliavin(&STD_PutAmer, 200, 5, 8);
  const Run l2 = malliavin(&STD_PutAmer, 200, 5, 8);
  EXPECT_EQ(l1.price, l2.price);
  EXPECT_EQ(l1.delta, l2.delta);
}

TEST_F(MeshMalliavinTest, BadInputsReturnAnErrorIndex) {
  struct MeshCase {
    long N;
    int gen, b, M;
    double h;
    int status;
  };
  const MeshCase mesh_cases[] = {
      {0, 0, 50, 4, 0.01, COMPUTATION_FAILED},
      {-3, 0, 50, 4, 0.01, COMPUTATION_FAILED},
      {100, 0, 0, 4, 0.01, COMPUTATION_FAILED},
      {100, 0, -5, 4, 0.01, COMPUTATION_FAILED},
      {100, 0, 50, 1, 0.01, COMPUTATION_FAILED},
      {100, 0, 50, -2, 0.01, COMPUTATION_FAILED},
      {100, 0, 50, 4, 0.0, COMPUTATION_FAILED},
      {100, 0, 50, 4, -0.1, COMPUTATION_FAILED},
      {100, 8, 50, 4, 0.01, COMPUTATION_FAILED},
      {100, 13, 50, 4, 0.01, COMPUTATION_FAILED},
      {100, 99, 50, 4, 0.01, 1},
      {100, -1, 50, 4, 0.01, 1},
      {100, 0, INT_MAX, INT_MAX, 0.01, MEMORY_ALLOCATION_FAILURE},
  };
  for (const MeshCase &c : mesh_cases) {
    const Run m = mesh(&STD_PutAmer, c.N, c.gen, c.b, c.M, c.h);
    EXPECT_EQ(m.status, c.status) << "N=" << c.N << " gen=" << c.gen << " b=" << c.b << " M=" << c.M
                                  << " h=" << c.h;
    EXPECT_EQ(m.price, -777);
  }
  struct MalliavinCase {
    long N;
    int gen, n, status;
  };
  const MalliavinCase malliavin_cases[] = {
      {0, 0, 5, COMPUTATION_FAILED},
      {-4, 0, 5, COMPUTATION_FAILED},
      {100, 0, 0, COMPUTATION_FAILED},
      {100, 0, -3, COMPUTATION_FAILED},
      {100, 9, 5, COMPUTATION_FAILED},
      {100, 99, 5, 1},
      {LONG_MAX, 0, 5, MEMORY_ALLOCATION_FAILURE},
  };
  for (const MalliavinCase &c : malliavin_cases) {
    const Run l = malliavin(&STD_PutAmer, c.N, c.gen, c.n);
    EXPECT_EQ(l.status, c.status) << "N=" << c.N << " gen=" << c.gen << " n=" << c.n;
    EXPECT_EQ(l.price, -777);
  }
  // No volatility or no spot: the transition density and the Malliavin
  // weights do not exist.
  for (const char *param : {"Volatility", "Spot"}) {
    const double saved = model_value(param);
    model_value(param) = 0.0;
    EXPECT_EQ(mesh(&STD_PutAmer, 100, 0, 50, 4).status, COMPUTATION_FAILED) << param;
    EXPECT_EQ(malliavin(&STD_PutAmer, 100, 0, 5).status, COMPUTATION_FAILED) << param;
    model_value(param) = saved;
  }
}

}  // namespace
