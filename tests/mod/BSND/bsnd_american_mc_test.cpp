// Monte Carlo methods of BSND_STDND for American options and European
// baskets by nested simulation: the stochastic grid method on the maximum
// against the two-asset method and lattice, the closed form of the European
// call on the maximum and a plain simulation of three assets; the backward
// equation method against the importance sampler; the Malliavin method
// against the one-asset lattice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/record_ops.h"
#include "kova/kova_vector.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/BS2D/bs2d.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "mod/BSND/bsnd.h"
#include "opt/STD2D/STD2D.h"
#include "opt/STDND/STDND.h"
#include "tests/catalogue_lookup.h"

namespace {

// Market of d assets (dividend and interest rates in annual percent).
struct Market {
  std::vector<double> spot, vol, div;
  double rho, R;
};

class BsndAmericanMcTest : public testing::Test {
 protected:
  void SetUp() override { InitErrorMsg(); }
  void TearDown() override {
    free_quorvel_model(&BSND_model);
    free_quorvel_model(&BS2D_model);
  }
  static void set(const Market &k) {
    Model &m = BSND_model;
    free_quorvel_model(&m);
    m.init = 0;
    m.Init(&m);
    m.ModelParams[BSND_SIZE].Vvalue.V_INT = static_cast<int>(k.spot.size());
    set_Model_Size(m.ModelParams);
    set_vector(m, "Spot", k.spot);
    set_vector(m, "Volatility", k.vol);
    set_vector(m, "Annual Dividend Rate", k.div);
    m.ModelParams[BSND_CORRELATION].Vvalue.V_DOUBLE = k.rho;
    m.ModelParams[BSND_INTEREST].Vvalue.V_DOUBLE = k.R;
  }
  static Option &option(Option &o, double K, double T) {
    o.init = 0;
    o.Init(&o, &BSND_model);
    o.OptionParams[STDND_MATURITY].Vvalue.V_DOUBLE = T;
    o.OptionParams[STDND_PAYOFF].Vvalue.V_NUMFUNC_ND->Par[STDND_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    return o;
  }
  // Fresh defaults of the method for the option; then pars sets parameters.
  template <class F>
  static int run(PricingMethod &met, Option &o, F pars) {
    met.init = 0;
    met.Init(&met, &o);
    pars(met);
    testing::internal::CaptureStdout();
    const int st = met.Compute(o.OptionParams, BSND_model.ModelParams, &met);
    testing::internal::GetCapturedStdout();
    return st;
  }
  static double res(PricingMethod &met, const char *label = "Price") {
    return res_value<double>(met, label);
  }
};

// ---------------------------------------------------------------- stochastic grid

double grid_price(Option &o, long paths, int dates, int generator = 0) {
  PricingMethod &m = BSND_STDND_MC_JainOosterleeND;
  m.init = 0;
  m.Init(&m, &o);
  par_value<long>(m, "N iterations") = paths;
  par_value<int>(m, "Number of Exercise Dates") = dates;
  par_value<int>(m, "RandomGenerator") = generator;
  res_value<double>(m, "Price") = -777;
  EXPECT_EQ(m.Compute(o.OptionParams, BSND_model.ModelParams, &m), 0);
  return res_value<double>(m, "Price");
}

// The two-asset model's record set to the same market.
void set_bs2d(const Market &k) {
  BS2D_model.init = 0;
  BS2D_Init(&BS2D_model);
  VAR *p = BS2D_model.ModelParams;
  p[BS2D_SPOT1].Vvalue.V_DOUBLE = k.spot[0];
  p[BS2D_VOLATILITY1].Vvalue.V_DOUBLE = k.vol[0];
  p[BS2D_DIVIDEND1].Vvalue.V_DOUBLE = k.div[0];
  p[BS2D_SPOT2].Vvalue.V_DOUBLE = k.spot[1];
  p[BS2D_VOLATILITY2].Vvalue.V_DOUBLE = k.vol[1];
  p[BS2D_DIVIDEND2].Vvalue.V_DOUBLE = k.div[1];
  p[BS2D_CORRELATION].Vvalue.V_DOUBLE = k.rho;
  p[BS2D_INTEREST].Vvalue.V_DOUBLE = k.R;
}

// The two-asset method's price, a tree's with this step number (0 keeps
// the default).
double bs2d_price(PricingMethod &met, Option &o, int steps) {
  o.init = 0;
  o.Init(&o, &BS2D_model);
  o.OptionParams[STD2D_MATURITY].Vvalue.V_DOUBLE = 1.0;
  met.init = 0;
  met.Init(&met, &o);
  if (steps > 0) par_value<int>(met, "StepNumber") = steps;
  testing::internal::CaptureStdout();
  EXPECT_EQ(met.Compute(o.OptionParams, BS2D_model.ModelParams, &met), 0);
  testing::internal::GetCapturedStdout();
  return res_value<double>(met, "Price");
}

// Two assets: the same draws and regressions as the two-asset method (the
// cumulants of the maximum of two normals are exact in both), so the same
// price; with high dividends the Bermudan call on the maximum lies just
// below the American lattice, and with one date it is the European closed
// form within the sampling error.
TEST_F(BsndAmericanMcTest, StochasticGridOfTwoAssetsAgainstTheTwoAssetMethods) {
  const Market skewed{{110, 90}, {0.3, 0.15}, {2, 4}, 0.5, 4};
  const Market dividends{{100, 100}, {0.2, 0.2}, {10, 10}, 0.0, 5};
  for (const Market &k : {skewed, dividends}) {
    SCOPED_TRACE(k.spot[0]);
    set(k);
    Option &o = option(STDND_CallMaximumAmer_nd, 100, 1.0);
    std::vector<double> q = {std::log(1 + k.div[0] / 100), std::log(1 + k.div[1] / 100)};
    double two = 0.0;
    ASSERT_EQ(MC_JainOosterlee2D({k.spot[0], k.spot[1], 100, 1.0, std::log(1 + k.R / 100), q[0],
                                  q[1], k.vol[0], k.vol[1], k.rho},
                                 {6, 3000, 0, 3}, &two),
              0);
    const double nd = [&] {
      PricingMethod &m = BSND_STDND_MC_JainOosterleeND;
      m.init = 0;
      m.Init(&m, &o);
      par_value<long>(m, "N iterations") = 3000;
      par_value<int>(m, "Number of Exercise Dates") = 6;
      EXPECT_EQ(m.Compute(o.OptionParams, BSND_model.ModelParams, &m), 0);
      return res(m);
    }();
    EXPECT_NEAR(nd, two, 1e-9 * two);
  }

  set(dividends);
  set_bs2d(dividends);
  const double tree = bs2d_price(BS2D_STD2D_TR_BoyleEvnineGibbs, STD2D_CallMaximumAmer, 150);
  const double euro = bs2d_price(BS2D_STD2D_CF_CallMax, STD2D_CallMaximumEuro, 0);
  // About 0.09 standard error at 20000 paths; ten dates lie about 1 % below
  // the American price.
  const double bermudan = grid_price(option(STDND_CallMaximumAmer_nd, 100, 1.0), 20000, 10);
  EXPECT_NEAR(bermudan, tree, 0.025 * tree);
  EXPECT_GT(bermudan, euro + 0.3);
  EXPECT_NEAR(grid_price(STDND_CallMaximumAmer_nd, 20000, 1), euro, 0.3);
}

// Without dividends the call on the maximum is never exercised early: its
// American price is the European closed form. The regressions' error used
// to stop paths early (about 1% low at ten dates); a path is now held where
// the payoff is below either asset's own call, and the sum of those calls
// is the control variate. Both methods agree on the same draws.
TEST_F(BsndAmericanMcTest, StochasticGridCallWithoutDividendsIsTheEuropeanCall) {
  const Market k{{100, 100}, {0.2, 0.25}, {0, 0}, 0.5, 5};
  set(k);
  set_bs2d(k);
  const double euro = bs2d_price(BS2D_STD2D_CF_CallMax, STD2D_CallMaximumEuro, 0);
  double two = 0.0;
  ASSERT_EQ(MC_JainOosterlee2D({100, 100, 100, 1.0, std::log(1.05), 0.0, 0.0, 0.2, 0.25, 0.5},
                               {10, 20000, 0, 3}, &two),
            0);
  const double nd = grid_price(option(STDND_CallMaximumAmer_nd, 100, 1.0), 20000, 10);
  EXPECT_NEAR(nd, two, 1e-9 * two);
  EXPECT_NEAR(two, euro, 0.006 * euro);
}

// Without dividends the call on the geometric mean is never exercised
// early: its American price is the European call on the log-normal mean.
// The estimators used to exercise it early by the error of their
// regressions, meshes or grids (1% to 4% low at their defaults). A path is
// now held where the payoff is below the European geometric call, and that
// call, taken at each path's stopping date, is the control variate: the
// estimators that pay each path's own payoff then give the closed form;
// the chaos regression has no control and stays within its sampling error.
TEST_F(BsndAmericanMcTest, GeometricCallWithoutDividendsIsTheEuropeanCall) {
  const int d = 3;
  const double sigma = 0.25, rho = 0.3, r = std::log(1.05);
  set(Market{std::vector<double>(d, 100.0), std::vector<double>(d, sigma),
             std::vector<double>(d, 0.0), rho, 5});
  Option &o = option(STDND_CallGeomAmer_nd, 100, 1.0);
  // The geometric mean: log variance sigma^2 (1 + (d - 1) rho) / d per year
  // and dividend rate (sigma^2 - that variance) / 2.
  const double var = sigma * sigma * (1 + (d - 1) * rho) / d, qg = 0.5 * (sigma * sigma - var);
  const double sg = std::sqrt(var);
  const double d1 = (std::log(100.0 / 100.0) + r - qg + 0.5 * var) / sg, d2 = d1 - sg;
  auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  const double euro = 100 * std::exp(-qg) * N(d1) - 100 * std::exp(-r) * N(d2);
  struct Case {
    const char *method, *result;
    std::vector<std::pair<const char *, long>> sizes;
    double tol;
  } cases[] = {
      {"MC_LongstaffSchwartz_ND", "Price", {{"N iterations", 4000}}, 1e-6},
      {"MC_BroadieGlassermann_ND",
       "Price Forward",
       {{"N iterations", 1000}, {"Mesh Size", 100}},
       1e-6},
      {"MC_Random_Quantization_nd",
       "Forward Price",
       {{"N iterations", 4000}, {"Tesselation Size", 50}},
       1e-6},
      {"MC_JainOosterlee1ND",
       "Path Estimator",
       {{"Number Replication Calibration", 4000}, {"Number Replication", 8000}},
       1e-6},
      {"MC_LongstaffSchwartz_chaos", "Price", {{"N iterations", 20000}}, 0.01},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.method);
    PricingMethod *met = find_method(BSND_STDND_methods, c.method);
    ASSERT_NE(met, nullptr);
    ASSERT_EQ(run(*met, o,
                  [&](PricingMethod &m) {
                    for (const auto &[label, n] : c.sizes)
                      set_named_value(par_of(m, label), static_cast<double>(n), m.Name);
                  }),
              0);
    EXPECT_NEAR(res(*met, c.result), euro, c.tol * euro);
  }
}

// The stratification's maximum over cell averages turns the paths'
// sampling error into a bias; at its default paths the geometric call
// without dividends is within 0.5% of the European closed form (0.7% low
// here at 50,000 paths; 1% below the European price of the basket call).
TEST_F(BsndAmericanMcTest, StratificationAtItsDefaultPathsPricesTheGeometricCall) {
  const int d = 3;
  const double sigma = 0.25, rho = 0.3, r = std::log(1.05);
  set(Market{std::vector<double>(d, 100.0), std::vector<double>(d, sigma),
             std::vector<double>(d, 0.0), rho, 5});
  Option &o = option(STDND_CallGeomAmer_nd, 100, 1.0);
  const double var = sigma * sigma * (1 + (d - 1) * rho) / d, qg = 0.5 * (sigma * sigma - var);
  const double sg = std::sqrt(var);
  const double d1 = (r - qg + 0.5 * var) / sg, d2 = d1 - sg;
  auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  const double euro = 100 * std::exp(-qg) * N(d1) - 100 * std::exp(-r) * N(d2);
  PricingMethod *met = find_method(BSND_STDND_methods, "MC_BarraquandMartineau_ND");
  ASSERT_NE(met, nullptr);
  ASSERT_EQ(run(*met, o, [](PricingMethod &) {}), 0);
  EXPECT_NEAR(res(*met), euro, 0.005 * euro);
}

// Three assets with one date: the discounted mean payoff at maturity, which
// a plain simulation of the assets estimates independently; with ten dates
// the early exercise of the high-dividend call adds about 13 %. Generators
// other than the clock-seeded one repeat their price.
TEST_F(BsndAmericanMcTest, StochasticGridOfThreeAssets) {
  const Market k{{100, 100, 100}, {0.2, 0.2, 0.2}, {15, 15, 15}, 0.2, 5};
  set(k);
  Option &o = option(STDND_CallMaximumAmer_nd, 100, 1.0);
  const long paths = 10000;
  const double one = grid_price(o, paths, 1);
  std::mt19937_64 gen(11);
  std::normal_distribution<double> N01;
  const long n = 200000;
  const double r = std::log(1.05), q = std::log(1.15), T = 1.0;
  double sum = 0.0, sum2 = 0.0;
  for (long i = 0; i < n; i++) {
    const double c = N01(gen);
    double mx = 0.0;
    for (int j = 0; j < 3; j++) {
      const double z = std::sqrt(k.rho) * c + std::sqrt(1 - k.rho) * N01(gen), s = k.vol[j];
      mx = std::max(mx, k.spot[j] * std::exp((r - q - s * s / 2) * T + s * std::sqrt(T) * z));
    }
    const double y = std::max(mx - 100, 0.0);
    sum += y;
    sum2 += y * y;
  }
  const double mean = std::exp(-r * T) * sum / n;
  // The standard error of the method's own estimate.
  const double se = std::exp(-r * T) * std::sqrt((sum2 / n - sum * sum / n / n) / paths);
  EXPECT_NEAR(one, mean, 4 * se);
  const double ten = grid_price(o, paths, 10);
  EXPECT_GT(ten, one + 5 * se);
  EXPECT_LT(ten, 1.25 * one);
  for (int g : {0, 3, 6}) {
    SCOPED_TRACE(g);
    EXPECT_EQ(grid_price(o, 500, 4, g), grid_price(o, 500, 4, g));
  }
}

TEST_F(BsndAmericanMcTest, StochasticGridRefusesUnusableSizes) {
  set({{100, 100}, {0.2, 0.2}, {0, 0}, 0.0, 5});
  Option &o = option(STDND_CallMaximumAmer_nd, 100, 1.0);
  struct Case {
    long paths;
    int dates, degree;
  };
  for (const Case &c : {Case{0, 5, 3}, Case{100, 0, 3}, Case{100, 5, -1}}) {
    EXPECT_EQ(run(BSND_STDND_MC_JainOosterleeND, o,
                  [&](PricingMethod &m) {
                    par_value<long>(m, "N iterations") = c.paths;
                    par_value<int>(m, "Number of Exercise Dates") = c.dates;
                    par_value<int>(m, "Approximation order") = c.degree;
                  }),
              COMPUTATION_FAILED)
        << c.paths << " " << c.dates << " " << c.degree;
    EXPECT_EQ(res(BSND_STDND_MC_JainOosterleeND), 0.0);
  }
}

// ---------------------------------------------------------------- Malliavin

struct Estimate {
  int status;
  double price, error;
};

Estimate malliavin(Option &o, long paths, int dates) {
  PricingMethod &m = BSND_STDND_MC_MalliavinAmer;
  m.init = 0;
  m.Init(&m, &o);
  par_value<long>(m, "N iterations") = paths;
  par_value<int>(m, "Number of Exercise Dates") = dates;
  testing::internal::CaptureStdout();
  const int st = m.Compute(o.OptionParams, BSND_model.ModelParams, &m);
  testing::internal::GetCapturedStdout();
  return {st, res_value<double>(m, "Price"), res_value<double>(m, "Error")};
}

// Bermudan put of one asset on a binomial tree of n dates, each split into
// sub steps.
double bermudan_put(double S, double K, double sigma, double r, double q, double T, int n,
                    int sub) {
  const int steps = n * sub;
  const double dt = T / steps, u = std::exp(sigma * std::sqrt(dt)), dn = 1 / u;
  const double p = (std::exp((r - q) * dt) - dn) / (u - dn), disc = std::exp(-r * dt);
  std::vector<double> v(steps + 1);
  for (int i = 0; i <= steps; i++) v[i] = std::max(K - S * std::pow(u, 2 * i - steps), 0.0);
  for (int k = steps - 1; k >= 0; k--)
    for (int i = 0; i <= k; i++) {
      v[i] = disc * (p * v[i + 1] + (1 - p) * v[i]);
      if (k % sub == 0) v[i] = std::max(v[i], K - S * std::pow(u, 2 * i - k));
    }
  return v[0];
}

// One asset: the Bermudan put of a binomial tree within three reported
// errors; two independent assets: the put on the minimum within three
// errors of the two-asset lattice (a little below it, ten dates against the
// American price).
TEST_F(BsndAmericanMcTest, MalliavinAgainstLattices) {
  set({{100}, {0.2}, {0}, 0.0, 5});
  const double r = std::log(1.05);
  const Estimate one = malliavin(option(STDND_PutBasketAmer_nd, 100, 1.0), 1000, 10);
  ASSERT_EQ(one.status, 0);
  const double tree = bermudan_put(100, 100, 0.2, r, 0.0, 1.0, 10, 50);
  EXPECT_NEAR(one.price, tree, 3 * one.error);
  EXPECT_GT(one.error, 0.0);
  EXPECT_LT(one.error, 0.1 * tree);

  const Market two{{100, 100}, {0.2, 0.3}, {0, 0}, 0.0, 5};
  set(two);
  set_bs2d(two);
  const double lattice = bs2d_price(BS2D_STD2D_TR_BoyleEvnineGibbs, STD2D_PutMinimumAmer, 100);
  const Estimate pm = malliavin(option(STDND_PutMinimumAmer_nd, 100, 1.0), 1000, 10);
  ASSERT_EQ(pm.status, 0);
  EXPECT_NEAR(pm.price, lattice, 3 * pm.error + 0.01 * lattice);
}

// With one date there is no backward step: at the money the discounted mean
// payoff (the European put within its error), deep in the money the
// immediate payoff. A correlated model is refused.
TEST_F(BsndAmericanMcTest, MalliavinOneDateAndRefusals) {
  set({{100, 100}, {0.2, 0.2}, {0, 0}, 0.0, 5});
  Option &put = option(STDND_PutBasketAmer_nd, 100, 1.0);
  const Estimate atm = malliavin(put, 4000, 1);
  ASSERT_EQ(atm.status, 0);
  // The basket of two independent assets at 20 % is close to one asset at
  // 20 %/sqrt(2); a plain simulation gives the reference.
  std::mt19937_64 gen(5);
  std::normal_distribution<double> N01;
  const double r = std::log(1.05);
  double sum = 0.0;
  const long n = 400000;
  for (long i = 0; i < n; i++) {
    double b = 0.0;
    for (int j = 0; j < 2; j++) b += 50 * std::exp(r - 0.02 + 0.2 * N01(gen));
    sum += std::max(100 - b, 0.0);
  }
  EXPECT_NEAR(atm.price, std::exp(-r) * sum / n, 3 * atm.error);

  set({{50, 50}, {0.2, 0.2}, {0, 0}, 0.0, 5});
  EXPECT_EQ(malliavin(option(STDND_PutBasketAmer_nd, 100, 1.0), 1000, 1).price, 50.0);

  set({{100, 100}, {0.2, 0.2}, {0, 0}, 0.3, 5});
  EXPECT_EQ(malliavin(option(STDND_PutBasketAmer_nd, 100, 1.0), 100, 5).status, COMPUTATION_FAILED);
  set({{100, 100}, {0.2, 0.2}, {0, 0}, 0.0, 5});
  EXPECT_EQ(malliavin(option(STDND_PutBasketAmer_nd, 100, 1.0), 1, 5).status, COMPUTATION_FAILED);
  EXPECT_EQ(malliavin(option(STDND_PutBasketAmer_nd, 100, 1.0), 100, 0).status, COMPUTATION_FAILED);
  const Estimate a = malliavin(put, 300, 5), b = malliavin(put, 300, 5);
  EXPECT_EQ(a.price, b.price);
}

// The call on the maximum of two independent assets without dividends is
// never exercised early, so its value is the European closed form. At the
// method's default 5 dates and 4000 paths (the default is 6000) the price
// lies within three standard errors of it ("Error" is 1.96 of them); the
// exercise policy is chosen on kernel estimates of few effective paths, and
// with 100 dates its early exercises cost most of the value.
TEST_F(BsndAmericanMcTest, MalliavinAtItsDefaultSizesPricesTheCallOnTheMaximum) {
  const Market mk{{100, 100}, {0.2, 0.2}, {0, 0}, 0.0, 5};
  set(mk);
  set_bs2d(mk);
  const double euro = bs2d_price(BS2D_STD2D_CF_CallMax, STD2D_CallMaximumEuro, 0);
  Option &o = option(STDND_CallMaximumAmer_nd, 100, 1.0);
  PricingMethod &m = BSND_STDND_MC_MalliavinAmer;
  m.init = 0;
  m.Init(&m, &o);
  EXPECT_EQ(par_value<long>(m, "N iterations"), 6000);
  // The number of dates keeps the record's value, which other runs change.
  const Estimate e = malliavin(o, 4000, 5);
  ASSERT_EQ(e.status, 0);
  EXPECT_NEAR(e.price, euro, 3 * e.error / 1.96);
  const Estimate many = malliavin(o, 500, 100);
  ASSERT_EQ(many.status, 0);
  EXPECT_LT(many.price, euro - 3 * many.error);
}

// ---------------------------------------------------------------- backward equation

struct BsdeRun {
  int status;
  double price;
  std::vector<double> delta;
};

// Runs the method on o with the record as the session left it, after pars.
template <class F>
BsdeRun bsde(Option &o, F pars) {
  PricingMethod &m = BSND_STDND_MC_BSDE_Labart;
  m.Init(&m, &o);
  pars(m);
  testing::internal::CaptureStdout();
  const int st = m.Compute(o.OptionParams, BSND_model.ModelParams, &m);
  testing::internal::GetCapturedStdout();
  const KovaVect *d = res_value<KovaVect *>(m, "Delta");
  return {st, res_value<double>(m, "Price"), std::vector<double>(d->array, d->array + d->size)};
}

auto sizes(int points, int samples, double penal = -1) {
  return [=](PricingMethod &m) {
    par_value<int>(m, "Nb of Points") = points;
    par_value<int>(m, "nb of MC") = samples;
    if (penal >= 0) par_value<double>(m, "Penal") = penal;
  };
}

// The European basket call of two assets against the importance sampler,
// with positive deltas; "Penal" does not change a European price.
TEST_F(BsndAmericanMcTest, BsdeEuropeanBasketAgainstTheImportanceSampler) {
  set({{100, 100}, {0.2, 0.2}, {0, 0}, 0.0, 5});
  Option &call = option(STDND_CallBasketEuro_nd, 100, 1.0);
  PricingMethod &jd = BSND_STDND_MC_Jourdain_Davure;
  ASSERT_EQ(run(jd, call, [](PricingMethod &m) { par_value<int>(m, "N iterations") = 20000; }), 0);
  const double ref = res(jd), ref_err = res(jd, "Error Price");
  BSND_STDND_MC_BSDE_Labart.init = 0;
  // At 400 samples per point the last correction is about 1 % uncertain,
  // the standard error the method reports (it reported none).
  const BsdeRun a = bsde(call, sizes(200, 400));
  ASSERT_EQ(a.status, 0);
  EXPECT_NEAR(a.price, ref, 0.02 * ref + 3 * ref_err);
  const double error = res_value<double>(BSND_STDND_MC_BSDE_Labart, "Error Price");
  EXPECT_GT(error, 0.004 * ref);
  EXPECT_LT(error, 0.025 * ref);
  ASSERT_EQ(a.delta.size(), 2u);
  for (double x : a.delta) EXPECT_NEAR(x, 0.32, 0.1);
  const BsdeRun b = bsde(call, sizes(50, 50, 0.0)), c = bsde(call, sizes(50, 50, 3.0));
  EXPECT_EQ(b.price, c.price);
  EXPECT_EQ(b.delta, c.delta);
}

// In one session the American put priced after the European call is
// penalised: above the European put; with "Penal" 0 it is the European put
// itself. The point and sample counts are capped at 2000 and 30000.
TEST_F(BsndAmericanMcTest, BsdeAmericanPutAfterAEuropeanCallAndCaps) {
  set({{100, 100}, {0.2, 0.2}, {0, 0}, 0.0, 5});
  BSND_STDND_MC_BSDE_Labart.init = 0;
  ASSERT_EQ(bsde(option(STDND_CallBasketEuro_nd, 100, 1.0), sizes(50, 20)).status, 0);
  EXPECT_EQ(par_value<double>(BSND_STDND_MC_BSDE_Labart, "Penal"), 0.0);
  const BsdeRun amer = bsde(option(STDND_PutBasketAmer_nd, 100, 1.0), sizes(150, 200));
  EXPECT_EQ(par_value<double>(BSND_STDND_MC_BSDE_Labart, "Penal"), 1.5);
  const BsdeRun euro = bsde(option(STDND_PutBasketEuro_nd, 100, 1.0), sizes(150, 200));
  ASSERT_EQ(amer.status, 0);
  ASSERT_EQ(euro.status, 0);
  EXPECT_EQ(bsde(option(STDND_PutBasketAmer_nd, 100, 1.0), sizes(50, 50, 0)).price,
            bsde(option(STDND_PutBasketEuro_nd, 100, 1.0), sizes(50, 50)).price);
  EXPECT_GT(amer.price, euro.price + 0.05);
  for (double x : euro.delta) EXPECT_LT(x, 0.0);

  // The caps, on one asset to keep the samples cheap.
  set({{100}, {0.2}, {0}, 0.0, 5});
  Option &o = option(STDND_PutBasketEuro_nd, 100, 1.0);
  EXPECT_EQ(bsde(o, sizes(5000, 1)).price, bsde(o, sizes(2000, 1)).price);
  EXPECT_EQ(bsde(o, sizes(1, 50000)).price, bsde(o, sizes(1, 30000)).price);
  EXPECT_EQ(bsde(o, sizes(0, 10)).status, COMPUTATION_FAILED);
  EXPECT_EQ(bsde(o, sizes(10, 0)).status, COMPUTATION_FAILED);
}

// Counts whose work would run past a minute are refused before any
// simulation, each with the count at fault: the exercise dates of the
// regression and kernel methods, the grid sample and cells of the
// quantisation method, the samples of the expansion method (points of 500).
TEST_F(BsndAmericanMcTest, CountsPastAMinuteAreRefusedBeforeSimulating) {
  set({{100, 100, 100}, {0.2, 0.2, 0.2}, {0, 0, 0}, 0.0, 5});
  Option &amer = option(STDND_PutBasketAmer_nd, 100, 1.0);
  struct Case {
    PricingMethod *met;
    const char *param;
    int value;
  };
  const Case cases[] = {
      {&BSND_STDND_MC_TsitsiklisVanRoyND, "Number of Exercise Dates", 2147483647},
      {&BSND_STDND_MC_MalliavinAmer, "Number of Exercise Dates", 2147483647},
      {&BSND_STDND_MC_MalliavinAmer, "Number of Exercise Dates", 200},
      {&BSND_STDND_MC_BarraquandMartineauND, "Size of grid initialising sample", 2147483647},
      {&BSND_STDND_MC_BarraquandMartineauND, "Number of Cells", 2147483647},
      {&BSND_STDND_MC_BarraquandMartineauND, "Number of Exercise Dates", 2147483647},
      {&BSND_STDND_MC_BSDE_Labart, "nb of MC", 20000},
  };
  for (const Case &c : cases) {
    PricingMethod &m = *c.met;
    m.init = 0;
    m.Init(&m, &amer);
    par_value<int>(m, c.param) = c.value;
    testing::internal::CaptureStdout();
    const int st = m.Compute(amer.OptionParams, BSND_model.ModelParams, &m);
    const std::string err = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, COMPUTATION_FAILED) << c.met->Name << " " << c.param;
    EXPECT_NE(err.find(std::string("\"") + c.param + "\" is"), std::string::npos) << err;
    EXPECT_NE(err.find("over a minute"), std::string::npos) << err;
  }
}

}  // namespace

