// The thirty-stock basket model: the correlation level, the noise step and
// the normalisation, the local volatility lookup, the data files with their
// refusals, the option checks, and the price against an exact simulation
// when the correlation cannot move and the volatilities are flat.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "mod/MRC30D/MRC30D_STDND/mrc30d_stdnd.h"
#include "mod/MRC30D/mrc30d.h"
#include "opt/STDND/STDND.h"
#include "tests/mod/method_run.h"

namespace {

constexpr int D = MRC30D_D;

// Synthetic data files: weights 1/30, spots 100, flat volatility sigma on
// every grid, correlation rho everywhere off the diagonal.
struct Files {
  std::string dir;
  explicit Files(const std::string &name, double sigma = 0.2, double rho = 0.3) {
    dir = testing::TempDir() + "/mrc30d_" + name;
    std::string cmd = "mkdir -p '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ofstream w(path("InitialStocksWeights.dat"));
    for (int k = 0; k < D; k++) w << 1.0 / D << "\n";
    std::ofstream v(path("LocalVolatilities.dat"));
    for (int k = 0; k < D; k++) {
      v << 100;
      for (int j = 0; j < MRC30D_NSPOT; j++) v << " " << 50 + 10 * j;
      v << "\n";
      for (int l = 0; l < MRC30D_NMAT; l++) {
        v << 7 + 30 * l;
        for (int j = 0; j < MRC30D_NSPOT; j++) v << " " << sigma;
        v << "\n";
      }
      v << "0 0 0 0 0 0 0 0 0 0 0 0\n";
    }
    std::ofstream c(path("Basket_Correlation.dat"));
    for (int k = 0; k < D; k++) {
      for (int l = 0; l < D; l++) c << (k == l ? 100 : 100 * rho) << " ";
      c << "\n";
    }
    std::ofstream b(path("BasketLocalVolatility.dat"));
    b << "0 90 100 110\n0.5 0.2 0.2 0.2\n1 0.2 0.2 0.2\n";
  }
  std::string path(const char *file) const { return dir + "/" + file; }
};

class Mrc30d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    if (MRC30D_model.init == 1) free_quorvel_model(&MRC30D_model);
    ASSERT_EQ(MRC30D_Init(&MRC30D_model), 0);
  }
  void TearDown() override {
    if (MRC30D_model.init == 1) free_quorvel_model(&MRC30D_model);
  }
  static VAR *par() { return MRC30D_model.ModelParams; }
  static void point_to(const Files &f) {
    const struct {
      const char *label, *file;
    } files[] = {{"InitialStocksWeights", "InitialStocksWeights.dat"},
                 {"LocalVolatilities", "LocalVolatilities.dat"},
                 {"Basket_Correlation", "Basket_Correlation.dat"},
                 {"BasketLocalVolatility", "BasketLocalVolatility.dat"}};
    for (const auto &x : files)
      std::snprintf(model_par<char *>(MRC30D_model, x.label), 1024, "%s", f.path(x.file).c_str());
  }
};

TEST_F(Mrc30d, LaterInitCompletesAMissingFileName) {
  // A buffer that could not be had is allocated by the next call, and the
  // names already held (and possibly edited) are kept.
  std::snprintf(par()[MRC30D_INITIAL_WEIGHTS].Vvalue.V_FILENAME, 1024, "%s", "mine.dat");
  std::free(par()[MRC30D_BASKET_CORRELATION].Vvalue.V_FILENAME);
  par()[MRC30D_BASKET_CORRELATION].Vvalue.V_FILENAME = nullptr;
  ASSERT_EQ(MRC30D_Init(&MRC30D_model), 0);
  ASSERT_NE(par()[MRC30D_BASKET_CORRELATION].Vvalue.V_FILENAME, nullptr);
  const std::string name = par()[MRC30D_BASKET_CORRELATION].Vvalue.V_FILENAME;
  EXPECT_EQ(name, std::string(quorvel_data_dir) + "/Basket_Correlation.dat");
  EXPECT_STREQ(par()[MRC30D_INITIAL_WEIGHTS].Vvalue.V_FILENAME, "mine.dat");
}

TEST_F(Mrc30d, CorrelationLevel) {
  // 1/(1 + eta) at the initial index value; a falling index raises it
  // towards 1, a rising one lowers it.
  EXPECT_DOUBLE_EQ(mrc30d_level(120, 120, 1, 8), 0.5);
  EXPECT_DOUBLE_EQ(mrc30d_level(120, 120, 3, 8), 0.25);
  EXPECT_NEAR(mrc30d_level(60, 120, 1, 8), 1 / (1 + std::pow(0.5, 8)), 1e-15);
  EXPECT_GT(mrc30d_level(100, 120, 1, 8), 0.5);
  EXPECT_LT(mrc30d_level(130, 120, 1, 8), 0.5);
  // Mean reversion leaves the diagonal and moves the rest towards the level.
  std::vector<double> C = {1, 0.2, 0.2, 1};
  mrc30d_mean_reversion(C, 2, 0.8, 0.5);
  EXPECT_EQ(C[0], 1.0);
  EXPECT_NEAR(C[1], 0.2 * 0.8 + 0.2 * 0.5, 1e-15);
  EXPECT_EQ(C[1], C[2]);
}

