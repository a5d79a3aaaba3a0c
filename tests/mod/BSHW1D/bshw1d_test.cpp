// Black-Scholes with Hull-White rates: the curve sampling, the calibration
// of the rate lattice, the finite-difference and Monte Carlo hybrid trees
// against the closed form of the European option under Gaussian rates (and
// its Black-Scholes limit), and the checks of the two pricing records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/hybrid_rate_tree.h"
#include "common/paths.h"
#include "common/var.h"
#include "kova/kova_bs.h"
#include "mod/BSHW1D/BSHW1D_STD/bshw1d_std.h"
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_stda.h"
#include "mod/BSHW1D/bshw1d.h"
#include "opt/STD/STD.h"
#include "opt/STDa/STDa.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

std::string write_file(const char *name, const char *text) {
  const std::string path = testing::TempDir() + name;
  FILE *f = fopen(path.c_str(), "w");
  fputs(text, f);
  fclose(f);
  return path;
}

std::string shipped_curve() { return std::string(QUORVEL_SOURCE_DIR) + "/data/initialyield.dat"; }

// European option under Black-Scholes with Hull-White rates on a flat curve
// r0: Black-Scholes with the variance of log S_T under the T-forward measure,
// sigma^2 T + 2 rho sigma sigma_r int B + sigma_r^2 int B^2, where
// B(t) = (1 - exp(-a (T - t)))/a.
double gaussian_rates_price(bool call, double S0, double K, double T, double q, double sigma,
                            double r0, double a, double sr, double rho) {
  double I1, I2;
  if (a * T < 1e-8) {
    I1 = T * T / 2;
    I2 = T * T * T / 3;
  } else {
    const double e1 = std::exp(-a * T), e2 = std::exp(-2 * a * T);
    I1 = (T - (1 - e1) / a) / a;
    I2 = (T - 2 * (1 - e1) / a + (1 - e2) / (2 * a)) / (a * a);
  }
  const double V = sigma * sigma * T + 2 * rho * sigma * sr * I1 + sr * sr * I2;
  return kova_bs_call_put(call ? 1 : 0, S0, K, T, r0, q, std::sqrt(V / T));
}

// The payoff record of a standard option.
NumFunc_1 *payoff(Option &o) { return o.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1; }

class Bshw1dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    ASSERT_EQ(reset_model(BSHW1D_model, {STD_family}), 0);
    reset_methods(BSHW1D_STD_methods, &STD_CallEuro);
  }
  void TearDown() override { free_quorvel_model(&BSHW1D_model); }
  static VAR *params() { return BSHW1D_model.ModelParams; }
  static double &value(const char *label) { return par_value<double>(BSHW1D_model, label); }
  static double &yield() {
    return lookup_quorvel_enum_par(&params()[BSHW1D_INITIAL_YIELD_CURVE], BSHW1D_FLAT_CURVE)
        ->Vvalue.V_DOUBLE;
  }
  static void set_option(Option &o, double K, double T) {
    payoff(o)->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    o.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
  }
  static int run(PricingMethod &met, Option &o) {
    return met.Compute(o.OptionParams, params(), &met);
  }
};

// ---- The curve on the time grid --------------------------------------------

TEST(Bshw1dCurve, FlatCurveIsExponential) {
  std::vector<double> Pc;
  ASSERT_EQ(read_initial_yield(0, 0.04, "/no/such/file", 2.0, 0.25, 8, &Pc), 0);
  ASSERT_EQ(Pc.size(), 10u);
  for (int k = 0; k <= 9; k++) EXPECT_DOUBLE_EQ(Pc[k], std::exp(-0.04 * k * 0.25)) << k;
}

