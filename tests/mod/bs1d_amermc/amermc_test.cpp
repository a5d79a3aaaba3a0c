#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/bs1d_harness.h"

namespace {

// The label of the methods' exercise date count.
constexpr const char *kExerciseDates = "Number of Exercise Dates (0->Geske Johnson Formulae";

class AmerMcTest : public Bs1dHarness {
 protected:
  void SetUp() override { reset({&BS1D_STD_MC_LongstaffSchwartz, &BS1D_STD_MC_TsitsiklisVanRoy}); }
  // LS parameters: N, generator, h, basis, D, M.
  static void ls(long N, int gen, int basis, int D, int M) {
    PricingMethod &m = BS1D_STD_MC_LongstaffSchwartz;
    par_value<long>(m, "N iterations") = N;
    par_value<int>(m, "RandomGenerator") = gen;
    par_value<int>(m, "Basis") = basis;
    par_value<int>(m, "Dimension Approximation") = D;
    par_value<int>(m, kExerciseDates) = M;
  }
  // TVR parameters: N, generator, D, M.
  static void tvr(long N, int gen, int D, int M) {
    PricingMethod &m = BS1D_STD_MC_TsitsiklisVanRoy;
    par_value<long>(m, "N iterations") = N;
    par_value<int>(m, "RandomGenerator") = gen;
    par_value<int>(m, "Dimension Approximation") = D;
    par_value<int>(m, kExerciseDates) = M;
  }
  // The one-exercise-date price on the method's own paths: max(payoff now,
  // discounted mean of the terminal payoffs of the first N normals); *error
  // receives the sample standard error of that mean.
  static double european_on_paths(long N, int gen, double s0, double K, double *error) {
    kova_rand_init(gen, 1, N);
    const double r = std::log(1.1), sigma = 0.2, T = 1.0;
    const double disc = std::exp(-r * T);
    double sum = 0.0, sum2 = 0.0;
    for (long i = 0; i < N; i++) {
      const double w = kova_rand_normal(gen) * std::sqrt(T);
      const double s = s0 * std::exp((r - 0.5 * sigma * sigma) * T + sigma * w);
      const double y = disc * std::fmax(K - s, 0.0);
      sum += y;
      sum2 += y * y;
    }
    const double mean = sum / N;
    *error = std::sqrt((sum2 / N - mean * mean) / (N - 1));
    return std::fmax(K - s0, mean);
  }
  static double ls_error() {
    return res_value<double>(BS1D_STD_MC_LongstaffSchwartz, "Error Price");
  }
};

TEST_F(AmerMcTest, DefaultsAndRecords) {
  PricingMethod &m = BS1D_STD_MC_LongstaffSchwartz;
  EXPECT_STREQ(m.Name, "MC_LongstaffSchwartz");
  EXPECT_EQ(labels(par_entries(m)),
            (std::vector<std::string>{"N iterations", "RandomGenerator", "Delta Increment Rel",
                                      "Basis", "Dimension Approximation", kExerciseDates}));
  EXPECT_EQ(par_value<long>(m, "N iterations"), 35000);
  EXPECT_EQ(par_value<double>(m, "Delta Increment Rel"), 0.01);
  EXPECT_EQ(par_value<int>(m, "Basis"), 3);
  EXPECT_STREQ(par_of(m, "Basis").Venum->label, "Basis1d");
  EXPECT_EQ(par_value<int>(m, "Dimension Approximation"), 5);
  EXPECT_EQ(par_value<int>(m, kExerciseDates), 600);
  PricingMethod &t = BS1D_STD_MC_TsitsiklisVanRoy;
  EXPECT_STREQ(t.Name, "MC_TsitsiklisVanRoy");
  EXPECT_EQ(par_value<int>(t, "Dimension Approximation"), 8);
  EXPECT_EQ(par_value<int>(t, kExerciseDates), 20);
  for (PricingMethod *p : {&m, &t}) {
    EXPECT_EQ(p->ChkOpt(&STD_PutAmer, &BS1D_model), 0);
    EXPECT_EQ(p->ChkOpt(&STD_CallAmer, &BS1D_model), 0);
    EXPECT_NE(p->ChkOpt(&STD_PutEuro, &BS1D_model), 0);
  }
}

// American put at and around the money against the fine tree; 20 exercise
// dates, so a small Bermudan low bias is allowed on top of the noise.
TEST_F(AmerMcTest, LongstaffSchwartzPutNearFineTree) {
  for (double K : {90.0, 100.0, 110.0}) {
    strike(&STD_PutAmer) = K;
    const double ref = tree(&STD_PutAmer).price;
    for (int basis : {1, 3}) {
      ls(20000, 0, basis, basis == 1 ? 3 : 4, 20);
      const Run r = run(BS1D_STD_MC_LongstaffSchwartz, &STD_PutAmer);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.price, ref, 0.02 * ref + 0.05) << "K=" << K << " basis " << basis;
      EXPECT_TRUE(std::isfinite(r.delta));
    }
  }
}