TEST_F(Mrc30d, NoiseStepKeepsACorrelationMatrix) {
  Files f("noise");
  point_to(f);
  Mrc30dData d;
  ASSERT_EQ(mrc30d_load(par(), &d), 0);
  std::unique_ptr<KovaRng, void (*)(KovaRng *)> rng(kova_rng_create(KOVA_RNG_KNUTH),
                                                    [](KovaRng *r) { kova_rng_free(&r); });
  for (double v : {0.0, 0.01, 0.5}) {
    std::vector<double> C = d.C0, Y(D * D);
    for (int step = 0; step < 20; step++) {
      for (double &y : Y)
        y = kova_rng_uni(rng.get()) < 0.5 ? -0.741963784302726 : 2.3344142183389773;
      ASSERT_EQ(mrc30d_noise_step(C, D, Y, v), 0);
      mrc30d_normalise(C, D);
    }
    for (int k = 0; k < D; k++) {
      EXPECT_EQ(C[k * D + k], 1.0);
      for (int l = 0; l < D; l++) {
        EXPECT_EQ(C[k * D + l], C[l * D + k]);
        if (k != l) {
          EXPECT_LT(std::fabs(C[k * D + l]), 1.0);
        }
      }
    }
    // Positive definite: another step still has its factor.
    std::vector<double> copy = C;
    EXPECT_EQ(mrc30d_noise_step(copy, D, std::vector<double>(D * D, 0.0), 0.0), 0);
    // Without noise the matrix stays what it was.
    if (v == 0.0) {
      for (int k = 0; k < D * D; k++) EXPECT_NEAR(C[k], d.C0[k], 1e-12);
    }
  }
  // A matrix without a Cholesky factor is refused.
  std::vector<double> bad(D * D, 1.0);
  bad[1] = bad[D] = 2.0;
  EXPECT_EQ(mrc30d_noise_step(bad, D, std::vector<double>(D * D, 0.0), 0.0), NON_DEFINITE_MATRIX);
}

TEST_F(Mrc30d, LocalVolatilityLookupOnTheShippedData) {
  Mrc30dData d;
  ASSERT_EQ(mrc30d_load(par(), &d), 0);
  const int k = 3, NS = MRC30D_NSPOT, NT = MRC30D_NMAT;
  const double *x = &d.grid[k * NS];
  auto sig = [&](int l, int j) { return d.lvol[(k * NT + l) * NS + j]; };
  const double t1 = d.t_days[0] / 255, tN = d.t_days[NT - 1] / 255;
  const struct {
    double t, s, want;
  } cases[] = {
      // Before the first maturity: the end lines are extended.
      {t1 / 2, x[0] - 2, sig(0, 0) + (sig(0, 1) - sig(0, 0)) * (-2) / (x[1] - x[0])},
      {t1 / 2, x[NS - 1] + 2,
       sig(0, NS - 1) + (sig(0, NS - 1) - sig(0, NS - 2)) * 2 / (x[NS - 1] - x[NS - 2])},
      {0, (x[2] + x[3]) / 2, (sig(0, 2) + sig(0, 3)) / 2},
      // After the last maturity: flat outside the spot grid.
      {tN + 1, x[0] - 5, sig(NT - 1, 0)},
      {tN + 1, x[NS - 1] + 5, sig(NT - 1, NS - 1)},
      {tN, x[5], sig(NT - 1, 5)},
      // Between maturities: bilinear inside, linear in time outside.
      {(d.t_days[4] + d.t_days[5]) / 2 / 255, (x[6] + x[7]) / 2,
       (sig(4, 6) + sig(4, 7) + sig(5, 6) + sig(5, 7)) / 4},
      {(3 * d.t_days[1] + d.t_days[2]) / 4 / 255, x[0] - 1, 0.75 * sig(1, 0) + 0.25 * sig(2, 0)},
      {d.t_days[8] / 255, x[4], sig(8, 4)},
  };
  for (const auto &c : cases)
    EXPECT_NEAR(mrc30d_local_vol(d, k, c.t, c.s), c.want, 1e-12) << c.t << " " << c.s;
  EXPECT_GT(d.strikes.size(), 0u);
  EXPECT_GT(d.maturities.size(), 0u);
}

