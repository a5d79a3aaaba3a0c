// The inflation market curves and the two inflation models on them: the
// reader's interpolation rules and refusals; the Jarrow-Yildirim swap
// against its deterministic value and the caplet against a Black formula
// whose variance is integrated numerically from the Gaussian factors; the
// inflation LIBOR market model's Fourier caplet against a Black formula
// with a nearly frozen variance, against the Jarrow-Yildirim caplet of the
// same index variance, and against a simulation of its variance and index
// forwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/inflation_market_curves.h"
#include "common/paths.h"
#include "mod/INFLATION_LMM_HESTON1D/INFLATION_LMM_HESTON1D_STDf/inflation_lmm_heston1d_stdf.h"
#include "mod/JARROWYILDIRIM1D/JARROWYILDIRIM1D_STDf/jarrowyildirim1d_stdf.h"
#include "tests/catalogue_lookup.h"

namespace {

namespace fs = std::filesystem;

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Black price of (X - strike)^+ for a lognormal X of mean F and log-variance s2.
double black(double F, double strike, double s2) {
  const double s = std::sqrt(s2), h = std::log(F / strike);
  return F * ncdf((h + 0.5 * s2) / s) - strike * ncdf((h - 0.5 * s2) / s);
}

// A data directory of its own holding the two market files; the previous
// data directory comes back at the end of the test.
class InflationData : public ::testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    std::memcpy(saved_, quorvel_data_dir, sizeof saved_);
    dir_ = fs::temp_directory_path() /
           ("quorvel_inflation_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    std::snprintf(quorvel_data_dir, sizeof quorvel_data_dir, "%s", dir_.c_str());
    // Half-year grid from 0 to 10 years.
    std::vector<double> t, P, Z;
    for (int i = 0; i <= 20; i++) {
      t.push_back(0.5 * i);
      P.push_back(std::exp(-(0.03 + 0.002 * t.back()) * t.back()));
      Z.push_back(0.02 + 0.001 * t.back());
    }
    write_curves(t, P, t, Z);
  }
  void TearDown() override {
    std::memcpy(quorvel_data_dir, saved_, sizeof saved_);
    fs::remove_all(dir_);
  }
  void write(const char *name, const std::string &text) {
    std::FILE *f = std::fopen((dir_ / name).c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  void write_curves(const std::vector<double> &tn, const std::vector<double> &P,
                    const std::vector<double> &tz, const std::vector<double> &Z) {
    std::string a, b;
    char line[64];
    for (std::size_t i = 0; i < tn.size(); i++) {
      std::snprintf(line, sizeof line, "%.12g t=%.12g\n", P[i], tn[i]);
      a += line;
    }
    for (std::size_t i = 0; i < tz.size(); i++) {
      std::snprintf(line, sizeof line, "%.12g t=%.12g\n", Z[i], tz[i]);
      b += line;
    }
    write("nominal_zcb_prices.dat", a);
    write("zcii_swap_rates.dat", b);
  }
  char saved_[QUORVEL_MAX_PATH];
  fs::path dir_;
};

// ---- The market curves.

TEST_F(InflationData, CurvesInterpolateAndExtrapolateAsDocumented) {
  write_curves({1, 2, 4}, {0.97, 0.94, 0.88}, {1, 3}, {0.02, 0.03});
  InflationMarketCurves c;
  ASSERT_EQ(inflation_market_read(&c, 2.0), 0);
  EXPECT_EQ(c.Nvalue, 3);
  EXPECT_EQ(c.Nvalue1, 2);
  // Nominal: from price 1 at time 0 to the first point, linear inside,
  // straight through the last two points beyond.
  EXPECT_NEAR(inflation_nominal_price(&c, 0.5), 0.985, 1e-15);
  EXPECT_NEAR(inflation_nominal_price(&c, 3.0), 0.91, 1e-15);
  EXPECT_NEAR(inflation_nominal_price(&c, 5.0), 0.85, 1e-15);
  // Swap rates: the first rate below the first maturity, linear inside,
  // straight beyond the last.
  EXPECT_DOUBLE_EQ(inflation_swap_rate(&c, 0.5), 0.02);
  EXPECT_NEAR(inflation_swap_rate(&c, 2.0), 0.025, 1e-15);
  EXPECT_NEAR(inflation_swap_rate(&c, 4.0), 0.035, 1e-15);
  // The grid: PR[l] = (1 + ZCSRT[l])^(l delta) PNT[l].
  inflation_market_grid(&c, 3, 1.0);
  EXPECT_EQ(c.PNT[0], 1.0);
  EXPECT_EQ(c.PR[0], 1.0);
  EXPECT_NEAR(c.PR[2], std::pow(1.025, 2.0) * 0.94, 1e-15);
  EXPECT_NEAR(c.PR[3], std::pow(1.03, 3.0) * 0.91, 1e-15);
}

TEST_F(InflationData, MaturityCheckUsesTheShorterFile) {
  // The swap file is the shorter one: its count (2) picks tm[1] = 2 of the
  // nominal file as the last maturity.
  write_curves({1, 2, 4}, {0.97, 0.94, 0.88}, {1, 5}, {0.02, 0.03});
  InflationMarketCurves c;
  EXPECT_EQ(inflation_market_read(&c, 2.0), 0);
  EXPECT_EQ(inflation_market_read(&c, 2.0 + 1e-9), TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
  EXPECT_EQ(inflation_market_read(&c, NAN), TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
}

TEST_F(InflationData, UnusableFilesAreRefused) {
  InflationMarketCurves c;
  const std::string good = "0.98 t=1\n0.96 t=2\n";
  struct Case {
    const char *what, *text;
    int status;
  } cases[] = {
      {"no maturity", "0.98\n0.96 t=2\n", COMPUTATION_FAILED},
      {"trailing text", "0.98 t=1 x\n0.96 t=2\n", COMPUTATION_FAILED},
      {"decreasing maturities", "0.98 t=2\n0.96 t=1\n", COMPUTATION_FAILED},
      {"repeated maturity", "0.98 t=1\n0.96 t=1\n", COMPUTATION_FAILED},
      {"non-positive price", "0 t=1\n0.96 t=2\n", COMPUTATION_FAILED},
      {"one entry", "0.98 t=1\n", COMPUTATION_FAILED},
      {"empty", "", COMPUTATION_FAILED},
  };
  for (const Case &k : cases) {
    write("nominal_zcb_prices.dat", k.text);
    write("zcii_swap_rates.dat", "0.02 t=1\n0.02 t=2\n");
    EXPECT_EQ(inflation_market_read(&c, 1.0), k.status) << k.what;
  }
  // A swap rate at or below -1 would make (1 + rate)^t meaningless.
  write("nominal_zcb_prices.dat", good);
  write("zcii_swap_rates.dat", "-1 t=1\n0.02 t=2\n");
  EXPECT_EQ(inflation_market_read(&c, 1.0), COMPUTATION_FAILED);
  // More than 100 entries, and a long line that is one entry, not two.
  std::string many;
  for (int i = 1; i <= 101; i++) many += "0.99 t=" + std::to_string(i) + "\n";
  write("zcii_swap_rates.dat", many);
  EXPECT_EQ(inflation_market_read(&c, 1.0), COMPUTATION_FAILED);
  write("zcii_swap_rates.dat", "0.0200000000000000000000 t=1.000000000000\n0.02 t=2\n");
  ASSERT_EQ(inflation_market_read(&c, 1.0), 0);
  EXPECT_EQ(c.Nvalue1, 2);
  fs::remove(dir_ / "zcii_swap_rates.dat");
  EXPECT_EQ(inflation_market_read(&c, 1.0), UNABLE_TO_OPEN_FILE);
}

TEST_F(InflationData, ResetCountIsBounded) {
  int n = -1;
  EXPECT_EQ(inflation_reset_count(2.9, 0.5, &n), 0);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(inflation_reset_count(-1.0, 0.5, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(inflation_reset_count(1.0, 0.0, &n), UNTREATED_CASE);
  EXPECT_EQ(inflation_reset_count(100.0, 1.0, &n), UNTREATED_CASE);
  EXPECT_EQ(inflation_reset_count(99.5, 1.0, &n), 0);
  EXPECT_EQ(n, 99);
}

// ---- Jarrow-Yildirim.

// A model's parameter list for its kit: the record's entries (their labels
// and storage) copied, each set by its label to the value given;
// m["Current Date"] = 1.0 sets one afterwards.
template <int N>
struct KitModel {
  VAR v[N + 1] = {};
  KitModel(Model &record, std::initializer_list<NamedValue> values) {
    record.Init(&record);
    const std::span<VAR> from = par_entries(record);
    EXPECT_EQ(from.size(), static_cast<std::size_t>(N)) << record.ID;
    std::copy_n(from.begin(), std::min(from.size(), static_cast<std::size_t>(N)), v);
    for (const NamedValue &value : values) (*this)[value.name] = value.value;
  }
  double &operator[](const char *label) { return list_value<double>(v, N, label); }
};

struct JyModel : KitModel<JY1D_NVAR> {
  JyModel(double sn = 0.007, double sr = 0.0111, double sI = 0.038)
      : KitModel(JarrowYildirim1D_model, {{"Current Date", 0.0},
                                          {"Current CPI", 0.04},
                                          {"Volatility Parameter a Nominal", 0.07676},
                                          {"Volatility Parameter a Creal", 1.057},
                                          {"Volatility Parameter sigma Nominal", sn},
                                          {"Volatility Parameter sigma Creal", sr},
                                          {"Volatility of CPI", sI},
                                          {"Rho Nominal Creal", -0.11},
                                          {"Rho Nominal CPI", 0.0},
                                          {"Rho Creal CPI", 0.0932}}) {}
};

TEST_F(InflationData, SwapShorterThanOnePeriodIsZeroAndDeterministicSwapIsTheCurves) {
  JyModel m;
  double price = NAN;
  m["Current Date"] = 1.0;
  ASSERT_EQ(jy_yyiis_price(m.v, 0.008, 1.4, 1.0, 1.0, 0.5, 1.0, &price), 0);
  EXPECT_EQ(price, 0.0);
  // Without rate and index volatility every convexity exponent is 0: the
  // swap is the curves' value, with fixed side (phi_L K + phi_F) PNT[i] =
  // 1.016 PNT[i] for K = 0.008, phi_F = 1, phi_L = 2.
  JyModel flat(0.0, 0.0, 0.0);
  ASSERT_EQ(jy_yyiis_price(flat.v, 0.008, 3.0, 2.0, 1.0, 0.5, 2.0, &price), 0);
  InflationMarketCurves c;
  ASSERT_EQ(inflation_market_read(&c, 3.0), 0);
  double expected = 0.0;
  for (int i = 1; i <= 6; i++) {
    const double Pa = i == 1 ? 1.0 : inflation_nominal_price(&c, 0.5 * (i - 1));
    const double Pb = inflation_nominal_price(&c, 0.5 * i);
    const double Ra =
        (i == 1 ? 1.0 : std::pow(1.0 + inflation_swap_rate(&c, 0.5 * (i - 1)), 0.5 * (i - 1)) * Pa);
    const double Rb = std::pow(1.0 + inflation_swap_rate(&c, 0.5 * i), 0.5 * i) * Pb;
    expected += Pa * Rb / Ra - 1.016 * Pb;
  }
  EXPECT_NEAR(price, 2.0 * expected, 1e-13);
}

TEST(JarrowYildirim, ConvexityExponent) {
  JyModel m;
  const double an = 0.07676, ar = 1.057, delta = 0.5;
  const double c1 = 0.007 * -0.11 / (an + ar);
  auto B = [](double a, double x) { return (1.0 - std::exp(-a * x)) / a; };
  for (double x : {0.5, 2.0, 7.5}) {
    const double expected =
        0.0111 * B(ar, delta) *
        (B(ar, x) * (0.038 * 0.0932 - 0.5 * 0.0111 * B(ar, x) + c1 * (1.0 + ar * B(an, x))) -
         c1 * B(an, x));
    EXPECT_NEAR(jy_convexity(m.v, x, delta), expected, 1e-18) << x;
  }
  // A period that starts at the current date has its index ratio's
  // convexity 0: its payoff I(T_1)/I(t0) - 1 is worth PR[1] - PNT[1] in any
  // model.
  EXPECT_EQ(jy_convexity(m.v, 0.0, delta), 0.0);
  m["Current Date"] = 1.5;
  EXPECT_EQ(jy_convexity(m.v, 1.5, delta), 0.0);
}

TEST_F(InflationData, FirstPeriodSwapIsReplicatedByTheCurves) {
  JyModel m;
  double price = NAN;
  ASSERT_EQ(jy_yyiis_price(m.v, 0.008, 0.7, 3.0, 1.0, 0.5, 2.0, &price), 0);
  InflationMarketCurves c;
  ASSERT_EQ(inflation_market_read(&c, 0.5), 0);
  inflation_market_grid(&c, 1, 0.5);
  EXPECT_NEAR(price, 3.0 * (c.PR[1] - 1.016 * c.PNT[1]), 1e-15);
}

TEST_F(InflationData, SwapAtTheLastMaturityIsPricedAndBeyondIsRefused) {
  JyModel m;
  double price = NAN;
  EXPECT_EQ(jy_yyiis_price(m.v, 0.008, 10.0, 1.0, 1.0, 0.5, 1.0, &price), 0);
  EXPECT_TRUE(std::isfinite(price));
  EXPECT_EQ(jy_yyiis_price(m.v, 0.008, 10.01, 1.0, 1.0, 0.5, 1.0, &price),
            TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
  EXPECT_EQ(jy_caplet_price(m.v, 10.01, 0.02, 0.5, &price),
            TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
  EXPECT_EQ(jy_caplet_price(m.v, 0.4, 0.02, 0.5, &price), UNTREATED_CASE);
}

// Forward ratio D and nominal price at the end of the caplet's period.
struct Forward {
  double D, Pb;
};
Forward caplet_forward(int n, double delta) {
  InflationMarketCurves c;
  inflation_market_read(&c, n * delta);
  const double Ta = (n - 1) * delta, Tb = n * delta;
  const double Pa = inflation_nominal_price(&c, Ta), Pb = inflation_nominal_price(&c, Tb);
  const double Ra = std::pow(1.0 + inflation_swap_rate(&c, Ta), Ta) * Pa;
  const double Rb = std::pow(1.0 + inflation_swap_rate(&c, Tb), Tb) * Pb;
  return {(Pa / Pb) * (Rb / Ra), Pb};
}

TEST_F(InflationData, CapletWithOnlyIndexVolatilityIsBlack) {
  JyModel m(0.0, 0.0, 0.05);
  for (double K : {0.0, 0.01, 0.03}) {
    double price = NAN;
    ASSERT_EQ(jy_caplet_price(m.v, 3.0, K, 0.5, &price), 0);
    const Forward f = caplet_forward(6, 0.5);
    EXPECT_NEAR(price, f.Pb * black(f.D, 1.0 + K, 0.05 * 0.05 * 0.5), 1e-14) << K;
  }
}

// Variance of ln(I(T_b)/I(T_a)) from time 0: the log-growth is the integral
// over the period of x_n - x_r plus sigma_I times the index's Brownian
// increment, x_n and x_r the two rates' Ornstein-Uhlenbeck parts started
// at 0; its covariances integrated by Gauss-Legendre on the period.
double numeric_variance(const double a[2], const double s[2], double rho_nr, double rho_nI,
                        double rho_rI, double sI, double Ta, double Tb) {
  const double x[] = {-0.9739065285171717, -0.8650633666889845, -0.6794095682990244,
                      -0.4333953941292472, -0.1488743389816312, 0.1488743389816312,
                      0.4333953941292472,  0.6794095682990244,  0.8650633666889845,
                      0.9739065285171717};
  const double w[] = {0.0666713443086881, 0.1494513491505806, 0.2190863625159820,
                      0.2692667193099963, 0.2955242247147529, 0.2955242247147529,
                      0.2692667193099963, 0.2190863625159820, 0.1494513491505806,
                      0.0666713443086881};
  const double sign[2] = {1.0, -1.0}, rho[2][2] = {{1.0, rho_nr}, {rho_nr, 1.0}},
               rhoI[2] = {rho_nI, rho_rI};
  // Cov(x_i(p), x_j(q)).
  std::function<double(int, int, double, double)> C = [&](int i, int j, double p, double q) {
    const double lo = std::min(p, q);
    return rho[i][j] * s[i] * s[j] * std::exp(-a[i] * p - a[j] * q) *
           std::expm1((a[i] + a[j]) * lo) / (a[i] + a[j]);
  };
  const double h = 0.5 * (Tb - Ta), mid = 0.5 * (Ta + Tb);
  double V = sI * sI * (Tb - Ta);
  // Split the period in 8 pieces so the kink of min(p, q) costs nothing.
  const int P = 40;
  const double hp = (Tb - Ta) / P;
  double dbl = 0.0;
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++)
      for (int A = 0; A < P; A++)
        for (int B = 0; B < P; B++)
          for (int k = 0; k < 10; k++)
            for (int l = 0; l < 10; l++) {
              const double p = Ta + hp * (A + 0.5 + 0.5 * x[k]);
              const double q = Ta + hp * (B + 0.5 + 0.5 * x[l]);
              dbl += sign[i] * sign[j] * 0.25 * hp * hp * w[k] * w[l] * C(i, j, p, q);
            }
  V += dbl;
  // 2 Cov(integral of x_i, sigma_I (W_I(Tb) - W_I(Ta))).
  for (int i = 0; i < 2; i++)
    for (int k = 0; k < 10; k++) {
      const double p = mid + h * x[k];
      V += 2.0 * sign[i] * h * w[k] * rhoI[i] * s[i] * sI * -std::expm1(-a[i] * (p - Ta)) / a[i];
    }
  return V;
}

TEST_F(InflationData, CapletVarianceMatchesTheGaussianFactors) {
  JyModel m;
  m["Rho Nominal CPI"] = 0.3;  // every correlation term at work
  const double a[2] = {0.07676, 1.057}, s[2] = {0.007, 0.0111};
  const double V2 = numeric_variance(a, s, -0.11, 0.3, 0.0932, 0.038, 2.5, 3.0);
  const Forward f = caplet_forward(6, 0.5);
  const double F = f.D * std::exp(jy_convexity(m.v, 2.5, 0.5));
  for (double K : {0.0, 0.02, 0.05}) {
    double price = NAN;
    ASSERT_EQ(jy_caplet_price(m.v, 3.2, K, 0.5, &price), 0);
    EXPECT_NEAR(price, f.Pb * black(F, 1.0 + K, V2), 1e-6 * price) << K;
  }
  // Seen from a later date the rates' contributions before the period shrink.
  m["Current Date"] = 0.7;
  double later = NAN, now = NAN;
  ASSERT_EQ(jy_caplet_price(m.v, 3.2, 0.02, 0.5, &later), 0);
  ASSERT_EQ(jy_caplet_price(m.v, 3.7, 0.02, 0.5, &now), 0);
  EXPECT_TRUE(std::isfinite(later));
  EXPECT_TRUE(std::isfinite(now));
}

// ---- The inflation LIBOR market model with Heston volatility.

struct LmmModel : KitModel<ILMMH_NVAR> {
  LmmModel()
      : KitModel(INFLATION_LMM_HESTON1D_model, {{"Current Date", 0.0},
                                                {"Flat Initial Libor Forward CPI", 0.08},
                                                {"Volatility Libor Forward CPI", 0.01},
                                                {"Flat Initial Libor Nominal Rates", 0.04},
                                                {"Volatility Libor Nominal Rates", 0.75},
                                                {"Current Variance", 0.7},
                                                {"Speed of Mean Reversion", 0.2},
                                                {"Long-Run Variance", 1.4},
                                                {"Volatility of Volatility", 0.001},
                                                {"RhoFI", 0.0},
                                                {"RhoFV", 0.0},
                                                {"RhoIV", 0.4},
                                                {"RhoI", 0.8}}) {}
};

double lmm_caplet(LmmModel &m, double T, double K, double delta, int technique,
                  int *status = nullptr) {
  double price = NAN;
  const int st = inflation_lmm_heston_caplet_price(m.v, T, K, delta, 0.0, technique, &price);
  if (status != nullptr)
    *status = st;
  else
    EXPECT_EQ(st, 0);
  return price;
}

// ln of the forward index ratio of period n: from the swap rates, in years.
double forward_log_ratio(int n, double delta) {
  InflationMarketCurves c;
  inflation_market_read(&c, n * delta);
  const double Ta = (n - 1) * delta, Tb = n * delta;
  return Tb * std::log1p(inflation_swap_rate(&c, Tb)) -
         Ta * std::log1p(inflation_swap_rate(&c, Ta));
}

TEST_F(InflationData, FourierCapletWithNearlyFrozenVarianceIsBlack) {
  // The variance follows v(t) = theta + (v0 - theta) e^(-kappa t); the log
  // ratio is Gaussian: over the period sigma_I^2 int v (a martingale), before
  // it 2 sigma_I^2 (1 - rho_I) int v (centred).
  LmmModel m;
  m["Volatility of Volatility"] = 1e-6;
  for (double delta : {0.5, 1.0})
    for (double K : {0.0, 0.01, 0.02, 0.04}) {
      const int n = static_cast<int>(3.0 / delta);
      const double Ta = (n - 1) * delta, Tb = n * delta, kap = 0.2, th = 1.4, v0 = 0.7;
      auto intv = [&](double t1, double t2) {
        return th * (t2 - t1) + (v0 - th) * (std::exp(-kap * t1) - std::exp(-kap * t2)) / kap;
      };
      const double s1 = 1e-4 * intv(Ta, Tb), s2 = 2e-4 * (1.0 - 0.8) * intv(0.0, Ta);
      const Forward f = caplet_forward(n, delta);
      const double F = std::exp(forward_log_ratio(n, delta) + 0.5 * s2);
      const double expected = f.Pb * black(F, 1.0 + K, s1 + s2);
      for (int tech : {FREEZING_TECHNIQUE_1, FREEZING_TECHNIQUE_2})
        EXPECT_NEAR(lmm_caplet(m, 3.0, K, delta, tech), expected, 2e-7 + 1e-5 * expected)
            << delta << " " << K << " " << tech;
    }
}

TEST_F(InflationData, FourierCapletAgreesWithJarrowYildirimOfTheSameIndexVariance) {
  // Index variance sigma_I^2 over the period only (rho_I = 1, variance 1):
  // the Jarrow-Yildirim caplet without rate volatility prices the same.
  LmmModel m;
  m["Volatility of Volatility"] = 1e-6;
  m["Current Variance"] = m["Long-Run Variance"] = 1.0;
  m["RhoI"] = 1.0;
  m["Volatility Libor Forward CPI"] = 0.03;
  JyModel jy(0.0, 0.0, 0.03);
  for (double delta : {0.5, 1.0})
    for (double K : {0.0, 0.02}) {
      double ref = NAN;
      ASSERT_EQ(jy_caplet_price(jy.v, 4.0, K, delta, &ref), 0);
      EXPECT_NEAR(lmm_caplet(m, 4.0, K, delta, FREEZING_TECHNIQUE_1), ref, 1e-6 * ref + 1e-9)
          << delta << " " << K;
    }
}

// Euler simulation (full truncation) of the frozen-drift model: the variance
// dV = (m* - kappa* V) dt + sigma sqrt(V) dW; before the period the log
// ratio moves by sigma_I sqrt(2 (1 - rho_I) V) dZ', Z' independent of W;
// over the period by -sigma_I^2 V/2 dt + sigma_I sqrt(V) dZ, corr(Z, W) =
// rho_IV. Returns the mean payoff and its standard error.
struct Mc {
  double mean, se;
};
Mc simulate(double L, double Ta, double tau, double K, double v0, double kappa, double theta,
            double sigma, double sI, double rhoIV, double rhoI, int paths, int steps_per_year) {
  std::mt19937_64 gen(20261217);
  std::normal_distribution<double> N;
  const int na = static_cast<int>(std::ceil(Ta * steps_per_year));
  const int nb = static_cast<int>(std::ceil(tau * steps_per_year));
  double sum = 0.0, sum2 = 0.0;
  for (int p = 0; p < paths; p++) {
    double V = v0, X = L;
    auto step = [&](double dt, bool in_period) {
      const double Vp = std::fmax(V, 0.0), sq = std::sqrt(Vp * dt);
      const double z1 = N(gen), z2 = N(gen);
      const double dW = sq * z1;
      if (in_period)
        X +=
            -0.5 * sI * sI * Vp * dt + sI * (rhoIV * dW + std::sqrt(1.0 - rhoIV * rhoIV) * sq * z2);
      else
        X += sI * std::sqrt(2.0 * (1.0 - rhoI)) * sq * z2;
      V += kappa * (theta - Vp) * dt + sigma * dW;
    };
    for (int i = 0; i < na; i++) step(Ta / na, false);
    for (int i = 0; i < nb; i++) step(tau / nb, true);
    const double pay = std::fmax(std::exp(X) - (1.0 + K), 0.0);
    sum += pay;
    sum2 += pay * pay;
  }
  const double mean = sum / paths;
  return {mean, std::sqrt((sum2 / paths - mean * mean) / paths)};
}

TEST_F(InflationData, FourierCapletMatchesASimulationOfTheModel) {
  LmmModel m;
  m["Volatility Libor Forward CPI"] = 0.15;
  m["Current Variance"] = 0.8;
  m["Long-Run Variance"] = 1.2;
  m["Speed of Mean Reversion"] = 1.5;
  m["Volatility of Volatility"] = 1.0;
  m["RhoIV"] = -0.6;
  m["RhoI"] = 0.5;
  const int n = 4;
  const double delta = 0.5, Ta = 1.5, K = 0.02;
  const Forward f = caplet_forward(n, delta);
  const Mc mc = simulate(forward_log_ratio(n, delta), Ta, delta, K, 0.8, 1.5, 1.2, 1.0, 0.15, -0.6,
                         0.5, 40000, 100);
  const double price = lmm_caplet(m, 2.0, K, delta, FREEZING_TECHNIQUE_1);
  EXPECT_NEAR(price, f.Pb * mc.mean, 3.0 * f.Pb * mc.se + 0.005 * price)
      << price << " vs " << f.Pb * mc.mean << " +- " << f.Pb * mc.se;
}

TEST_F(InflationData, FreezingTechniquesAgreeWithoutNominalRateVolatility) {
  LmmModel m;
  m["Volatility of Volatility"] = 0.5;
  m["RhoFV"] = 0.5;
  const double a = lmm_caplet(m, 3.0, 0.01, 0.5, FREEZING_TECHNIQUE_1);
  const double b = lmm_caplet(m, 3.0, 0.01, 0.5, FREEZING_TECHNIQUE_2);
  EXPECT_GT(std::fabs(a - b), 1e-7);  // the frozen drift matters
  m["Volatility Libor Nominal Rates"] = 0.0;
  EXPECT_DOUBLE_EQ(lmm_caplet(m, 3.0, 0.01, 0.5, FREEZING_TECHNIQUE_1),
                   lmm_caplet(m, 3.0, 0.01, 0.5, FREEZING_TECHNIQUE_2));
}

TEST_F(InflationData, FourierCapletScalesWithTheNominalDiscount) {
  LmmModel m;
  const double base = lmm_caplet(m, 3.0, 0.01, 0.5, FREEZING_TECHNIQUE_1);
  // Every nominal price but that of time 0 times 0.9: with RhoFV = 0 only
  // PNT[n] enters.
  std::vector<double> t, P, Z;
  for (int i = 0; i <= 20; i++) {
    t.push_back(0.5 * i);
    P.push_back((i == 0 ? 1.0 : 0.9) * std::exp(-(0.03 + 0.002 * t.back()) * t.back()));
    Z.push_back(0.02 + 0.001 * t.back());
  }
  write_curves(t, P, t, Z);
  EXPECT_NEAR(lmm_caplet(m, 3.0, 0.01, 0.5, FREEZING_TECHNIQUE_1), 0.9 * base, 1e-12);
}

TEST_F(InflationData, OnePeriodCapletUsesTheFirstSwapRate) {
  LmmModel m;
  InflationMarketCurves c;
  ASSERT_EQ(inflation_market_read(&c, 1.0), 0);
  inflation_market_grid(&c, 1, 1.0);
  InflationLmmHestonCaplet cap;
  ASSERT_EQ(inflation_lmm_heston_caplet(m.v, &c, 1, 1.0, FREEZING_TECHNIQUE_1, &cap), 0);
  EXPECT_NEAR(cap.L, std::log(1.0 + c.ZCSRT[1]), 1e-16);
  // The second stage is empty: the characteristic function is the first
  // stage's alone.
  const InflationLmmHestonStages st = CalculateParameters(cap, {0.7, -0.3});
  EXPECT_EQ(st.AX, std::complex<double>(0.0, 0.0));
  EXPECT_EQ(st.BX, st.BY);
  EXPECT_TRUE(std::isfinite(lmm_caplet(m, 1.0, 0.01, 1.0, FREEZING_TECHNIQUE_1)));
}

TEST_F(InflationData, FourierCapletRefusals) {
  LmmModel m;
  int status = 0;
  // A zero variance makes "Technique 2" divide 0 by 0; "Technique 1" prices.
  m["Current Variance"] = 0.0;
  EXPECT_TRUE(std::isfinite(lmm_caplet(m, 3.0, 0.01, 0.5, FREEZING_TECHNIQUE_1)));
  lmm_caplet(m, 3.0, 0.01, 0.5, FREEZING_TECHNIQUE_2, &status);
  EXPECT_EQ(status, UNTREATED_CASE);
  m["Current Variance"] = 0.7;
  lmm_caplet(m, 3.0, 0.01, 0.5, 2, &status);
  EXPECT_EQ(status, UNTREATED_CASE);
  lmm_caplet(m, 0.3, 0.01, 0.5, FREEZING_TECHNIQUE_1, &status);
  EXPECT_EQ(status, UNTREATED_CASE);
  lmm_caplet(m, 10.5, 0.01, 0.5, FREEZING_TECHNIQUE_1, &status);
  EXPECT_EQ(status, TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
  EXPECT_TRUE(std::isfinite(lmm_caplet(m, 10.0, 0.01, 0.5, FREEZING_TECHNIQUE_1)));
  m["Volatility of Volatility"] = 0.0;
  lmm_caplet(m, 3.0, 0.01, 0.5, FREEZING_TECHNIQUE_1, &status);
  EXPECT_EQ(status, UNTREATED_CASE);
  // No index volatility: the characteristic function never decays.
  m["Volatility of Volatility"] = 0.001;
  m["Volatility Libor Forward CPI"] = 0.0;
  lmm_caplet(m, 3.0, 0.01, 0.5, FREEZING_TECHNIQUE_1, &status);
  EXPECT_EQ(status, UNTREATED_CASE);
}

}  // namespace

namespace {

// The records as the catalogue offers them: method names and their options,
// the freezing enumeration, and the date check of both pricings.
TEST(InflationRecords, MethodsOptionsAndDateCheck) {
  struct Case {
    PricingMethod *met;
    const char *name, *accepts;
  } cases[] = {
      {&JarrowYildirim1D_STDf_CF_YI_YYIIS, "CF_JarrowYildirim1d_YYIIS",
       "YearOnYearInflationIndexedSwap"},
      {&JarrowYildirim1D_STDf_CF_YI_IICAPLET, "CF_JarrowYildirim1d_iiCap",
       "InflationIndexedCaplet"},
      {&INFLATION_LMM_HESTON1D_STDf_AP_MM, "AP_MercurioMoreni_InflationLMMHeston",
       "InflationIndexedCap"},
  };
  Option *options[] = {&STDf_YearOnYearInflationIndexedSwap, &STDf_InflationIndexedCaplet,
                       &STDf_InflationIndexedCap};
  for (const Case &c : cases) {
    EXPECT_STREQ(c.met->Name, c.name);
    EXPECT_TRUE(has_res(*c.met, "Price")) << c.name;
    for (Option *o : options)
      EXPECT_EQ(c.met->ChkOpt(o, nullptr), std::strcmp(o->Name, c.accepts) == 0 ? 0 : 1)
          << c.name << " " << o->Name;
  }
  const VAR &tech = par_of(INFLATION_LMM_HESTON1D_STDf_AP_MM, "Freezing Technique");
  EXPECT_EQ(tech.Vtype, QUORVEL_ENUMTYPE);
  ASSERT_EQ(tech.Venum, &freezing_tec);
  EXPECT_STREQ(freezing_tec.label, "freezing_tec");
  EXPECT_STREQ(freezing_tec.members[0].label, "Technique 1");
  EXPECT_EQ(freezing_tec.members[0].key, 0);
  EXPECT_STREQ(freezing_tec.members[1].label, "Technique 2");
  EXPECT_EQ(freezing_tec.members[1].key, 1);
  EXPECT_EQ(freezing_tec.members[2].label, nullptr);

  Option &cap = STDf_InflationIndexedCap;
  cap.Init(&cap, nullptr);
  for (Model *m : {&JarrowYildirim1D_model, &INFLATION_LMM_HESTON1D_model}) {
    m->Init(m);
    double &now = par_value<double>(*m, "Current Date");
    const double T = cap.OptionParams[STDF_CONTRACT_MATURITY].Vvalue.V_DOUBLE;
    Pricing *p = m == &JarrowYildirim1D_model ? &JarrowYildirim1D_STDf_pricing
                                              : &INFLATION_LMM_HESTON1D_STDf_pricing;
    now = T - 0.1;
    EXPECT_EQ(p->ChkMix(&cap, m), 0);
    now = T;
    EXPECT_EQ(p->ChkMix(&cap, m), 1);
    now = 0.0;
  }
}

}  // namespace