// A file whose first line is not at t = 0: the grid before the second
// maturity is interpolated from (0, 1), the first line takes no part; a
// grid time on a later line takes that line's price; beyond the last line
// the last two lines are extrapolated (with a warning, the maturity lying
// beyond the file). Grid 0, 0.5, ..., 3.5.
TEST(Bshw1dCurve, FileRulesOnAHandMadeCurve) {
  const std::string path =
      write_file("bshw1d_hand.dat", "0.99 t=0.5\n0.97 t=1\n\n0.90 t=2.0000000000000000000000\n");
  std::vector<double> Pc;
  testing::internal::CaptureStdout();
  ASSERT_EQ(read_initial_yield(1, 0.04, path.c_str(), 3.0, 0.5, 6, &Pc), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("time bigger than the last time value"), std::string::npos) << out;
  const double expected[] = {1.0, 0.985, 0.97, 0.935, 0.90, 0.865, 0.83, 0.795};
  ASSERT_EQ(Pc.size(), 8u);
  for (int k = 0; k < 8; k++) EXPECT_NEAR(Pc[k], expected[k], 1e-15) << k;

  // Inside the file's range no warning is printed.
  testing::internal::CaptureStdout();
  ASSERT_EQ(read_initial_yield(1, 0.04, path.c_str(), 2.0, 0.5, 4, &Pc), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Bshw1dCurve, UnusableFilesAreRefused) {
  const struct {
    const char *name, *text;
    int status;
  } cases[] = {
      {"bshw1d_one.dat", "0.97 t=1\n", BAD_TESSELATION_FORMAT},
      {"bshw1d_empty.dat", "", BAD_TESSELATION_FORMAT},
      {"bshw1d_words.dat", "0.99 t=0.5\nprice t=1\n", BAD_TESSELATION_FORMAT},
      {"bshw1d_trailing.dat", "0.99 t=0.5\n0.97 t=1 x\n", BAD_TESSELATION_FORMAT},
      {"bshw1d_order.dat", "0.99 t=0.5\n0.97 t=1\n0.96 t=1\n", BAD_TESSELATION_FORMAT},
      {"bshw1d_negative.dat", "1.01 t=-0.5\n0.97 t=1\n", BAD_TESSELATION_FORMAT},
  };
  std::vector<double> Pc;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write_file(c.name, c.text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_initial_yield(1, 0.04, path.c_str(), 1.0, 0.5, 2, &Pc), c.status);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_initial_yield(1, 0.04, "/no/such/dir/curve.dat", 1.0, 0.5, 2, &Pc),
            UNABLE_TO_OPEN_FILE);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("N'A PU ETRE OUVERT"), std::string::npos);
}

// ---- The rate lattice ------------------------------------------------------

// Every level reprices the next zero-coupon bond; every branch is a
// probability pair whose mean is the factor's one-step mean, including the
// node-skipping branches of a strong mean reversion.
TEST(Bshw1dTree, CalibratedLevelsRepriceTheCurve) {
  const struct {
    int key;
    double T, a, sr;
    int N;
  } cases[] = {{0, 2.0, 1.0, 0.3, 40}, {1, 10.0, 0.1, 0.01, 60}, {1, 5.0, 25.0, 0.02, 12}};
  const std::string curve = shipped_curve();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.key * 1000 + c.N);
    HybridTree t;
    ASSERT_EQ(build_hybrid_tree(&t, c.N, c.T, c.a, c.sr, c.key, 0.04, curve.c_str()), 0);
    bool skips = false;
    for (int n = 0; n <= c.N; n++) {
      double s = 0.0;
      for (int k = 0; k <= n; k++)
        s += t.Q[HybridTree::at(n, k)] * t.discount[HybridTree::at(n, k)];
      EXPECT_NEAR(s, t.Pc[n + 1], 1e-12 * t.Pc[n + 1]) << n;
      if (c.key == 0) {
        EXPECT_NEAR(t.Pc[n + 1], std::exp(-0.04 * (n + 1) * t.dt), 1e-15);
      }
      if (n == c.N) break;
      for (int j = 0; j <= n; j++) {
        const std::size_t id = HybridTree::at(n, j);
        const double yv = t.y[id], m = yv - c.a * yv * t.dt;
        const double yu = t.y[HybridTree::at(n + 1, j + t.y_up[id])];
        const double yd = t.y[HybridTree::at(n + 1, j + t.y_down[id])];
        ASSERT_GE(t.pu_y[id], 0.0);
        ASSERT_LE(t.pu_y[id], 1.0);
        EXPECT_NEAR(t.pu_y[id] + t.pd_y[id], 1.0, 1e-15);
        // A mean outside the next level goes to its end node.
        const double top = (n + 1) * std::sqrt(t.dt);
        if (std::fabs(m) <= top) {
          EXPECT_NEAR(t.pu_y[id] * yu + t.pd_y[id] * yd, m, 1e-12);
        }
        if (t.y_up[id] - t.y_down[id] > 1) skips = true;
      }
    }
    if (c.a == 25.0) {
      EXPECT_TRUE(skips);
    }
  }
}

// ---- Prices ----------------------------------------------------------------

