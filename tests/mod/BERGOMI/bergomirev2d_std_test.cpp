// The BERGOMIREV2D expansion: Black-Scholes limits (maturity before the
// first data time, no vol of vol anywhere), parity, the zero strike, the
// grid's behaviour at data times (a maturity on a data time, a first data
// time of 0), the smile against a Monte Carlo of the model, the delta and
// the refusal beyond the expansion's range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "mod/BERGOMIREV2D/BERGOMIREV2D_STD/bergomirev2d_std.h"
#include "mod/BERGOMIREV2D/bergomirev2d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/BERGOMI/forward_variance_fixture.h"

extern Pricing *pricings_e[];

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
    return ApExpansionBergomiReviOA(payoff(o, K), path.c_str(),
                                    {100, T, r, q, 0.3, 0.3, 8, -0.6, -0.7}, price, delta);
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

// Parity, and the zero strike: the call is S0 e^(-qT), the put 0.
TEST_F(BergomiRevStd, ParityAndZeroStrike) {
  const double r = std::log(1.04), q = std::log(1.02);
  for (double T : {0.3, 0.75, 1.0, 3.0}) {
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

// Monte Carlo of the model on the piecewise-constant data (steps of h that
// fall on the data times): the two factors' values at each date and the
// Brownian increments that drive them drawn exactly per step, the
// log-spot stepped with the spot variance at the start of the step. The
// same draws without vol of vol give the Black-Scholes path with the same
// total variance, whose price is known: the estimate is that price plus
// the mean difference of the payoffs. Returns the price and its standard
// error.
struct McPrice {
  double price, error;
};
McPrice bergomi_mc(const std::vector<ForwardVarianceLine> &data, bool call, double K, double T,
                   double r, double q, double theta, double k1, double k2, double rho1, double rho2,
                   int steps, int paths) {
  const double h = T / steps, k[2] = {k1, k2}, w[2] = {1 - theta, theta}, rho[2] = {rho1, rho2};
  const double perp = std::sqrt(1 - rho1 * rho1 - rho2 * rho2);
  // Per step: forward variance and vol of vol in force (no vol of vol
  // before the first data time, then the line whose time starts it).
  std::vector<double> xi(steps), om(steps);
  double total = 0;
  for (int n = 0; n < steps; n++) {
    const double t = (n + 0.5) * h;
    xi[n] = data[0].xi;
    om[n] = 0;
    for (const ForwardVarianceLine &l : data)
      if (l.t <= t) {
        xi[n] = l.xi;
        om[n] = l.omega;
      }
    total += xi[n] * h;
  }
  double a[2], b[2], e[2];
  for (int j = 0; j < 2; j++) {
    e[j] = std::exp(-k[j] * h);
    a[j] = -std::expm1(-k[j] * h) / k[j];
    b[j] = -std::expm1(-2 * k[j] * h) / (2 * k[j]);
  }
  std::mt19937_64 gen(12345);
  std::normal_distribution<double> normal;
  double bs_price, bs_delta;
  if (call)
    kova_cf_call_bs(100, K, T, r, q, std::sqrt(total / T), &bs_price, &bs_delta);
  else
    kova_cf_put_bs(100, K, T, r, q, std::sqrt(total / T), &bs_price, &bs_delta);
  double sum = 0, sum2 = 0;
  for (int p = 0; p < paths; p++) {
    double x = 0, x0 = 0, Y[2] = {0, 0}, v[2] = {0, 0};
    for (int n = 0; n < steps; n++) {
      double spot_var = xi[n];
      for (int j = 0; j < 2; j++) spot_var *= std::exp(w[j] * Y[j] - 0.5 * w[j] * w[j] * v[j]);
      double dW = perp * std::sqrt(h) * normal(gen);
      for (int j = 0; j < 2; j++) {
        const double dB = std::sqrt(h) * normal(gen);
        const double I =
            a[j] / h * dB + std::sqrt(std::max(b[j] - a[j] * a[j] / h, 0.0)) * normal(gen);
        Y[j] = e[j] * Y[j] + om[n] * I;
        v[j] = e[j] * e[j] * v[j] + om[n] * om[n] * b[j];
        dW += rho[j] * dB;
      }
      x += -0.5 * spot_var * h + std::sqrt(spot_var) * dW;
      x0 += -0.5 * xi[n] * h + std::sqrt(xi[n]) * dW;
    }
    const double F = 100 * std::exp((r - q) * T);
    const double S = F * std::exp(x), S0 = F * std::exp(x0);
    const double d = std::exp(-r * T) * (call ? std::fmax(S - K, 0) - std::fmax(S0 - K, 0)
                                              : std::fmax(K - S, 0) - std::fmax(K - S0, 0));
    sum += d;
    sum2 += d * d;
  }
  const double mean = sum / paths;
  return {bs_price + mean, std::sqrt((sum2 / paths - mean * mean) / paths)};
}

// The expansion matches a Monte Carlo of the model, smile included: with
// negative correlations the out-of-the-money put is dearer and the
// out-of-the-money call cheaper than Black-Scholes with the same total
// variance, by more than the simulation's error.
TEST_F(BergomiRevStd, ExpansionMatchesAMonteCarloOfTheModel) {
  const std::string path =
      write_forward_variance_file("fvd_mc.dat", "3\n0\t1.0\t0.04\n0.25\t0.8\t0.05\n1\t0.6\t0.06\n");
  std::vector<ForwardVarianceLine> data;
  ASSERT_EQ(read_forward_variance(path.c_str(), &data), 0);
  const double r = std::log(1.03), q = 0;
  struct Case {
    double T, K;
    bool call, skewed;
  } cases[] = {{0.25, 85, false, true}, {0.25, 100, true, false}, {0.25, 115, true, true},
               {0.5, 85, false, true},  {0.5, 100, true, false},  {0.5, 115, true, true}};
  for (const Case &c : cases) {
    Option &o = c.call ? STD_CallEuro : STD_PutEuro;
    double price, delta;
    ASSERT_EQ(ApExpansionBergomiReviOA(payoff(o, c.K), path.c_str(),
                                       {100, c.T, r, q, 0.3, 0.3, 8, -0.6, -0.7}, &price, &delta),
              0);
    const McPrice mc = bergomi_mc(data, c.call, c.K, c.T, r, q, 0.3, 0.3, 8, -0.6, -0.7,
                                  static_cast<int>(std::lround(c.T * 100)), 20000);
    EXPECT_NEAR(price, mc.price, 3 * mc.error + 0.005 * mc.price) << c.T << " " << c.K;
    if (c.skewed) {
      double total = 0.04 * 0.25 + 0.05 * (c.T - 0.25), bs, bs_delta;
      if (c.call)
        kova_cf_call_bs(100, c.K, c.T, r, q, std::sqrt(total / c.T), &bs, &bs_delta);
      else
        kova_cf_put_bs(100, c.K, c.T, r, q, std::sqrt(total / c.T), &bs, &bs_delta);
      EXPECT_GT(std::fabs(bs - mc.price), 4 * mc.error) << c.T << " " << c.K;
      EXPECT_EQ(price > bs, mc.price > bs) << c.T << " " << c.K;
    }
  }
}

// The delta is the derivative of the price in the spot; a vol of vol that
// makes the total variance's deviation larger than itself is refused.
TEST_F(BergomiRevStd, DeltaAndValidityLimit) {
  const double r = std::log(1.04);
  for (double K : {80.0, 100.0, 125.0}) {
    double p, d, up, down, unused;
    NumFunc_1 *pay = payoff(STD_CallEuro, K);
    ASSERT_EQ(ApExpansionBergomiReviOA(pay, path_.c_str(),
                                       {100, 1.5, r, 0, 0.3, 0.3, 8, -0.6, -0.7}, &p, &d),
              0);
    ASSERT_EQ(ApExpansionBergomiReviOA(pay, path_.c_str(),
                                       {100.01, 1.5, r, 0, 0.3, 0.3, 8, -0.6, -0.7}, &up, &unused),
              0);
    ASSERT_EQ(ApExpansionBergomiReviOA(pay, path_.c_str(),
                                       {99.99, 1.5, r, 0, 0.3, 0.3, 8, -0.6, -0.7}, &down, &unused),
              0);
    EXPECT_NEAR(d, (up - down) / 0.02, 1e-5) << K;
  }
  const std::string wild = write_forward_variance_file("fvd_wild.dat", "1\n0\t6\t0.04\n");
  double price = -1, delta = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(STD_CallEuro, wild, 100, 2, 0.03, 0, &price, &delta), UNTREATED_CASE);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("use a shorter maturity"),
            std::string::npos);
  EXPECT_EQ(price, -1);
  EXPECT_EQ(run(STD_CallEuro, wild, 100, 0.02, 0.03, 0, &price, &delta), 0);
}

// Offered: the pricing and the model's VIX pricing are in the equity list,
// the expansion in the pricing.
TEST_F(BergomiRevStd, OfferedWithTheVixPricing) {
  EXPECT_EQ(find_pricing(pricings_e, "BERGOMIREV2D_STD"), &BERGOMIREV2D_STD_pricing);
  EXPECT_NE(find_pricing(pricings_e, "BERGOMIREV2D_VOL"), nullptr);
  EXPECT_EQ(find_method("BERGOMIREV2D_STD", "AP_EXPANSION_BERGOMIREV"),
            &BERGOMIREV2D_STD_AP_EXPANSION_BERGOMIREV);
}

TEST_F(BergomiRevStd, MissingFileIsRefused) {
  double price, delta;
  EXPECT_EQ(run(STD_CallEuro, testing::TempDir() + "none.dat", 100, 1, 0, 0, &price, &delta),
            UNABLE_TO_OPEN_FILE);
}

}  // namespace