// The dual method's progress lines are not worded as results: the output of
// its computation holds no line "<label>: <number>", so the price the
// framework prints after it is the only one a reader of the output finds.
TEST_F(BsndAmericanMcTest, DualMethodPrintsNoProgressLineReadAsAResult) {
  set({{100, 100, 100}, {0.2, 0.2, 0.2}, {0, 0, 0}, 0.0, 5});
  Option &put = option(STDND_PutBasketAmer_nd, 100, 1.0);
  PricingMethod &m = BSND_STDND_MC_Davure_dual;
  m.init = 0;
  m.Init(&m, &put);
  auto named = [](VAR *list, const char *name) {
    while (list->Vtype != 0 && std::string(list->Vname) != name) list++;
    return list;
  };
  VAR *paths = named(m.Par, "N iterations");
  ASSERT_NE(paths->Vtype, 0);
  paths->Vvalue.V_INT = 2000;
  testing::internal::CaptureStdout();
  ASSERT_EQ(m.Compute(put.OptionParams, BSND_model.ModelParams, &m), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("degrees of freedom"), std::string::npos) << out;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.rfind(": ");
    if (colon == std::string::npos) continue;
    char *end = nullptr;
    const std::string value = line.substr(colon + 2);
    std::strtod(value.c_str(), &end);
    EXPECT_FALSE(!value.empty() && end != nullptr && *end == '\0') << "reads as a result: " << line;
  }
  EXPECT_GT(named(m.Res, "Price")->Vvalue.V_DOUBLE, 0);
}