// With a vanishing rate volatility the hybrid tree is Black-Scholes at the
// flat rate, and the dividend rate is log(1 + D/100) for both methods.
TEST_F(Bshw1dTest, BlackScholesLimit) {
  value("Interest Rate Volatility") = 1e-6;
  value("Rho S r") = 0.0;
  value("Annual Dividend Rate") = 2.0;
  const double q = std::log(1.02);
  par_value<int>(BSHW1D_STD_MC_HybridTree_BSHW, "N steps time") = 20;
  par_value<int>(BSHW1D_STD_MC_HybridTree_BSHW, "N Iterations") = 20000;
  // The interval at 3.3 standard errors: the Euler step is exact here, so
  // only the sampling error is left.
  par_value<double>(BSHW1D_STD_MC_HybridTree_BSHW, "Confidence Value") = 0.999;
  for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
    SCOPED_TRACE(o->Name);
    set_option(*o, 100, 1.0);
    const double bs = kova_bs_call_put(o == &STD_CallEuro, 100, 100, 1.0, 0.04, q, 0.2);
    ASSERT_EQ(run(BSHW1D_STD_FD_HybridTree, *o), 0);
    EXPECT_NEAR(res_value<double>(BSHW1D_STD_FD_HybridTree, "Price") / bs, 1.0, 0.005);
    // An odd number of intervals reads the price at the spot too.
    double odd = 0.0;
    ASSERT_EQ(Fd_HybridTree_BsHw(0, payoff(*o), {0, nullptr, 100, q, 0.2, 0.04, 1.0, 1e-6, 0.0},
                                 100, 101, 1.0, &odd),
              0);
    EXPECT_NEAR(odd / bs, 1.0, 0.005);
    ASSERT_EQ(run(BSHW1D_STD_MC_HybridTree_BSHW, *o), 0);
    EXPECT_LT(res_value<double>(BSHW1D_STD_MC_HybridTree_BSHW, "Inf Price"), bs);
    EXPECT_GT(res_value<double>(BSHW1D_STD_MC_HybridTree_BSHW, "Sup Price"), bs);
  }
}

// Correlated equity and rates, flat curve: both methods against the closed
// form. The grid is centred on the spot whatever the correlation, and wide
// enough for the rates' share of the variance (the model's default rate
// volatility 0.3 adds a third to the equity's variance over one year).
TEST_F(Bshw1dTest, CorrelatedRatesAgainstTheClosedForm) {
  const struct {
    double a, sr, rho, K, T;
  } cases[] = {{1.0, 0.05, 0.5, 100, 1.0}, {0.3, 0.02, -0.7, 110, 2.0}, {1.0, 0.3, 0.0, 100, 1.0}};
  value("Annual Dividend Rate") = 1.0;
  const double q = std::log(1.01);
  for (const auto &c : cases) {
    value("Interest Rate Speed of Mean Reversion") = c.a;
    value("Interest Rate Volatility") = c.sr;
    value("Rho S r") = c.rho;
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      SCOPED_TRACE(std::string(o->Name) + " rho " + std::to_string(c.rho));
      set_option(*o, c.K, c.T);
      const double ref =
          gaussian_rates_price(o == &STD_CallEuro, 100, c.K, c.T, q, 0.2, 0.04, c.a, c.sr, c.rho);
      double fd = 0.0;
      ASSERT_EQ(Fd_HybridTree_BsHw(0, payoff(*o), {0, nullptr, 100, q, 0.2, 0.04, c.a, c.sr, c.rho},
                                   100, 200, c.T, &fd),
                0);
      EXPECT_NEAR(fd, ref, 0.002 * ref);
      double p, lo, hi;
      ASSERT_EQ(Mc_HybridTree_BsHw(payoff(*o), {0, nullptr, 100, q, 0.2, 0.04, c.a, c.sr, c.rho},
                                   c.T, {50, 20000, 0, 0.99}, &p, &lo, &hi),
                0);
      EXPECT_LT(lo, ref + 0.01);
      EXPECT_GT(hi, ref - 0.01);
    }
  }
}

// The Monte Carlo interval is symmetric about the price and halves when the
// number of paths is multiplied by 4.
TEST_F(Bshw1dTest, MonteCarloIntervalShrinksAsOneOverRootN) {
  set_option(STD_PutEuro, 100, 1.0);
  double half[2];
  const int paths[] = {4000, 16000};
  for (int i = 0; i < 2; i++) {
    double p, lo, hi;
    ASSERT_EQ(
        Mc_HybridTree_BsHw(payoff(STD_PutEuro), {0, nullptr, 100, 0.0, 0.2, 0.04, 1.0, 0.3, 0.3},
                           1.0, {10, paths[i], 0, 0.95}, &p, &lo, &hi),
        0);
    EXPECT_NEAR(p - lo, hi - p, 1e-12);
    half[i] = hi - p;
  }
  EXPECT_NEAR(half[1] / half[0], 0.5, 0.03);
}

