#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/math/levy_pide/pide_swing.h"
#include "kova/kova_bs.h"
#include "tests/common/math/levy_pide/pide_test_util.h"

namespace {

const double S0 = 100, K = 100, r = 0.05, q = 0.0, T = 0.5, sigma = 0.25;
const double dx = 0.02;

// A European put on the grid with M time steps and the file's market.
PideInputs put_inputs(const PideGrid &g, int M) {
  return {.product = PideProduct::Put,
          .r = r,
          .divid = q,
          .S0 = S0,
          .K = K,
          .Al = g.Al,
          .Ar = g.Ar,
          .N = g.N,
          .T = T,
          .M = M};
}

struct Swing {
  double price, delta;
  int status;
};

// The swing caller's measure: a jump of log size J, in effect fixed.
Swing swing(int M, int ncall, int nput, double refr, double J = -0.1, double lambda = 0.3) {
  Merton_measure m(J, 3.162277660168379e-8, lambda, sigma, dx);
  const PideGrid g = pide_grid(m, dx, T, r);
  Swing s{};
  s.status = price2_swing(m, put_inputs(g, M), ncall, nput, refr, s.price, s.delta);
  return s;
}

double american_put(int M, double J = -0.1, double lambda = 0.3) {
  Merton_measure m(J, 3.162277660168379e-8, lambda, sigma, dx);
  const PideGrid g = pide_grid(m, dx, T, r);
  double p, d;
  PideInputs in = put_inputs(g, M);
  in.american = true;
  price2(m, in, p, d);
  return p;
}

}  // namespace

TEST(SwingTest, OnePutRightIsAnAmericanPutToDiscretisationAccuracy) {
  // The two schemes differ (present values with r in the implicit step
  // against forward values): they agree to O(dt), the gap shrinking with M.
  double prev_gap = 1e9;
  for (int M : {25, 50, 100, 200}) {
    const Swing s = swing(M, 0, 1, 0.1);
    ASSERT_EQ(s.status, 0);
    const double gap = std::fabs(s.price - american_put(M));
    EXPECT_LT(gap, prev_gap) << "M " << M;
    prev_gap = gap;
  }
  EXPECT_LT(prev_gap, 5e-3);
  // Well above the European put of the same model.
  Merton_measure m(-0.1, 3.162277660168379e-8, 0.3, sigma, dx);
  EXPECT_GT(swing(100, 0, 1, 0.1).price, lewis_price(m, false, S0, K, T, r, q) + 0.1);
}

TEST(SwingTest, OneCallRightWithoutDividendsIsTheEuropeanCall) {
  Merton_measure m(-0.1, 3.162277660168379e-8, 0.3, sigma, dx);
  const Swing s = swing(200, 1, 0, 0.0);
  ASSERT_EQ(s.status, 0);
  EXPECT_NEAR(s.price, merton_series(true, S0, K, T, r, q, sigma, 0.3, -0.1, 3.162277660168379e-8),
              3e-2);
}

TEST(SwingTest, RefractionDecidesWhatMoreRightsAreWorth) {
  const int M = 40;
  const Swing one = swing(M, 0, 1, 0.0);
  // A refraction as long as the contract leaves room for one exercise only.
  const Swing two_blocked = swing(M, 0, 2, T);
  EXPECT_EQ(two_blocked.price, one.price);
  // Without refraction both rights can be used together: twice one right
  // up to the one-step lag of the exercise rule.
  const Swing two_free = swing(M, 0, 2, 0.0);
  EXPECT_NEAR(two_free.price, 2.0 * one.price, 0.03 * one.price);
  EXPECT_NEAR(swing(4 * M, 0, 2, 0.0).price, 2.0 * swing(4 * M, 0, 1, 0.0).price, 0.01 * one.price);
  // In between, the second right is worth something but less than the first.
  const Swing two = swing(M, 0, 2, 0.2);
  EXPECT_GT(two.price, one.price + 0.1);
  EXPECT_LT(two.price, two_free.price);
  // Mixed rights are worth at least each kind alone.
  const Swing mixed = swing(M, 1, 1, 0.2);
  EXPECT_GE(mixed.price, one.price);
  EXPECT_GE(mixed.price, swing(M, 1, 0, 0.2).price);
}

TEST(SwingTest, NoRightsAndBadArguments) {
  const Swing none = swing(20, 0, 0, 0.1);
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.price, 0.0);
  EXPECT_EQ(none.delta, 0.0);
  struct Bad {
    int ncall, nput;
    double refr;
    const char *text;
  };
  const Bad bad[] = {{-1, 1, 0.1, "Error: the numbers of exercise rights"},
                     {0, 1, T + 0.1, "Error: the refraction period"},
                     {0, 1, -0.1, "Error: the refraction period"}};
  for (const Bad &b : bad) {
    testing::internal::CaptureStderr();
    const Swing s = swing(20, b.ncall, b.nput, b.refr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(b.text, 0), 0u) << err;
    EXPECT_EQ(s.status, 1);
    EXPECT_TRUE(std::isnan(s.price));
  }
  Merton_measure m(-0.1, 0.1, 0.3, sigma, dx);
  double p, d;
  testing::internal::CaptureStderr();
  PideInputs in = put_inputs({0.5, 1.0, 50}, 20);
  in.product = PideProduct::Call;
  EXPECT_EQ(price2_swing(m, in, 0, 1, 0.1, p, d), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Error: (Al > 0)  or  (Ar < 0)!\n");
}
