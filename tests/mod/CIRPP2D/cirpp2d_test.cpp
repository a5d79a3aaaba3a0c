// Two-factor CIR++ credit model: the files each calibration key reads, the
// pair reader, the date check, and the Gaussian-mapping spread against the
// model's own Monte Carlo spread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/credit/cirpp.h"
#include "common/paths.h"
#include "mod/CIRPP2D/CIRPP2D_STDc/cirpp2d_stdc.h"
#include "mod/CIRPP2D/cirpp2d.h"
#include "opt/STDc/STDc.h"
#include "tests/catalogue_lookup.h"

namespace {

void write(const std::string &path, const char *text) {
  FILE *f = fopen(path.c_str(), "w");
  fputs(text, f);
  fclose(f);
}

// The pairs (t, value) of a data file.
std::vector<std::pair<double, double>> read_pairs(const std::string &path) {
  std::vector<std::pair<double, double>> v;
  FILE *f = fopen(path.c_str(), "r");
  if (f == nullptr) return v;
  double a = 0, b = 0;
  while (fscanf(f, "%lf %lf", &a, &b) == 2) v.emplace_back(a, b);
  fclose(f);
  return v;
}

// The spread of the swap (maturity T, n payments a year, recovery R) on the
// market curves alone: with a deterministic intensity the CIR++ intensity is
// the market's (linear between the dates of data/intensity.txt, flat
// beyond) and independent of the rates, whose expected discount is the
// market bond (a constant forward between the dates of data/zcb.txt). The
// legs by the trapezoidal rule on a fine grid, the premium with its accrual
// at default.
double market_spread(double T, int n, double R) {
  const std::string dir = std::string(QUORVEL_SOURCE_DIR) + "/data/";
  const auto zc = read_pairs(dir + "zcb.txt"), li = read_pairs(dir + "intensity.txt");
  auto bond = [&](double t) {
    double logP = 0, prev_t = 0, prev_P = 1, f = 0;
    for (const auto &[ti, Pi] : zc) {
      if (ti <= prev_t) continue;
      f = -std::log(Pi / prev_P) / (ti - prev_t);
      if (t <= ti) return std::exp(logP - f * (t - prev_t));
      logP -= f * (ti - prev_t);
      prev_t = ti;
      prev_P = Pi;
    }
    return std::exp(logP - f * (t - prev_t));
  };
  auto lambda = [&](double t) {
    if (t <= li.front().first) return li.front().second;
    for (size_t i = 1; i < li.size(); i++)
      if (t <= li[i].first)
        return li[i - 1].second + (t - li[i - 1].first) / (li[i].first - li[i - 1].first) *
                                      (li[i].second - li[i - 1].second);
    return li.back().second;
  };
  const int per_period = 1000, N = static_cast<int>(std::lround(T * n)) * per_period;
  const double dt = T / N;
  double I = 0, protection = 0, accrual = 0, premium = 0;
  double f_prev = bond(0) * lambda(0);
  for (int k = 1; k <= N; k++) {
    const double t0 = (k - 1) * dt, t1 = k * dt;
    I += 0.5 * dt * (lambda(t0) + lambda(t1));
    const double S = std::exp(-I), f = bond(t1) * S * lambda(t1);
    const double Tj = ((k - 1) / per_period) * per_period * dt;
    protection += 0.5 * dt * (f_prev + f);
    accrual += 0.5 * dt * ((t0 - Tj) * f_prev + (t1 - Tj) * f);
    if (k % per_period == 0) premium += per_period * dt * bond(t1) * S;
    f_prev = f;
  }
  return (1 - R) * protection / (premium + accrual);
}

class CirPP2dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    CirPP2D_model.init = 0;
    ASSERT_EQ(CirPP2D_Init(&CirPP2D_model), 0);
    STDc_CreditDefaultSwap.init = 0;
    STDc_CreditDefaultSwap.Init(&STDc_CreditDefaultSwap, &CirPP2D_model);
    use_data_dir(std::string(QUORVEL_SOURCE_DIR) + "/data");
  }
  void TearDown() override { free_quorvel_model(&CirPP2D_model); }

  static void use_data_dir(const std::string &dir) {
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s", dir.c_str());
  }
  // A data directory holding the named files of the shipped data.
  static std::string data_dir_with(const char *name, std::vector<const char *> files) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char *f : files) fs::copy_file(fs::path(QUORVEL_SOURCE_DIR) / "data" / f, dir / f);
    return dir.string();
  }
  static VAR *params() { return CirPP2D_model.ModelParams; }
  static int run(PricingMethod &met, double *spread, double *stddev = nullptr, int nsim = 0) {
    met.init = 0;
    met.Init(&met, &STDc_CreditDefaultSwap);
    if (nsim > 0) {
      met.Par[CIRPP2D_MC_NSIM].Vvalue.V_INT = nsim;
      // A coarser simulation step keeps the test short.
      met.Par[CIRPP2D_MC_PRECISION].Vvalue.V_DOUBLE = 0.01;
    }
    res_value<double>(met, "CDS Spread") = -777;
    const int status = met.Compute(STDc_CreditDefaultSwap.OptionParams, params(), &met);
    *spread = res_value<double>(met, "CDS Spread");
    if (stddev != nullptr) *stddev = res_value<double>(met, "CDS Spread StdDev");
    return status;
  }
};