TEST_F(Mrc30d, DataFileRefusals) {
  Files f("refusals");
  point_to(f);
  Mrc30dData d;
  ASSERT_EQ(mrc30d_load(par(), &d), 0);
  std::snprintf(par()[MRC30D_BASKET_LOCAL_VOLATILITY].Vvalue.V_FILENAME, 1024, "%s",
                f.path("missing.dat").c_str());
  EXPECT_EQ(mrc30d_load(par(), &d), UNABLE_TO_OPEN_FILE);
  point_to(f);
  {
    std::ofstream w(f.path("InitialStocksWeights.dat"));  // too few rows
    for (int k = 0; k < 10; k++) w << 0.1 << "\n";
  }
  EXPECT_EQ(mrc30d_load(par(), &d), COMPUTATION_FAILED);
  Files g("grid");
  point_to(g);
  {
    std::ofstream v(g.path("LocalVolatilities.dat"));  // spot grid not increasing
    for (int k = 0; k < D; k++)
      for (int r = 0; r < 16; r++) v << "100 1 1 1 1 1 1 1 1 1 1 1\n";
  }
  EXPECT_EQ(mrc30d_load(par(), &d), COMPUTATION_FAILED);
}

TEST_F(Mrc30d, OptionChecksAndMaturity) {
  for (Option **o = STDND_family; *o != nullptr; o++)
    EXPECT_EQ(MRC30D_STDND_MC_BASKET30D.ChkOpt(*o, &MRC30D_model) == 0,
              std::strcmp((*o)->Name, "PutBasketEuro_nd") == 0)
        << (*o)->Name;
  Option *o = &STDND_PutBasketEuro_nd;
  o->init = 0;
  o->Init(o, &MRC30D_model);
  o->OptionParams[STDND_MATURITY].Vvalue.V_DOUBLE = 1;
  EXPECT_EQ(MRC30D_STDND_ChkMix(o, &MRC30D_model), 0);
  par()[MRC30D_CURRENT_DATE].Vvalue.V_DOUBLE = 1;
  EXPECT_EQ(MRC30D_STDND_ChkMix(o, &MRC30D_model), 1);
  free_quorvel_option(o);
}

TEST_F(Mrc30d, FrozenCorrelationMatchesAnExactSimulation) {
  // kappa = 0 and a = 0: the correlation never moves, the volatility is
  // flat, so each step is exact and the basket put is the one of correlated
  // lognormal stocks, priced here by an independent terminal simulation.
  const double sigma = 0.25, rho = 0.4, T = 0.5, r = 0.03, K = 100;
  Files f("frozen", sigma, rho);
  point_to(f);
  Mrc30dData d;
  ASSERT_EQ(mrc30d_load(par(), &d), 0);
  double price, error;
  ASSERT_EQ(MCBasket30D(d, {T, r, 0.0, 1, 8, 0.0, K, 3000, 2, 0}, &price, &error), 0);

  std::unique_ptr<KovaRng, void (*)(KovaRng *)> rng(kova_rng_create(KOVA_RNG_KNUTH),
                                                    [](KovaRng *x) { kova_rng_free(&x); });
  const long N = 40000;
  double s = 0, s2 = 0;
  for (long p = 0; p < N; p++) {
    // One common factor: rho = a^2 with a = sqrt(rho).
    const double common = kova_rng_normal(rng.get());
    double I = 0;
    for (int k = 0; k < D; k++) {
      const double z = std::sqrt(rho) * common + std::sqrt(1 - rho) * kova_rng_normal(rng.get());
      I += 100.0 / D * std::exp((r - sigma * sigma / 2) * T + sigma * std::sqrt(T) * z);
    }
    const double x = std::exp(-r * T) * std::fmax(K - I, 0.0);
    s += x;
    s2 += x * x;
  }
  const double ref = s / N, ref_se = std::sqrt((s2 / N - ref * ref) / N);
  EXPECT_GT(price, 3.0);
  EXPECT_NEAR(price, ref, 4 * std::hypot(error, ref_se));
  // Moving correlations change the price (mean reversion towards 0.5 from 0.4).
  double moved, moved_error;
  ASSERT_EQ(MCBasket30D(d, {T, r, 5.0, 1, 8, 0.0, K, 3000, 2, 0}, &moved, &moved_error), 0);
  EXPECT_GT(moved, price);
}

}  // namespace

namespace {

// Path and step counts outside what the simulation resolves within about a
// minute (or below one path for a standard error) are refused before any
// path is drawn, the results untouched.
TEST_F(Mrc30d, CountsOutOfRangeAreRefusedBeforeAnyPath) {
  Files f("counts");
  point_to(f);
  Mrc30dData d;
  ASSERT_EQ(mrc30d_load(par(), &d), 0);
  const struct {
    long paths, steps;
  } cases[] = {{0, 2}, {-1, 2}, {1, 2}, {2147483647, 2}, {100, 0}, {100, -1}, {100, 2147483647}};
  for (const auto &c : cases) {
    double price = -777, error = -777;
    testing::internal::CaptureStdout();
    const int status =
        MCBasket30D(d, {0.5, 0.03, 0.0, 1, 8, 0.0, 100, c.paths, c.steps, 0}, &price, &error);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, COMPUTATION_FAILED) << c.paths << " " << c.steps;
    EXPECT_EQ(price, -777) << c.paths << " " << c.steps;
    EXPECT_NE(text.find("it takes from"), std::string::npos) << text;
  }
}

}  // namespace
