// The BERGOMIREV2D expansion: Black-Scholes limits (maturity before the
// first data time, no vol of vol anywhere), parity, the zero strike, and
// the grid's behaviour at data times (a maturity on a data time, a first
// data time of 0).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "mod/BERGOMIREV2D/BERGOMIREV2D_STD/bergomirev2d_std.h"
#include "opt/STD/STD.h"
#include "tests/mod/BERGOMI/forward_variance_fixture.h"

namespace {

class BergomiRevStd : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      o->init = 0;
      o->Init(o, nullptr);
    }
    path_ = write_forward_variance_file("fvd_std.dat", kForwardVarianceData);
  }
  static NumFunc_1 *payoff(Option &o, double K) {
    NumFunc_1 *p = o.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
    p->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    return p;
  }
  // Price and delta with S0 = 100, theta 0.3, speeds 0.3 and 8,
  // correlations -0.6 and -0.7.
  static int run(Option &o, const std::string &path, double K, double T, double r, double q,
                 double *price, double *delta) {
    return ApExpansionBergomiReviOA(payoff(o, K), path.c_str(), price, delta, 100, T, r, q, 0.3,
                                    0.3, 8, -0.6, -0.7);
  }
  std::string path_;
};

// Before the first data time, and with no vol of vol in the data at all,
// the price is Black-Scholes with the total variance of the forward
// variance curve.
TEST_F(BergomiRevStd, BlackScholesLimits) {
  const std::string flat =
      write_forward_variance_file("fvd_novol.dat", "3\n0.5\t0\t0.04\n1\t0\t0.09\n2\t0\t0.0625\n");
  struct Case {
    const std::string *path;
    double T, K, total_variance;
  };
  const Case cases[] = {{&path_, 0.3, 100, 0.04 * 0.3},
                        {&path_, 0.45, 80, 0.04 * 0.45},
                        {&flat, 1.5, 110, 0.04 * 1.0 + 0.09 * 0.5},
                        {&flat, 3.0, 95, 0.04 * 1.0 + 0.09 * 1.0 + 0.0625 * 1.0}};
  const double r = std::log(1.04), q = std::log(1.01);
  for (const Case &c : cases) {
    const double sigma = std::sqrt(c.total_variance / c.T);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      double price, delta, bs_price, bs_delta;
      ASSERT_EQ(run(*o, *c.path, c.K, c.T, r, q, &price, &delta), 0);
      if (o == &STD_CallEuro)
        kova_cf_call_bs(100, c.K, c.T, r, q, sigma, &bs_price, &bs_delta);
      else
        kova_cf_put_bs(100, c.K, c.T, r, q, sigma, &bs_price, &bs_delta);
      EXPECT_NEAR(price, bs_price, 1e-10) << "T=" << c.T;
      EXPECT_NEAR(delta, bs_delta, 1e-5) << "T=" << c.T;
    }
  }
}

// Parity, and the zero strike: the call is S0 e^(-qT), the put 0
// (maturities up to the second data time, where the expansion stays near
// the Black-Scholes price).
TEST_F(BergomiRevStd, ParityAndZeroStrike) {
  const double r = std::log(1.04), q = std::log(1.02);
  for (double T : {0.3, 0.75, 1.0}) {
    double call, call_delta, put, put_delta;
    ASSERT_EQ(run(STD_CallEuro, path_, 95, T, r, q, &call, &call_delta), 0);
    ASSERT_EQ(run(STD_PutEuro, path_, 95, T, r, q, &put, &put_delta), 0);
    EXPECT_NEAR(call - put, 100 * std::exp(-q * T) - 95 * std::exp(-r * T), 1e-11);
    EXPECT_NEAR(call_delta - put_delta, std::exp(-q * T), 1e-12);
    EXPECT_GT(call, 0);
    EXPECT_GT(put, 0);
    ASSERT_EQ(run(STD_CallEuro, path_, 0, T, r, q, &call, &call_delta), 0);
    EXPECT_NEAR(call, 100 * std::exp(-q * T), 1e-11);
    EXPECT_NEAR(call_delta, std::exp(-q * T), 1e-8);
    ASSERT_EQ(run(STD_PutEuro, path_, 0, T, r, q, &put, &put_delta), 0);
    EXPECT_NEAR(put, 0, 1e-11);
  }
}

// The price is continuous in the maturity across the first data time (the
// grid ends on it without an empty interval) and in the first data time
// down to 0 (an empty first interval).
TEST_F(BergomiRevStd, GridAtDataTimes) {
  double at, below, above, unused;
  for (double t : {0.5}) {
    ASSERT_EQ(run(STD_CallEuro, path_, 100, t, 0.03, 0, &at, &unused), 0);
    ASSERT_EQ(run(STD_CallEuro, path_, 100, t - 1e-7, 0.03, 0, &below, &unused), 0);
    ASSERT_EQ(run(STD_CallEuro, path_, 100, t + 1e-7, 0.03, 0, &above, &unused), 0);
    EXPECT_NEAR(at, below, 1e-5) << t;
    EXPECT_NEAR(at, above, 1e-5) << t;
  }
  const std::string zero =
      write_forward_variance_file("fvd_zero.dat", "2\n0\t1.5\t0.04\n1\t1.2\t0.05\n");
  const std::string tiny =
      write_forward_variance_file("fvd_tiny.dat", "2\n1e-9\t1.5\t0.04\n1\t1.2\t0.05\n");
  for (double T : {0.5, 2.0}) {
    ASSERT_EQ(run(STD_CallEuro, zero, 100, T, 0.03, 0, &at, &unused), 0);
    ASSERT_EQ(run(STD_CallEuro, tiny, 100, T, 0.03, 0, &above, &unused), 0);
    EXPECT_NEAR(at, above, 1e-6) << T;
  }
}

TEST_F(BergomiRevStd, MissingFileIsRefused) {
  double price, delta;
  EXPECT_EQ(run(STD_CallEuro, testing::TempDir() + "none.dat", 100, 1, 0, 0, &price, &delta),
            UNABLE_TO_OPEN_FILE);
}

}  // namespace