TEST_F(CirPP2dTest, ModelRecordAndMethods) {
  EXPECT_STREQ(CirPP2D_model.ID, "CirPP2D");
  EXPECT_STREQ(CirPP2D_model.Name, "CirPlus2d");
  EXPECT_EQ(CirPP2D_model.nvar, 11);
  EXPECT_STREQ(params()[CIRPP2D_RHO].Vname, "Rho");
  EXPECT_EQ(find_method(CirPP2D_STDc_methods, "CF_GaussianMapping_CDS"),
            &CirPP2D_STDc_CF_GAUSSMAPPING_CDS);
  EXPECT_EQ(find_method(CirPP2D_STDc_methods, "MC_CIRPP"), &CirPP2D_STDc_MC_CIRPP);

  EXPECT_EQ(CirPP2D_STDc_CF_GAUSSMAPPING_CDS.ChkOpt(&STDc_CreditDefaultSwap, &CirPP2D_model), 0);
  EXPECT_NE(CirPP2D_STDc_MC_CIRPP.ChkOpt(&STDc_CreditDefaultSwap, &CirPP2D_model), 0);
}

// Each key reads only its own files; a missing file the road needs is
// refused with UNABLE_TO_OPEN_FILE and no result.
TEST_F(CirPP2dTest, FilesOfEachCalibrationKey) {
  double spread = 0.0;
  use_data_dir(data_dir_with("cirpp2d_key0", {"zcb.txt", "intensity.txt"}));
  params()[CIRPP2D_CALIBRATION].Vvalue.V_INT = CIRPP2D_INTENSITY_FILE;
  EXPECT_EQ(run(CirPP2D_STDc_CF_GAUSSMAPPING_CDS, &spread), 0);
  EXPECT_GT(spread, 0.0);
  params()[CIRPP2D_CALIBRATION].Vvalue.V_INT = CIRPP2D_CDS_QUOTES;
  EXPECT_EQ(run(CirPP2D_STDc_CF_GAUSSMAPPING_CDS, &spread), UNABLE_TO_OPEN_FILE);
  EXPECT_EQ(spread, -777);

  use_data_dir(data_dir_with("cirpp2d_key1", {"zcb.txt", "cds.txt"}));
  EXPECT_EQ(run(CirPP2D_STDc_CF_GAUSSMAPPING_CDS, &spread), 0);
  EXPECT_GT(spread, 0.0);
  params()[CIRPP2D_CALIBRATION].Vvalue.V_INT = CIRPP2D_INTENSITY_FILE;
  EXPECT_EQ(run(CirPP2D_STDc_CF_GAUSSMAPPING_CDS, &spread), UNABLE_TO_OPEN_FILE);

  use_data_dir(data_dir_with("cirpp2d_nozcb", {"intensity.txt", "cds.txt"}));
  for (int key : {CIRPP2D_INTENSITY_FILE, CIRPP2D_CDS_QUOTES}) {
    params()[CIRPP2D_CALIBRATION].Vvalue.V_INT = key;
    EXPECT_EQ(run(CirPP2D_STDc_CF_GAUSSMAPPING_CDS, &spread), UNABLE_TO_OPEN_FILE);
    EXPECT_EQ(run(CirPP2D_STDc_MC_CIRPP, &spread), UNABLE_TO_OPEN_FILE);
  }
}

// Pairs until the first read that fails: a lone last number, or text, ends
// the list.
TEST_F(CirPP2dTest, PairReader) {
  struct Case {
    const char *text;
    std::vector<double> first, second;
  } cases[] = {{"0 1\n1 0.96\n2", {0, 1}, {1, 0.96}},
               {"0 1 1 0.96\n2 0.93\n", {0, 1, 2}, {1, 0.96, 0.93}},
               {"0 1\nx 3\n4 5\n", {0}, {1}},
               {"", {}, {}}};
  const std::string path = testing::TempDir() + "cirpp2d_pairs.txt";
  for (const Case &c : cases) {
    write(path, c.text);
    std::vector<double> a, b;
    EXPECT_TRUE(cirpp2d_read_pairs(path.c_str(), a, b));
    EXPECT_EQ(a, c.first) << c.text;
    EXPECT_EQ(b, c.second) << c.text;
  }
  std::vector<double> a, b;
  EXPECT_FALSE(cirpp2d_read_pairs((path + ".missing").c_str(), a, b));
}