// The put's payoff is a straight line in the spot where it is in the money,
// so the payoff member of the default basis adds nothing to 1 and the spot:
// the default dimension must still leave a cubic in the spot, or the
// exercise rule comes from a quadratic fit and the price falls well below
// the cubic's. On the same draws the two policies are then the same.
TEST_F(AmerMcTest, DefaultBasisFitsThePutAsWellAsACubic) {
  PricingMethod &m = BS1D_STD_MC_LongstaffSchwartz;
  const int basis = par_value<int>(m, "Basis"), D = par_value<int>(m, "Dimension Approximation");
  for (double K : {100.0, 110.0}) {
    strike(&STD_PutAmer) = K;
    ls(20000, 0, basis, D, 50);
    const Run def = run(m, &STD_PutAmer);
    ls(20000, 0, 1, 4, 50);
    const Run cubic = run(m, &STD_PutAmer);
    ASSERT_EQ(def.status, 0);
    ASSERT_EQ(cubic.status, 0);
    EXPECT_GT(def.price, cubic.price - 0.002) << "K=" << K << ": the default basis fits worse";
  }
}

TEST_F(AmerMcTest, TsitsiklisVanRoyPutNearFineTree) {
  for (double K : {90.0, 100.0, 110.0}) {
    strike(&STD_PutAmer) = K;
    const Run ref = tree(&STD_PutAmer);
    tvr(20000, 1, 6, 20);
    const Run t = run(BS1D_STD_MC_TsitsiklisVanRoy, &STD_PutAmer);
    ASSERT_EQ(t.status, 0);
    // The regressed-value estimator is biased upwards (the max of payoff
    // and an estimated continuation), most visibly out of the money: a
    // wider band there, and never far below the tree.
    EXPECT_NEAR(t.price, ref.price, K < 100.0 ? 0.1 * ref.price + 0.05 : 0.04 * ref.price + 0.05)
        << "K=" << K;
    EXPECT_GT(t.price, 0.98 * ref.price - 0.05) << "K=" << K;
    // Common random numbers make the bumped difference a usable delta.
    EXPECT_NEAR(t.delta, ref.delta, 0.05) << "K=" << K;
  }
}

// Geske-Johnson mode extrapolates three Bermudan prices; noisier, so a
// wider band around the tree.
TEST_F(AmerMcTest, GeskeJohnsonModeNearFineTree) {
  const double ref = tree(&STD_PutAmer).price;
  ls(20000, 2, 3, 4, 0);
  const Run a = run(BS1D_STD_MC_LongstaffSchwartz, &STD_PutAmer);
  ASSERT_EQ(a.status, 0);
  EXPECT_NEAR(a.price, ref, 0.3);
  tvr(20000, 2, 4, 0);
  const Run b = run(BS1D_STD_MC_TsitsiklisVanRoy, &STD_PutAmer);
  ASSERT_EQ(b.status, 0);
  EXPECT_NEAR(b.price, ref, 0.3);
}

