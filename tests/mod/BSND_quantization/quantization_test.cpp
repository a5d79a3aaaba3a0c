// Quantization trees of the N-dimensional Black-Scholes model: the grid
// files and the nearest-cell searches, then the three tree methods against a
// one-dimensional Bermudan binomial tree on the same exercise dates (one
// asset, and the geometric mean of two or three assets, which is itself a
// log-normal asset).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "common/record_ops.h"
#include "common/var.h"
#include "mod/BSND/BSND_STDND/bsnd_quantization.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "mod/BSND/bsnd.h"
#include "opt/STDND/STDND.h"
#include "tests/catalogue_lookup.h"

namespace fs = std::filesystem;

namespace {

// d assets with the same spot, volatility and dividend rate (percent), one
// correlation and the interest rate R (percent).
void fresh_model(int d, double S, double vol, double div, double rho, double R) {
  Model &m = BSND_model;
  free_quorvel_model(&m);
  m.init = 0;
  m.Init(&m);
  m.ModelParams[BSND_SIZE].Vvalue.V_INT = d;
  set_Model_Size(m.ModelParams);
  set_vector(m, "Spot", std::vector<double>(d, S));
  set_vector(m, "Volatility", std::vector<double>(d, vol));
  set_vector(m, "Annual Dividend Rate", std::vector<double>(d, div));
  m.ModelParams[BSND_CORRELATION].Vvalue.V_DOUBLE = rho;
  m.ModelParams[BSND_INTEREST].Vvalue.V_DOUBLE = R;
}

Option &option(Option &o, double K, double T) {
  free_quorvel_option(&o);
  o.init = 0;
  o.Init(&o, &BSND_model);
  o.OptionParams[STDND_MATURITY].Vvalue.V_DOUBLE = T;
  o.OptionParams[STDND_PAYOFF].Vvalue.V_NUMFUNC_ND->Par[STDND_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  return o;
}

// Runs a method at its defaults but for the number of paths.
int run(PricingMethod &met, Option &o, long paths) {
  free_quorvel_method(&met);
  met.Init(&met, &o);
  par_value<long>(met, "N iterations") = paths;
  return met.Compute(o.OptionParams, BSND_model.ModelParams, &met);
}

double res(PricingMethod &met, const char *label) { return res_value<double>(met, label); }

// Bermudan put on one log-normal asset with exercise at M dates 0, T/(M-1),
// ..., T, by a binomial tree of `per` steps between dates.
double bermudan_put(double S, double K, double T, double r, double q, double vol, int M, int per) {
  const int n = (M - 1) * per;
  const double dt = T / n, u = std::exp(vol * std::sqrt(dt)), dn = 1.0 / u;
  const double p = (std::exp((r - q) * dt) - dn) / (u - dn), disc = std::exp(-r * dt);
  std::vector<double> v(n + 1);
  for (int j = 0; j <= n; j++) v[j] = std::max(K - S * std::pow(u, 2 * j - n), 0.0);
  for (int i = n - 1; i >= 0; i--)
    for (int j = 0; j <= i; j++) {
      v[j] = disc * (p * v[j + 1] + (1 - p) * v[j]);
      if (i % per == 0) v[j] = std::max(v[j], K - S * std::pow(u, 2 * j - i));
    }
  return v[0];
}

// The geometric mean of d assets of spot S, volatility vol, continuous
// dividend rate q and correlation rho as one log-normal asset: its
// volatility and dividend rate.
void geometric_asset(int d, double vol, double q, double rho, double *vol_g, double *q_g) {
  *vol_g = vol * std::sqrt((1.0 + (d - 1) * rho) / d);
  *q_g = q + 0.5 * vol * vol - 0.5 * (*vol_g) * (*vol_g);
}

class QuantizationTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
  }
  void TearDown() override {
    std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    free_quorvel_method(&BSND_STDND_MC_QuantizationND);
    free_quorvel_method(&BSND_STDND_MC_RandomQuantizationND);
    free_quorvel_method(&BSND_STDND_MC_QuantizationStoredND);
    free_quorvel_option(&STDND_PutBasketAmer_nd);
    free_quorvel_option(&STDND_CallBasketAmer_nd);
    free_quorvel_option(&STDND_PutGeomAmer_nd);
    free_quorvel_option(&STDND_CallMaximumAmer_nd);
    free_quorvel_model(&BSND_model);
  }
};