TEST_F(CirPP2dTest, CurrentDateAtMaturityIsRefused) {
  params()[CIRPP2D_CURRENT_DATE].Vvalue.V_DOUBLE = 5.0;
  STDc_CreditDefaultSwap.OptionParams[STDC_MATURITY].Vvalue.V_DOUBLE = 5.0;
  EXPECT_EQ(CirPP2D_STDc_ChkMix(&STDc_CreditDefaultSwap, &CirPP2D_model), 1);
  params()[CIRPP2D_CURRENT_DATE].Vvalue.V_DOUBLE = 1.0;
  EXPECT_EQ(CirPP2D_STDc_ChkMix(&STDc_CreditDefaultSwap, &CirPP2D_model), 0);
}

// The CIR bond of a factor with a tiny volatility tends to the deterministic
// factor's: the closed form raised a bracket that cancels to order sigma^2
// to the power 2 k theta / sigma^2 (the intensity's bond off by a factor
// e at sigma 1e-9, the spread -0.044 against 0.0135 at 0 and at 1e-5).
TEST_F(CirPP2dTest, TinyVolatilityTendsToTheDeterministicFactor) {
  const double k = 0.15, theta = 0.05, x0 = 0.05;
  for (double t : {0.25, 1.0, 5.0}) {
    double d0 = 0.0;
    const double P0 = cirpp_zero_coupon(k, theta, 0.0, x0, t, &d0);
    for (double sigma : {1e-9, 1e-7, 1e-5}) {
      double d = 0.0;
      EXPECT_NEAR(cirpp_zero_coupon(k, theta, sigma, x0, t, &d) / P0, 1.0, 1e-8)
          << sigma << " " << t;
      EXPECT_NEAR(d / d0, 1.0, 1e-6) << sigma << " " << t;
    }
  }
  // Against the bond of an ordinary volatility written the direct way.
  const double sigma = 0.1, t = 3.0, h = std::sqrt(k * k + 2 * sigma * sigma);
  const double D = 0.5 * (k + h) * std::expm1(h * t) + h;
  const double direct =
      std::pow(h * std::exp(0.5 * (k + h) * t) / D, 2 * k * theta / (sigma * sigma)) *
      std::exp(-x0 * std::expm1(h * t) / D);
  EXPECT_NEAR(cirpp_zero_coupon(k, theta, sigma, x0, t), direct, 1e-14);
  double spread0 = 0.0;
  params()[CIRPP2D_VOLATILITY_I].Vvalue.V_DOUBLE = 0.0;
  ASSERT_EQ(run(CirPP2D_STDc_CF_GAUSSMAPPING_CDS, &spread0), 0);
  // A deterministic intensity prices the swap on the market curves alone
  // (0.0134869 at the defaults).
  EXPECT_NEAR(spread0, market_spread(5.0, 4, 0.4), 2e-4 * spread0);
  for (double sigma_i : {1e-9, 1e-5}) {
    double spread = 0.0;
    params()[CIRPP2D_VOLATILITY_I].Vvalue.V_DOUBLE = sigma_i;
    ASSERT_EQ(run(CirPP2D_STDc_CF_GAUSSMAPPING_CDS, &spread), 0);
    EXPECT_NEAR(spread, spread0, 1e-4 * spread0) << sigma_i;
  }
}

// A maturity holding no premium period, and more premium dates than the
// method prices (100000 payments a year ran past a minute; a million
// premium dates are the most),
// are refused at once with what to change.
TEST_F(CirPP2dTest, ScheduleOutsideTheMethodIsRefused) {
  VAR *o = STDc_CreditDefaultSwap.OptionParams;
  struct Case {
    double maturity;
    int payments;
    const char *says;
  } cases[] = {{0.01, 4, "at least 0.25 years"}, {5.0, 1000000, "at most 199999"}};
  for (const Case &c : cases) {
    o[STDC_MATURITY].Vvalue.V_DOUBLE = c.maturity;
    o[STDC_NB_OF_PAYMENTS].Vvalue.V_INT = c.payments;
    double spread = 0.0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(CirPP2D_STDc_CF_GAUSSMAPPING_CDS, &spread), COMPUTATION_FAILED) << c.maturity;
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(said.find("Bad input"), std::string::npos) << said;
  }
}

// The Gaussian-mapping spread lies within three of the Monte Carlo's
// reported standard deviations of its spread, for each calibration key.
TEST_F(CirPP2dTest, GaussianMappingAgainstMonteCarlo) {
  for (int key : {CIRPP2D_INTENSITY_FILE, CIRPP2D_CDS_QUOTES}) {
    params()[CIRPP2D_CALIBRATION].Vvalue.V_INT = key;
    double gm = 0.0, mc = 0.0, sd = 0.0;
    ASSERT_EQ(run(CirPP2D_STDc_CF_GAUSSMAPPING_CDS, &gm), 0);
    ASSERT_EQ(run(CirPP2D_STDc_MC_CIRPP, &mc, &sd, 4000), 0);
    EXPECT_GT(sd, 0.0);
    EXPECT_NEAR(mc, gm, 3 * sd + 0.005 * gm) << key << " mc " << mc << " sd " << sd;
  }
}

}  // namespace
