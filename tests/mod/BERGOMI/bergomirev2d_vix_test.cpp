// VIX options under the BERGOMIREV2D model: the strike point of the
// mixture, the price against an independent integration over the normal
// law, and the refusals of bad forward-variance files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/BERGOMIREV2D/BERGOMIREV2D_VOL/bergomirev2d_vol.h"
#include "mod/BERGOMIREV2D/bergomirev2d.h"
#include "opt/VOL/VOL.h"
#include "tests/mod/BERGOMI/forward_variance_fixture.h"

namespace {

class BergomiRevVix : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    for (Option *o : {&VOL_CallVixEuro, &VOL_PutVixEuro}) {
      o->init = 0;
      o->Init(o, nullptr);
    }
    path_ = write_forward_variance_file("fvd_ok.dat", kForwardVarianceData);
  }
  static NumFunc_1 *payoff(Option &o, double K) {
    NumFunc_1 *p = o.OptionParams[VOL_PAYOFF].Vvalue.V_NUMFUNC_1;
    p->Par[VOL_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    return p;
  }
  std::string path_;
};

double mixture(const VixMixture &m, double x) {
  return m.b * ((1 - m.p) * std::exp(m.a * x - m.a * m.a / 2) +
                m.p * std::exp(m.a2 * x - m.a2 * m.a2 / 2));
}

TEST_F(BergomiRevVix, StrikePoint) {
  double x = 1;
  // No vol of vol: the point is 0.
  ASSERT_EQ(vix_strike_point({0.04, 0.3, 0.0, 1.0}, 0.06, &x), 0);
  EXPECT_EQ(x, 0.0);
  // One factor: the closed form a/2 + ln(L/b)/a, exactly.
  ASSERT_EQ(vix_strike_point({0.04, 0.0, 1.5, 0.0}, 0.0625, &x), 0);
  EXPECT_EQ(x, 1.5 / 2 + std::log(0.0625 / 0.04) / 1.5);
  // Two factors: bisection on either side of 0.
  for (double L : {0.02, 0.0625, 0.3}) {
    const VixMixture m{0.04, 0.4, 1.5, 1.2};
    ASSERT_EQ(vix_strike_point(m, L, &x), 0);
    EXPECT_NEAR(mixture(m, x), L, 2e-6 * (1 + L)) << L;
  }
  // A decreasing mixture never reaches a level above f(0): refused.
  EXPECT_EQ(vix_strike_point({0.04, 0.4, -1.0, -0.5}, 1.0, &x), UNTREATED_CASE);
}

// The price against E[(sqrt f(X) - K)^+] (or the put) by Simpson's rule on
// [-14, 14], for maturities between data times (a two-factor mixture) and
// after the last ones (one factor).
TEST_F(BergomiRevVix, PriceMatchesNormalIntegral) {
  struct Case {
    double T;
    VixMixture m;
  };
  // The lines in force and the weights p = (t_(s+2) - t_(s+1)) / (t_(s+2) - t_s).
  const Case cases[] = {{0.7, {0.04, 2.0 / 3.0, 2.0, 1.5}},
                        {1.5, {0.05, 2.0 / 3.0, 1.5, 1.2}},
                        {3.0, {0.06, 0.0, 1.2, 0.0}}};
  const double r = std::log(1.04);
  for (const Case &c : cases) {
    for (double K : {0.15, 0.22, 0.3}) {
      for (Option *o : {&VOL_CallVixEuro, &VOL_PutVixEuro}) {
        const bool call = o == &VOL_CallVixEuro;
        const int n = 20000;
        const double h = 28.0 / n;
        double expected = 0;
        for (int i = 0; i <= n; i++) {
          const double x = -14 + i * h, v = std::sqrt(mixture(c.m, x));
          const double pay = call ? std::fmax(v - K, 0) : std::fmax(K - v, 0);
          const double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
          expected += w * pay * std::exp(-x * x / 2) / std::sqrt(2 * M_PI) * h / 3;
        }
        expected *= std::exp(-r * c.T);
        double price = 0;
        ASSERT_EQ(ApOptionVIXBergomiRev(payoff(*o, K), path_.c_str(), &price, 0, c.T, r), 0);
        EXPECT_NEAR(price, expected, 2e-4 * expected + 1e-7)
            << "T=" << c.T << " K=" << K << (call ? " call" : " put");
      }
    }
  }
}

// Before the first data time the variance has no volatility yet: the VIX at
// maturity is sqrt(xi) of the first line for sure, and the option is worth
// its discounted intrinsic value (the mixture of the first line once gave
// the put struck at 0.25 more than twice that).
TEST_F(BergomiRevVix, MaturityBeforeTheFirstDataTimeHasASureVix) {
  const double r = std::log(1.04), T = 0.3, vix = std::sqrt(0.04);
  for (double K : {0.15, 0.2, 0.25}) {
    double call = -1, put = -1;
    ASSERT_EQ(ApOptionVIXBergomiRev(payoff(VOL_CallVixEuro, K), path_.c_str(), &call, 0, T, r), 0);
    ASSERT_EQ(ApOptionVIXBergomiRev(payoff(VOL_PutVixEuro, K), path_.c_str(), &put, 0, T, r), 0);
    EXPECT_DOUBLE_EQ(call, std::exp(-r * T) * std::fmax(vix - K, 0.0)) << K;
    EXPECT_DOUBLE_EQ(put, std::exp(-r * T) * std::fmax(K - vix, 0.0)) << K;
  }
}

// Missing or malformed files are refused with an error index.
TEST_F(BergomiRevVix, BadFiles) {
  struct Case {
    const char *name, *text;
    int status;
  };
  const Case cases[] = {{"fvd_spaces.dat", "1\n1 1.5 0.05\n", UNTREATED_CASE},
                        {"fvd_short.dat", "3\n1\t1.5\t0.05\n2\t1.2\t0.06\n", UNTREATED_CASE},
                        {"fvd_order.dat", "2\n2\t1.5\t0.05\n1\t1.2\t0.06\n", UNTREATED_CASE},
                        {"fvd_count.dat", "0\n", UNTREATED_CASE},
                        {"fvd_two.dat", "1\n1\t1.5\n", UNTREATED_CASE}};
  double price = 0;
  for (const Case &c : cases) {
    const std::string path = write_forward_variance_file(c.name, c.text);
    EXPECT_EQ(ApOptionVIXBergomiRev(payoff(VOL_CallVixEuro, 0.2), path.c_str(), &price, 0, 1, 0),
              c.status)
        << c.name;
  }
  EXPECT_EQ(
      ApOptionVIXBergomiRev(payoff(VOL_CallVixEuro, 0.2),
                            (testing::TempDir() + "no_such_file.dat").c_str(), &price, 0, 1, 0),
      UNABLE_TO_OPEN_FILE);
  std::vector<ForwardVarianceLine> lines;
  ASSERT_EQ(read_forward_variance(path_.c_str(), &lines), 0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3].t, 4.0);
  EXPECT_EQ(lines[3].xi, 0.07);
}

}  // namespace