// Early exercise: the American put is worth at least the European one and
// its payoff; without dividends the American call is the European call (up
// to the zero-gradient condition at the top of the grid, where the floor of
// the American call acts on the truncated grid).
TEST_F(Bshw1dTest, AmericanOptions) {
  value("Rho S r") = 0.4;
  value("Interest Rate Volatility") = 0.02;
  auto price = [](Option &o, int N, int M) {
    double v = 0.0;
    EXPECT_EQ(Fd_HybridTree_BsHw(o.OptionParams[STD_EXERCISE].Vvalue.V_INT, payoff(o),
                                 {0, nullptr, 100, 0.0, 0.2, 0.06, 1.0, 0.02, 0.4}, N, M, 1.0, &v),
              0);
    return v;
  };
  for (double K : {90.0, 110.0, 130.0}) {
    SCOPED_TRACE(K);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_CallAmer, &STD_PutAmer})
      set_option(*o, K, 1.0);
    const double put_e = price(STD_PutEuro, 60, 120), put_a = price(STD_PutAmer, 60, 120);
    EXPECT_GT(put_a, put_e + 1e-3);
    EXPECT_GE(put_a, K - 100 - 1e-12);
    EXPECT_NEAR(price(STD_CallAmer, 60, 120), price(STD_CallEuro, 60, 120), 0.01);
  }
}

// The shipped curve file through the records: both methods give close
// prices, and an unreadable curve file is an error, not a price.
TEST_F(Bshw1dTest, CurveFileThroughTheRecords) {
  params()[BSHW1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = BSHW1D_FILE_CURVE;
  value("Interest Rate Volatility") = 0.01;
  value("Rho S r") = 0.2;
  set_option(STD_CallEuro, 100, 2.0);
  par_value<int>(BSHW1D_STD_FD_HybridTree, "N steps time") = 50;
  par_value<int>(BSHW1D_STD_FD_HybridTree, "N steps space") = 100;
  par_value<int>(BSHW1D_STD_MC_HybridTree_BSHW, "N steps time") = 50;
  par_value<int>(BSHW1D_STD_MC_HybridTree_BSHW, "N Iterations") = 10000;
  ASSERT_EQ(run(BSHW1D_STD_FD_HybridTree, STD_CallEuro), 0);
  ASSERT_EQ(run(BSHW1D_STD_MC_HybridTree_BSHW, STD_CallEuro), 0);
  const double fd = res_value<double>(BSHW1D_STD_FD_HybridTree, "Price");
  EXPECT_GT(fd, res_value<double>(BSHW1D_STD_MC_HybridTree_BSHW, "Inf Price") - 0.05);
  EXPECT_LT(fd, res_value<double>(BSHW1D_STD_MC_HybridTree_BSHW, "Sup Price") + 0.05);

  snprintf(BSHW1D_GetCurve(params()), QUORVEL_PATH_SIZE, "/no/such/dir/curve.dat");
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(BSHW1D_STD_FD_HybridTree, STD_CallEuro), UNABLE_TO_OPEN_FILE);
  EXPECT_EQ(run(BSHW1D_STD_MC_HybridTree_BSHW, STD_CallEuro), UNABLE_TO_OPEN_FILE);
  testing::internal::GetCapturedStdout();
  // The flat yield is kept while the file is chosen, and used again after.
  EXPECT_DOUBLE_EQ(BSHW1D_GetYield(params()), 0.04);
}

// The lattice's levels and the grid's intervals follow the laws of the rate
// and of the log-spot: below their ranges the method refuses (one level, ten
// intervals leave 8 to 20 % at the defaults), and the least counts it takes
// hold the price within 5 % of a fine run at other volatilities, maturities
// and rate speeds.
TEST_F(Bshw1dTest, SizesResolveTheLawsOrAreRefused) {
  NumFunc_1 *p = payoff(STD_CallEuro);
  set_option(STD_CallEuro, 100, 1.0);
  double v = 0.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Fd_HybridTree_BsHw(0, p, {0, nullptr, 100, 0, 0.2, 0.04, 1, 0.3, 0}, 1, 100, 1, &v),
            COMPUTATION_FAILED);
  EXPECT_EQ(Fd_HybridTree_BsHw(0, p, {0, nullptr, 100, 0, 0.2, 0.04, 1, 0.3, 0}, 100, 10, 1, &v),
            COMPUTATION_FAILED);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("\"N steps time\" is 1; it takes from 5"), std::string::npos) << said;
  EXPECT_NE(said.find("\"N steps space\" is 10; it takes from 18"), std::string::npos) << said;
  const struct {
    double sigma, T, a;
  } cases[] = {{0.2, 1.0, 1.0}, {0.2, 3.0, 1.0}, {0.4, 0.25, 1.0}, {0.1, 1.0, 3.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.sigma) + " " + std::to_string(c.T) + " " + std::to_string(c.a));
    set_option(STD_CallEuro, 100, c.T);
    auto price = [&](int N, int M, double *out) {
      testing::internal::CaptureStdout();
      const int err = Fd_HybridTree_BsHw(0, p, {0, nullptr, 100, 0, c.sigma, 0.04, c.a, 0.3, 0}, N,
                                         M, c.T, out);
      testing::internal::GetCapturedStdout();
      return err;
    };
    double fine = 0.0;
    ASSERT_EQ(price(200, 400, &fine), 0);
    int N = 1, M = 2;
    while (N < 200 && price(N, 400, &v) != 0) N++;
    while (M < 400 && price(200, M, &v) != 0) M++;
    ASSERT_EQ(price(N, 400, &v), 0);
    EXPECT_NEAR(v / fine, 1.0, 0.05) << N << " levels";
    ASSERT_EQ(price(200, M, &v), 0);
    EXPECT_NEAR(v / fine, 1.0, 0.05) << M << " intervals";
  }
}