// One exercise date after the start: the European price on the method's own
// paths, floored by the immediate payoff, and close to the closed form; the
// regression method's standard error is that of the paths' mean (none where
// the immediate payoff wins).
TEST_F(AmerMcTest, TwoDatesGiveTheEuropeanPriceOnOwnPaths) {
  const double euro = kova_bs_put(100.0, 100.0, 1.0, std::log(1.1), 0.0, 0.2);
  for (double s0 : {100.0, 60.0}) {
    model_value("Spot") = s0;
    double own_error = 0;
    const double own = european_on_paths(10000, 3, s0, 100.0, &own_error);
    ls(10000, 3, 3, 4, 2);
    const Run a = run(BS1D_STD_MC_LongstaffSchwartz, &STD_PutAmer);
    ASSERT_EQ(a.status, 0);
    EXPECT_NEAR(a.price, own, 1e-12 * own);
    EXPECT_NEAR(ls_error(), s0 == 100.0 ? own_error : 0.0, 1e-9);
    tvr(10000, 3, 4, 2);
    const Run b = run(BS1D_STD_MC_TsitsiklisVanRoy, &STD_PutAmer);
    ASSERT_EQ(b.status, 0);
    EXPECT_NEAR(b.price, own, 1e-12 * own);
    if (s0 == 100.0)
      EXPECT_NEAR(own, euro, 0.2);
    else
      EXPECT_EQ(own, 40.0);  // deep in the money: the payoff beats the European value
  }
}

// Deep in the money both methods return at least the payoff; TVR, whose
// estimators are both floored by it, returns it exactly.
TEST_F(AmerMcTest, DeepInTheMoneyGetsItsPayoff) {
  model_value("Spot") = 50.0;
  ls(5000, 0, 3, 4, 10);
  const Run a = run(BS1D_STD_MC_LongstaffSchwartz, &STD_PutAmer);
  ASSERT_EQ(a.status, 0);
  EXPECT_GE(a.price, 50.0);
  tvr(5000, 0, 4, 10);
  const Run b = run(BS1D_STD_MC_TsitsiklisVanRoy, &STD_PutAmer);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.price, 50.0);
}

// Without dividends an American call is worth the European call.
TEST_F(AmerMcTest, CallWithoutDividendsIsEuropean) {
  const double euro = kova_bs_call(100.0, 100.0, 1.0, std::log(1.1), 0.0, 0.2);
  ls(20000, 4, 3, 4, 10);
  const Run a = run(BS1D_STD_MC_LongstaffSchwartz, &STD_CallAmer);
  ASSERT_EQ(a.status, 0);
  EXPECT_NEAR(a.price, euro, 0.35);
  tvr(20000, 4, 4, 10);
  const Run b = run(BS1D_STD_MC_TsitsiklisVanRoy, &STD_CallAmer);
  ASSERT_EQ(b.status, 0);
  EXPECT_NEAR(b.price, euro, 0.35);
}

TEST_F(AmerMcTest, RepeatsExactlyWithTheSameGenerator) {
  ls(3000, 5, 1, 3, 8);
  const Run a1 = run(BS1D_STD_MC_LongstaffSchwartz, &STD_PutAmer);
  const Run a2 = run(BS1D_STD_MC_LongstaffSchwartz, &STD_PutAmer);
  EXPECT_EQ(a1.price, a2.price);
  EXPECT_EQ(a1.delta, a2.delta);
  tvr(3000, 5, 8, 8);
  const Run b1 = run(BS1D_STD_MC_TsitsiklisVanRoy, &STD_PutAmer);
  const Run b2 = run(BS1D_STD_MC_TsitsiklisVanRoy, &STD_PutAmer);
  EXPECT_EQ(b1.price, b2.price);
  EXPECT_EQ(b1.delta, b2.delta);
}