// ---- Searches -----------------------------------------------------------------

int brute_nearest(const std::vector<double> &x, int N, int d, const double *y) {
  double best = INFINITY;
  int index = 0;
  for (int i = 0; i < N; i++) {
    double s = 0.0;
    for (int j = 0; j < d; j++) s += (y[j] - x[i * d + j]) * (y[j] - x[i * d + j]);
    if (s < best) {
      best = s;
      index = i;
    }
  }
  return index;
}

TEST_F(QuantizationTest, FastSearchIsTheNearestPointOfTheShippedGrids) {
  std::mt19937_64 gen(7);
  std::normal_distribution<double> z;
  for (int d : {2, 3, 5, 10}) {
    char path[QUORVEL_MAX_PATH];
    ASSERT_EQ(tesselation_path(path, d, 200), 0);
    QuantizationGrid g;
    ASSERT_EQ(read_tesselation(path, d, 200, &g), 0) << path;
    std::vector<double> y(d);
    int mismatches = 0;
    for (int s = 0; s < 10000; s++) {
      // Gaussian points, and every tenth one far out in the tails.
      const double scale = s % 10 == 0 ? 3.0 : 1.0;
      for (double &v : y) v = scale * z(gen);
      mismatches += FastNearestCell(g, y.data()) != brute_nearest(g.points, 200, d, y.data());
    }
    EXPECT_EQ(mismatches, 0) << "d = " << d;
  }
}

TEST_F(QuantizationTest, SearchesBreakTiesTowardsTheLowestIndexAndIgnoreWrongRadii) {
  // Points 1 and 2 are equally far from the origin; the radii are far too
  // small for the landmark screen, which then drops the nearest cells.
  QuantizationGrid g;
  g.N = 4;
  g.d = 2;
  g.points = {3, 3, 1, 0, -1, 0, 0, 2};
  g.radius = {0.01, 0.01, 0.01, 0.01};
  g.landmark_bounds();
  const double origin[2] = {0, 0}, near3[2] = {0.1, 1.6}, far[2] = {40, 40};
  EXPECT_EQ(FastNearestCell(g, origin), 1);
  EXPECT_EQ(FastNearestCell(g, near3), 3);
  EXPECT_EQ(FastNearestCell(g, far), 0);
  const double x1[5] = {-1, 1, -1, 2, 1};
  EXPECT_EQ(NearestCellD1(x1, 5, 0.0), 0);
  EXPECT_EQ(NearestCellD1(x1, 5, 1.6), 3);
  // Paths of 3 dates in one dimension: date 2 values are -1, 1, 1.
  const double Q[9] = {0, 0, -1, 0, 2, 1, 0, 3, 1};
  EXPECT_EQ(NearestCell(Q, 2, 3, 3, 1, origin), 0);
  const double one[1] = {1.2};
  EXPECT_EQ(NearestCell(Q, 2, 3, 3, 1, one), 1);
}

// ---- Grid files ------------------------------------------------------------------