// Sizes and values the methods cannot use are refused with a message.
TEST_F(Bshw1dTest, UnusableMethodParametersAreRefused) {
  NumFunc_1 *p = payoff(STD_CallEuro);
  double v, lo, hi;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Fd_HybridTree_BsHw(0, p, {0, nullptr, 100, 0, 0.2, 0.04, 1, 0.3, 0}, 10, 1, 1, &v),
            COMPUTATION_FAILED);
  EXPECT_EQ(Fd_HybridTree_BsHw(0, p, {0, nullptr, 100, 0, 0.2, 0.04, 1, 0.3, 0}, 0, 10, 1, &v),
            COMPUTATION_FAILED);
  EXPECT_EQ(Fd_HybridTree_BsHw(0, p, {0, nullptr, 100, 0, 0.0, 0.04, 1, 0.3, 0}, 10, 10, 1, &v),
            COMPUTATION_FAILED);
  EXPECT_EQ(Mc_HybridTree_BsHw(p, {0, nullptr, 100, 0, 0.2, 0.04, 1, 0.3, 0}, 1, {10, 1, 0, 0.95},
                               &v, &lo, &hi),
            STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(Mc_HybridTree_BsHw(p, {0, nullptr, 100, 0, 0.2, 0.04, 1, 0.3, 0}, 1, {10, 100, 0, 1.0},
                               &v, &lo, &hi),
            COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

// ---- Records ---------------------------------------------------------------

TEST_F(Bshw1dTest, DateChecksOfTheTwoPricings) {
  value("Current Date") = 1.0;
  set_option(STD_CallEuro, 100, 1.0);
  testing::internal::CaptureStdout();
  EXPECT_NE(BSHW1D_STD_ChkMix(&STD_CallEuro, &BSHW1D_model), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Current date greater than maturity!\n");
  set_option(STD_CallEuro, 100, 1.5);
  EXPECT_EQ(BSHW1D_STD_ChkMix(&STD_CallEuro, &BSHW1D_model), 0);
  value("Current Date") = 100.0;
  for (Option **o = STDa_family; *o != nullptr; o++)
    EXPECT_EQ(BSHW1D_STDa_ChkMix(*o, &BSHW1D_model), 0) << (*o)->Name;
}

TEST_F(Bshw1dTest, MethodTablesAndOptionChecks) {
  EXPECT_EQ(find_method(BSHW1D_STD_methods, "FD_HybridTree"), &BSHW1D_STD_FD_HybridTree);
  EXPECT_EQ(find_method(BSHW1D_STD_methods, "MC_HybridTree"), &BSHW1D_STD_MC_HybridTree_BSHW);

  EXPECT_STREQ(BSHW1D_STD_FD_HybridTree.HelpDocName, "fd_hybridtree_bshw");
  EXPECT_STREQ(BSHW1D_STD_MC_HybridTree_BSHW.HelpDocName, "mc_hybridtree_bshw");
  for (Option **o = STD_family; *o != nullptr; o++) {
    const std::string name = (*o)->Name;
    const bool fd =
        name == "CallEuro" || name == "PutEuro" || name == "CallAmer" || name == "PutAmer";
    const bool mc = name == "CallEuro" || name == "PutEuro";
    EXPECT_EQ(BSHW1D_STD_FD_HybridTree.ChkOpt(*o, &BSHW1D_model) == 0, fd) << name;
    EXPECT_EQ(BSHW1D_STD_MC_HybridTree_BSHW.ChkOpt(*o, &BSHW1D_model) == 0, mc) << name;
  }
}

}  // namespace