// The regression bases are evaluated at the spot over its starting value:
// the Laguerre functions and the higher powers price the put near the tree
// like the default basis (at the raw spot the Laguerre functions sat at
// e^-50 and the higher powers overflowed the normal equations' precision:
// the put lay 6.5 % below the tree); the default rank-deficient TVR basis
// still gives a finite price within the no-arbitrage bounds.
TEST_F(AmerMcTest, BasesOnTheScaledSpotNearFineTree) {
  const double euro = kova_bs_put(100.0, 100.0, 1.0, std::log(1.1), 0.0, 0.2);
  const double ref = tree(&STD_PutAmer).price;
  struct Case {
    int basis, D;
  };
  for (const Case c : {Case{2, 4}, Case{1, 7}, Case{3, 7}}) {
    ls(20000, 0, c.basis, c.D, 30);
    const Run a = run(BS1D_STD_MC_LongstaffSchwartz, &STD_PutAmer);
    ASSERT_EQ(a.status, 0);
    const double err = ls_error();
    EXPECT_GT(err, 0.0);
    EXPECT_NEAR(a.price, ref, 0.01 * ref + 3 * err) << c.basis << " " << c.D;
  }
  tvr(5000, 0, 8, 10);
  const Run b = run(BS1D_STD_MC_TsitsiklisVanRoy, &STD_PutAmer);
  ASSERT_EQ(b.status, 0);
  EXPECT_GT(b.price, euro - 0.4);
  EXPECT_LT(b.price, 100.0);
}

TEST_F(AmerMcTest, InvalidSizesReturnAnErrorIndex) {
  struct Case {
    long N;
    int gen, basis, D, M;
    double h;
  };
  const Case cases[] = {
      {0, 0, 3, 4, 20, 0.01},     {-5, 0, 3, 4, 20, 0.01},    {1000, 0, 3, 0, 20, 0.01},
      {1000, 0, 3, -2, 20, 0.01}, {1000, 0, 3, 4, 1, 0.01},   {1000, 0, 3, 4, -3, 0.01},
      {1000, 0, 3, 4, 20, 0.0},   {1000, 0, 3, 4, 20, -0.1},  {1000, 0, 0, 4, 20, 0.01},
      {1000, 0, 4, 4, 20, 0.01},  {1000, 8, 3, 4, 20, 0.01},  {1000, 13, 3, 4, 20, 0.01},
      {1000, 99, 3, 4, 20, 0.01}, {1000, -1, 3, 4, 20, 0.01},
  };
  for (const Case &c : cases) {
    ls(c.N, c.gen, c.basis, c.D, c.M);
    par_value<double>(BS1D_STD_MC_LongstaffSchwartz, "Delta Increment Rel") = c.h;
    const Run a = run(BS1D_STD_MC_LongstaffSchwartz, &STD_PutAmer);
    EXPECT_NE(a.status, 0) << "LS N=" << c.N << " gen=" << c.gen << " basis=" << c.basis
                           << " D=" << c.D << " M=" << c.M << " h=" << c.h;
    EXPECT_EQ(a.price, -777);
    if (c.basis < 1 || c.basis > 3) continue;  // TVR has no basis choice
    tvr(c.N, c.gen, c.D, c.M);
    par_value<double>(BS1D_STD_MC_TsitsiklisVanRoy, "Delta Increment Rel") = c.h;
    const Run b = run(BS1D_STD_MC_TsitsiklisVanRoy, &STD_PutAmer);
    EXPECT_NE(b.status, 0) << "TVR N=" << c.N << " gen=" << c.gen << " D=" << c.D << " M=" << c.M
                           << " h=" << c.h;
    EXPECT_EQ(b.price, -777);
  }
}

}  // namespace