class TempData {
 public:
  TempData() {
    dir = fs::path(QUORVEL_BINARY_DIR) / "tests" / "quantization_data";
    fs::remove_all(dir);
    fs::create_directories(dir / "tes");
    std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s", dir.c_str());
  }
  ~TempData() { fs::remove_all(dir); }
  void write(const std::string &name, const std::string &text) {
    FILE *f = std::fopen((dir / name).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  fs::path dir;
};

TEST_F(QuantizationTest, GridFileErrorsAreReported) {
  fresh_model(3, 100, 0.2, 0, 0.0, 5);
  Option &o = option(STDND_PutBasketAmer_nd, 100, 1.0);
  TempData data;
  // No d3n200.tes at all.
  EXPECT_EQ(run(BSND_STDND_MC_QuantizationND, o, 100), UNABLE_TO_OPEN_FILE);
  const std::string good = "200 3 0.1 5\n0 0 0 1\n";
  const std::string long_word(2000, 'x');
  const struct {
    const char *label;
    std::string text;
  } table[] = {
      {"truncated body", good},
      {"not a number", "200 3 0.1 5\n0 0 zero 1\n"},
      {"negative radius", "200 3 0.1 5\n0 0 0 -1\n"},
      {"header word of 2000 characters", "200 3 " + long_word + " 5\n0 0 0 1\n"},
      {"empty file", ""},
  };
  for (const auto &c : table) {
    data.write("tes/d3n200.tes", c.text);
    EXPECT_EQ(run(BSND_STDND_MC_QuantizationND, o, 100), BAD_TESSELATION_FORMAT) << c.label;
  }
}

TEST_F(QuantizationTest, OneAssetGridFileHasThreeHeaderWordsAndNoRadius) {
  TempData data;
  data.write("tes/d1n3.tes", "3 1 0.19\n-1.2 0\n1.2 trailing words are ignored");
  char path[QUORVEL_MAX_PATH];
  ASSERT_EQ(tesselation_path(path, 1, 3), 0);
  QuantizationGrid g;
  ASSERT_EQ(read_tesselation(path, 1, 3, &g), 0);
  EXPECT_EQ(g.points, (std::vector<double>{-1.2, 0, 1.2}));
  EXPECT_TRUE(g.radius.empty());
}

// ---- Prices ------------------------------------------------------------------------

// Runs a method on the put on the geometric mean of d assets (spot and
// strike 100, one year, 5 % rate, no dividend) with P paths and, for the
// grid methods, N cells; returns the Bermudan tree price on its dates.
double geometric_put(PricingMethod &met, int d, double vol, double rho, long P, int N) {
  fresh_model(d, 100, vol, 0, rho, 5);
  Option &o = option(STDND_PutGeomAmer_nd, 100, 1.0);
  free_quorvel_method(&met);
  met.Init(&met, &o);
  par_value<long>(met, "N iterations") = P;
  const bool stored = &met == &BSND_STDND_MC_QuantizationStoredND;
  if (!stored) par_value<int>(met, "Tesselation Size") = N;
  EXPECT_EQ(met.Compute(o.OptionParams, BSND_model.ModelParams, &met), 0) << met.Name;
  double vol_g = 0, q_g = 0;
  geometric_asset(d, vol, 0.0, rho, &vol_g, &q_g);
  // 10 dates by default; the stored trees have 11 (0, 0.1, ..., 1).
  return bermudan_put(100, 100, 1.0, std::log(1.05), q_g, vol_g, stored ? 11 : 10, 200);
}

TEST_F(QuantizationTest, TreesMatchABermudanTreeOnTheSameDates) {
  // Relative errors allowed: one asset, where 200 cells are fine, and the
  // geometric mean of two assets, a log-normal asset whose tree of 200
  // cells in the plane is coarser (the backward value is biased up by the
  // maximum over estimated continuation values, by about 2 % here). The
  // forward value is that of the tree's exercise policy followed by paths
  // that pay their own payoff: below the Bermudan price but for the
  // sampling error (about 1 % low for the coarse plane tree), never above
  // it by more than that error.
  const struct {
    int d;
    double vol, rho, forward_tol, backward_tol;
  } table[] = {{1, 0.3, 0.0, 0.02, 0.01}, {2, 0.2, 0.5, 0.01, 0.03}};
  for (const auto &c : table)
    for (PricingMethod *met :
         {&BSND_STDND_MC_QuantizationND, &BSND_STDND_MC_RandomQuantizationND}) {
      const double ref = geometric_put(*met, c.d, c.vol, c.rho, 10000, 200);
      const double tol = met == &BSND_STDND_MC_RandomQuantizationND ? 0.02 : 0.0;
      EXPECT_GE(res(*met, "Forward Price"), ref * (1 - 2 * c.forward_tol - tol))
          << met->Name << c.d;
      EXPECT_LE(res(*met, "Forward Price"), ref * (1 + 0.5 * c.forward_tol + tol))
          << met->Name << c.d;
      EXPECT_NEAR(res(*met, "Backward Price"), ref, (c.backward_tol + tol) * ref)
          << met->Name << c.d;
    }
  // The error of the optimal grid shrinks as the grid grows.
  const double ref = geometric_put(BSND_STDND_MC_QuantizationND, 2, 0.2, 0.5, 10000, 100);
  const double coarse = res(BSND_STDND_MC_QuantizationND, "Backward Price");
  geometric_put(BSND_STDND_MC_QuantizationND, 2, 0.2, 0.5, 10000, 200);
  const double fine = res(BSND_STDND_MC_QuantizationND, "Backward Price");
  EXPECT_LT(std::fabs(fine - ref), std::fabs(coarse - ref));
}

TEST_F(QuantizationTest, RandomTreeOnItsDefaultGridPricesTheGeometricPut) {
  // Three assets: on a random grid of 200 cells each cell pays its own
  // average of the payoff, and the forward price came out 6% above the
  // Bermudan tree; on the default grid 2.6% (with 10,000 paths here, a fifth
  // of the default; 2.5% with the default's).
  PricingMethod &met = BSND_STDND_MC_RandomQuantizationND;
  free_quorvel_method(&met);
  fresh_model(3, 100, 0.2, 0, 0.5, 5);
  met.Init(&met, &option(STDND_PutGeomAmer_nd, 100, 1.0));
  const int cells = par_value<int>(met, "Tesselation Size");
  const double ref = geometric_put(met, 3, 0.2, 0.5, 10000, cells);
  EXPECT_NEAR(res(met, "Forward Price"), ref, 0.035 * ref);
}

TEST_F(QuantizationTest, ImmediateExerciseGivesEqualResultsAndRunsRepeat) {
  // A deep put with a high rate: exercise at once is optimal.
  fresh_model(2, 20, 0.2, 0, 0.0, 10);
  Option &o = option(STDND_PutBasketAmer_nd, 100, 1.0);
  for (PricingMethod *met : {&BSND_STDND_MC_QuantizationND, &BSND_STDND_MC_RandomQuantizationND}) {
    ASSERT_EQ(run(*met, o, 500), 0) << met->Name;
    EXPECT_EQ(res(*met, "Backward Price"), 80.0) << met->Name;
    EXPECT_EQ(res(*met, "Forward Price"), 80.0) << met->Name;
  }
  // The stored tree works on the payoff minus its control variate and adds
  // the control back: the same value up to rounding.
  ASSERT_EQ(run(BSND_STDND_MC_QuantizationStoredND, o, 500), 0);
  EXPECT_NEAR(res(BSND_STDND_MC_QuantizationStoredND, "Backward Price"), 80.0, 1e-9);
  // Every generator but the clock-seeded one restarts from its seed.
  fresh_model(2, 100, 0.2, 0, 0.5, 5);
  Option &atm = option(STDND_PutBasketAmer_nd, 100, 1.0);
  ASSERT_EQ(run(BSND_STDND_MC_RandomQuantizationND, atm, 2000), 0);
  const double first = res(BSND_STDND_MC_RandomQuantizationND, "Forward Price");
  ASSERT_EQ(run(BSND_STDND_MC_RandomQuantizationND, atm, 2000), 0);
  EXPECT_EQ(res(BSND_STDND_MC_RandomQuantizationND, "Forward Price"), first);
}

TEST_F(QuantizationTest, TooFewDatesOrPathsAreRefused) {
  fresh_model(2, 100, 0.2, 0, 0.0, 5);
  Option &o = option(STDND_PutBasketAmer_nd, 100, 1.0);
  const struct {
    long paths;
    int dates, size;
  } table[] = {{0, 10, 200}, {100, 2, 200}, {100, 1, 200}, {100, 10, 0}};
  for (PricingMethod *met : {&BSND_STDND_MC_QuantizationND, &BSND_STDND_MC_RandomQuantizationND}) {
    for (const auto &c : table) {
      free_quorvel_method(met);
      met->Init(met, &o);
      par_value<long>(*met, "N iterations") = c.paths;
      par_value<int>(*met, "Number of Exercise Dates") = c.dates;
      par_value<int>(*met, "Tesselation Size") = c.size;
      EXPECT_EQ(met->Compute(o.OptionParams, BSND_model.ModelParams, met), COMPUTATION_FAILED)
          << met->Name << " " << c.paths << " " << c.dates << " " << c.size;
    }
  }
}

// ---- Stored trees ----------------------------------------------------------------------

TEST_F(QuantizationTest, StoredTreeMatchesABermudanTreeAndReadsTheFilesOfTheSize) {
  PricingMethod &met = BSND_STDND_MC_QuantizationStoredND;
  for (int d : {1, 2, 3}) {
    const double ref = geometric_put(met, d, 0.3, 0.3, 20000, 0);
    const std::string tag = std::to_string(d) + "d_10_MC100000";
    const std::string dir = std::string(quorvel_data_dir) + path_sep + "mb_tes" + path_sep;
    EXPECT_EQ(std::string(par_value<char *>(met, "Grig File Name")), dir + "grille0_" + tag);
    EXPECT_EQ(std::string(par_value<char *>(met, "Graph File Name")), dir + "graphe0_" + tag);
    // The control variate (the European put on the geometric mean) leaves
    // the tree only the early-exercise premium: close even on small layers,
    // in the backward stage and on the forward walk alike (the walk that
    // paid the bare payoff came out 22 % high on three assets).
    EXPECT_NEAR(res(met, "Backward Price"), ref, 0.02 * ref) << d;
    EXPECT_NEAR(res(met, "Forward Price"), ref, 0.02 * ref) << d;
    // The hedge ratios of a put: negative.
    const KovaVect *delta = res_value<KovaVect *>(met, "Delta");
    ASSERT_EQ(delta->size, d);
    for (int j = 0; j < d; j++) EXPECT_LT(delta->array[j], 0.0) << d;
  }
}

// The basket options are controlled by the European option on the geometric
// mean, whose value at maturity is the geometric payoff: with the basket's own
// payoff there instead, the control jumped at maturity and the tree came out
// 6 % low on the call and 5 % high on the put.
// Three independent assets of 20 % volatility, 5 % rate, one year: the
// call is worth its European value 7.2962 (quadrature), the put 3.0321 (a
// three-asset lattice; 2.9818 on the 11 dates of the stored trees). The
// call without dividends is never exercised early, and the European part of
// the basket less its control comes from simulation, not from the tree's
// coarse layers: both prices lie within 0.5 % of the European price (the
// tree's own European part left them 1.6 % below it).
TEST_F(QuantizationTest, StoredTreePricesBasketsAgainstTheirGeometricControl) {
  PricingMethod &met = BSND_STDND_MC_QuantizationStoredND;
  const struct {
    Option *o;
    double ref, tol;
  } table[] = {{&STDND_CallBasketAmer_nd, 7.2962, 0.005}, {&STDND_PutBasketAmer_nd, 3.0321, 0.025}};
  for (const auto &c : table) {
    fresh_model(3, 100, 0.2, 0, 0.0, 5);
    Option &o = option(*c.o, 100, 1.0);
    ASSERT_EQ(run(met, o, 4000), 0);
    EXPECT_NEAR(res(met, "Backward Price"), c.ref, c.tol * c.ref) << o.Name;
    EXPECT_NEAR(res(met, "Forward Price"), c.ref, c.tol * c.ref) << o.Name;
  }
}

TEST_F(QuantizationTest, StoredTreeRefusesLargeSizesAndLongMaturities) {
  fresh_model(3, 100, 0.2, 0, 0.0, 5);
  PricingMethod &met = BSND_STDND_MC_QuantizationStoredND;
  Option &o = option(STDND_PutBasketAmer_nd, 100, 1.5);
  EXPECT_EQ(met.ChkOpt(&o, &BSND_model), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(met, o, 100), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("#Error : Maturity too large.\n"),
            std::string::npos);
  EXPECT_EQ(met.ChkOpt(&STDND_PutBasketEuro_nd, &BSND_model), 1);
  fresh_model(11, 100, 0.2, 0, 0.0, 5);
  EXPECT_EQ(met.ChkOpt(&o, &BSND_model), 1);
  fresh_model(10, 100, 0.2, 0, 0.0, 5);
  EXPECT_EQ(met.ChkOpt(&o, &BSND_model), 0);
}

// A stored tree of one asset: T_grid 1, 2 steps, layers of 1, 2 and 2 nodes.
struct SmallTree {
  std::string grid = "1.0 2 1 1 2 02 5\n0 10 0\n0 6 -0.5\n1 4 0.5\n0 5 -0.8\n1 5 0.8\n";
  int32_t n_nodes = 5, max_succ = 2;
  // Per node: successors and counts.
  std::vector<std::vector<int32_t>> succ = {{1, 2}, {3, 4}, {3, 4}, {}, {}};
  std::vector<std::vector<double>> count = {{6, 4}, {4, 2}, {1, 3}, {}, {}};
  std::vector<int32_t> c = {2, 2, 2, 0, 0};
  std::string graph() const {
    std::string b;
    auto put = [&](const void *p, size_t n) { b.append(static_cast<const char *>(p), n); };
    put(&n_nodes, 4);
    put(&max_succ, 4);
    for (int n = 0; n < 5; n++) {
      put(&c[n], 4);
      for (int32_t s : succ[n]) put(&s, 4);
      for (double x : count[n]) put(&x, 8);
    }
    return b;
  }
};

int run_stored(Option &o, const TempData &data) {
  PricingMethod &met = BSND_STDND_MC_QuantizationStoredND;
  free_quorvel_method(&met);
  met.Init(&met, &o);
  par_value<long>(met, "N iterations") = 200;
  std::snprintf(par_value<char *>(met, "Graph File Name"), QUORVEL_MAX_PATH, "%s/graph",
                data.dir.c_str());
  std::snprintf(par_value<char *>(met, "Grig File Name"), QUORVEL_MAX_PATH, "%s/grid",
                data.dir.c_str());
  return met.Compute(o.OptionParams, BSND_model.ModelParams, &met);
}

TEST_F(QuantizationTest, StoredTreeFilesAreValidated) {
  // A call on the maximum of one asset: no control variate.
  fresh_model(1, 100, 0.2, 0, 0.0, 5);
  Option &o = option(STDND_CallMaximumAmer_nd, 100, 1.0);
  TempData data;
  const SmallTree good;
  data.write("grid", good.grid);
  data.write("graph", good.graph());
  // The layer size "02" is two nodes, not an octal number.
  ASSERT_EQ(run_stored(o, data), 0);
  // The tree by hand.
  const double h = 0.5, r = std::log(1.05), q = 0.0;
  auto price_at = [&](double w, double t) { return 100 * std::exp(0.2 * w - (0.02 - r + q) * t); };
  auto call = [](double s) { return std::max(s - 100, 0.0); };
  const double v3 = call(price_at(-0.8, 1)), v4 = call(price_at(0.8, 1));
  const double v1 = std::max(std::exp(-r * h) * (4 * v3 + 2 * v4) / 6, call(price_at(-0.5, h)));
  const double v2 = std::max(std::exp(-r * h) * (1 * v3 + 3 * v4) / 4, call(price_at(0.5, h)));
  const double v0 = std::max(std::exp(-r * h) * (6 * v1 + 4 * v2) / 10, 0.0);
  EXPECT_NEAR(res(BSND_STDND_MC_QuantizationStoredND, "Backward Price"), v0, 1e-9);

  struct Case {
    const char *label;
    std::string grid;
    std::string graph;
  };
  SmallTree outside, too_many, node_count;
  outside.succ[1] = {3, 1};
  too_many.c[0] = 3;
  too_many.succ[0] = {1, 2, 1};
  too_many.count[0] = {6, 4, 0};
  node_count.n_nodes = 4;
  const std::string grid = good.grid;
  const Case table[] = {
      {"successor outside the next layer", grid, outside.graph()},
      {"more successors than max_succ", grid, too_many.graph()},
      {"node count differs", grid, node_count.graph()},
      {"graph ends early", grid, good.graph().substr(0, 40)},
      {"grid dimension differs", "1.0 2 2 1 2 2 5\n", good.graph()},
      {"layer sizes do not sum to the nodes", "1.0 2 1 1 2 3 5\n", good.graph()},
      {"grid ends early", grid.substr(0, 30), good.graph()},
      {"hexadecimal layer size", "1.0 2 1 1 0x2 2 5\n0 10 0\n", good.graph()},
  };
  for (const Case &c : table) {
    data.write("grid", c.grid);
    data.write("graph", c.graph);
    EXPECT_EQ(run_stored(o, data), BAD_TESSELATION_FORMAT) << c.label;
  }
  data.write("grid", good.grid);
  fs::remove(data.dir / "graph");
  EXPECT_EQ(run_stored(o, data), UNABLE_TO_OPEN_FILE);
}

}  // namespace
