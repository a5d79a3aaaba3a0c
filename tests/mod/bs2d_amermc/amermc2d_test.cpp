// The American Monte Carlo methods of the two-asset Black-Scholes pricing:
// prices against a four-branch binomial lattice written here (Bermudan on
// the methods' own exercise dates, American for the overall check),
// European limits against the closed forms, the extrapolation from explicit
// runs, reproducibility, the edge cases of one exercise date, and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_regression/bermudan.h"
#include "kova/kova_rand.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_amer_mc.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/BS2D/bs2d.h"
#include "opt/STD2D/STD2D.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

struct Market {
  double S1, sigma1, D1, S2, sigma2, D2, rho, R;
};
const Market kDefaults{100, 0.2, 0, 100, 0.2, 0, 0, 5};
// Correlated, unequal assets with dividends, so that calls are exercised
// early too.
const Market kSkewed{100, 0.3, 6, 95, 0.2, 4, 0.5, 4};

// Four-branch binomial lattice of the two log-prices (each asset moves up or
// down by sigma_k sqrt(h); the branch weights match the drifts and the
// correlation), exercise allowed every `every` steps (0: never before
// maturity, 1: American).
double lattice(const Market &mk, double T, int steps, int every,
               const std::function<double(double, double)> &payoff) {
  const double r = std::log(1 + mk.R / 100), q1 = std::log(1 + mk.D1 / 100),
               q2 = std::log(1 + mk.D2 / 100);
  const double h = T / steps, sq = std::sqrt(h);
  const double u1 = std::exp(mk.sigma1 * sq), u2 = std::exp(mk.sigma2 * sq);
  const double a = (r - q1 - mk.sigma1 * mk.sigma1 / 2) / mk.sigma1 * sq;
  const double b = (r - q2 - mk.sigma2 * mk.sigma2 / 2) / mk.sigma2 * sq;
  const double disc = std::exp(-r * h);
  const double puu = disc * (1 + mk.rho + a + b) / 4, pud = disc * (1 - mk.rho + a - b) / 4;
  const double pdu = disc * (1 - mk.rho - a + b) / 4, pdd = disc * (1 + mk.rho - a - b) / 4;
  // Powers u^k for k = -steps .. steps.
  std::vector<double> pw1(2 * steps + 1), pw2(2 * steps + 1);
  for (int k = -steps; k <= steps; k++) {
    pw1[k + steps] = mk.S1 * std::pow(u1, k);
    pw2[k + steps] = mk.S2 * std::pow(u2, k);
  }
  auto price1 = [&](int n, int i) { return pw1[2 * i - n + steps]; };
  auto price2 = [&](int n, int j) { return pw2[2 * j - n + steps]; };
  const int w = steps + 1;
  std::vector<double> v(static_cast<size_t>(w) * w);
  for (int i = 0; i <= steps; i++)
    for (int j = 0; j <= steps; j++) v[i * w + j] = payoff(price1(steps, i), price2(steps, j));
  for (int n = steps - 1; n >= 0; n--) {
    const bool exercise = every > 0 && n % every == 0;
    for (int i = 0; i <= n; i++)
      for (int j = 0; j <= n; j++) {
        double c = puu * v[(i + 1) * w + j + 1] + pud * v[(i + 1) * w + j] +
                   pdu * v[i * w + j + 1] + pdd * v[i * w + j];
        if (exercise) c = std::max(c, payoff(price1(n, i), price2(n, j)));
        v[i * w + j] = c;
      }
  }
  return v[0];
}

double put_min(double K, double x, double y) { return std::max(K - std::min(x, y), 0.0); }
double call_max(double K, double x, double y) { return std::max(std::max(x, y) - K, 0.0); }

class AmerMc2dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS2D_model, {STD2D_family});
    set(kDefaults);
  }
  static double &par(const char *label) { return model_par<double>(BS2D_model, label); }
  static void set(const Market &m) {
    par("Current Date") = 0;
    par("Spot 1") = m.S1;
    par("Volatility 1") = m.sigma1;
    par("Annual Dividend Rate 1") = m.D1;
    par("Spot 2") = m.S2;
    par("Volatility 2") = m.sigma2;
    par("Annual Dividend Rate 2") = m.D2;
    par("Correlation") = m.rho;
    par("Annual Interest Rate") = m.R;
  }
  struct Run {
    int status;
    double price, delta1, delta2;
  };
  // The method at its defaults, then the parameters named set to the values
  // given.
  static Run run(PricingMethod &met, Option *opt, const std::vector<NamedValue> &settings = {}) {
    met.init = 0;
    met.Init(&met, opt);
    set_pars(met, settings);
    mark_results(met);
    const int status = met.Compute(opt->OptionParams, BS2D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta1"),
            res_value<double>(met, "Delta2")};
  }
};

// The parameters' labels, as the records list them: the exercise dates of
// the cells and mesh methods, of the Malliavin method and of the kernel
// method are labelled differently.
constexpr const char *kPaths = "N iterations", *kGenerator = "RandomGenerator",
                     *kDelta = "Delta Increment Rel";
constexpr const char *kCells = "Number of Cells", *kGrid = "Size of grid initialising sample",
                     *kMesh = "Mesh Size";
constexpr const char *kDates = "Number of Exercise Dates (0->Geske Johnson Formulae)",
                     *kLrDates = "Number of Exercise Dates ",
                     *kBrsDates = "Number of Exercise Dates";

TEST_F(AmerMc2dTest, MethodsAreOfferedForTheOptionsTheyPrice) {
  for (const char *name : {"MC_BarraquandMartineau2d", "MC_BroadieGlassermann2d",
                           "MC_LionsRegnier2d", "MC_BartyRoyStrugarek2d"})
    EXPECT_NE(find_method(BS2D_STD2D_methods, name), nullptr) << name;
  for (Option **o = STD2D_family; *o != nullptr; o++) {
    const bool amer = (*o)->OptionParams[STD2D_EXERCISE].Vvalue.V_INT == 1;
    const bool putmin = std::string((*o)->Name) == "PutMinimumAmer";
    for (PricingMethod *m : {&BS2D_STD2D_MC_BarraquandMartineau2D,
                             &BS2D_STD2D_MC_BroadieGlassermann2D, &BS2D_STD2D_MC_BGRS2D})
      EXPECT_EQ(m->ChkOpt(*o, &BS2D_model), amer ? 0 : 1) << m->Name << " " << (*o)->Name;
    EXPECT_EQ(BS2D_STD2D_MC_LionsRegnier2D.ChkOpt(*o, &BS2D_model), putmin ? 0 : 1) << (*o)->Name;
  }
}

// At their defaults the cell, Malliavin and kernel methods price the
// American put on the minimum within 3 % of the American lattice price, and
// within their own error of the Bermudan price on their exercise dates. (The
// mesh's high estimator needs far more than its default 200 points in two
// dimensions; it has a test of its own below.)
TEST_F(AmerMc2dTest, PutOnTheMinimumAtDefaultsAgreesWithTheLattice) {
  const double K = 100, T = 1;
  auto f = [&](double x, double y) { return put_min(K, x, y); };
  const double american = lattice(kDefaults, T, 240, 1, f);
  struct Case {
    PricingMethod *met;
    int periods;  // exercise periods of the default dates
    double tol;   // relative, against the Bermudan lattice
  } cases[] = {{&BS2D_STD2D_MC_BarraquandMartineau2D, 9, 0.02},
               {&BS2D_STD2D_MC_LionsRegnier2D, 10, 0.025},
               {&BS2D_STD2D_MC_BGRS2D, 9, 0.03}};
  for (const Case &c : cases) {
    const double bermudan = lattice(kDefaults, T, c.periods * 20, 20, f);
    const Run r = run(*c.met, &STD2D_PutMinimumAmer);
    ASSERT_EQ(r.status, 0) << c.met->Name;
    EXPECT_NEAR(r.price, american, 0.03 * american) << c.met->Name;
    EXPECT_NEAR(r.price, bermudan, c.tol * bermudan) << c.met->Name;
    // Puts on the minimum fall in both spots, by symmetry alike.
    EXPECT_LT(r.delta1, 0) << c.met->Name;
    EXPECT_LT(r.delta2, 0) << c.met->Name;
  }
}

// Correlated assets with dividends: the call on the maximum, exercised
// early, against the Bermudan lattice on the same dates.
TEST_F(AmerMc2dTest, CorrelatedCallOnTheMaximumAgreesWithTheBermudanLattice) {
  set(kSkewed);
  const double K = 100, T = 1;
  const double bermudan =
      lattice(kSkewed, T, 9 * 20, 20, [&](double x, double y) { return call_max(K, x, y); });
  const double european =
      lattice(kSkewed, T, 180, 0, [&](double x, double y) { return call_max(K, x, y); });
  ASSERT_GT(bermudan, european + 0.1);  // early exercise matters here
  struct Case {
    PricingMethod *met;
    std::vector<NamedValue> settings;
    double tol;
  } cases[] = {{&BS2D_STD2D_MC_BarraquandMartineau2D, {}, 0.03},
               // The kernel estimate converges slowly from above (3.4 % at
               // these 50,000 iterations).
               {&BS2D_STD2D_MC_BGRS2D, {}, 0.045}};
  for (const Case &c : cases) {
    const Run r = run(*c.met, &STD2D_CallMaximumAmer, c.settings);
    ASSERT_EQ(r.status, 0) << c.met->Name;
    EXPECT_NEAR(r.price, bermudan, c.tol * bermudan) << c.met->Name;
    EXPECT_GT(r.delta1, 0) << c.met->Name;
    EXPECT_GT(r.delta2, 0) << c.met->Name;
  }
}

// Without dividends the call on the maximum is never exercised early: at
// its default paths the stratified chain gives the European price (the
// sampling error of the cell averages, lifted by the maximum, left it 1.1%
// low at 20,000 paths).
TEST_F(AmerMc2dTest, StratifiedCallWithoutDividendsAtDefaultsIsTheEuropeanPrice) {
  const double european =
      lattice(kDefaults, 1.0, 180, 0, [&](double x, double y) { return call_max(100, x, y); });
  const Run r = run(BS2D_STD2D_MC_BarraquandMartineau2D, &STD2D_CallMaximumAmer);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.price, european, 0.005 * european);
}

// With two dates and no exercise at the start, both one-run functions give
// a European price: the cell chain the discounted mean payoff, the mesh's
// two estimators the discounted mean payoff of independent samples. Each is
// within four standard errors of the closed form.
TEST_F(AmerMc2dTest, TwoDatesWithoutStartExerciseGiveTheEuropeanPrice) {
  set(kSkewed);
  const Bs2dInputs in = bs2d_inputs(STD2D_PutMinimumAmer.OptionParams, BS2D_model.ModelParams);
  double E, e1, e2;
  PutMinAn({in.m.S1, in.m.S2, in.K(), in.T, in.m.r, in.m.q1, in.m.q2, in.m.sigma1, in.m.sigma2,
            in.m.rho},
           &E, &e1, &e2);
  // Standard deviation of the discounted payoff, from the lattice's second
  // moment.
  const double second = lattice(kSkewed, in.T, 200, 0, [&](double x, double y) {
    const double p = put_min(in.K(), x, y);
    return p * p * std::exp(-in.m.r * in.T);
  });
  const double sd = std::sqrt(second - E * E);
  const long N = 20000;
  const int b = 4000;
  ASSERT_EQ(kova_rand_init(0, 1, N), 0);
  double cells = 0, mesh = 0, low = 0, high = 0;
  ASSERT_EQ(bs2d_cells_run(&cells, in, {N, 0, 2, in.m.S1, in.m.S2, 1}, 50, 20), 0);
  ASSERT_EQ(bs2d_mesh_run(&mesh, in, {N, 0, 2, in.m.S1, in.m.S2, 1}, b, &low, &high), 0);
  EXPECT_NEAR(cells, E, 4 * sd / std::sqrt(N));
  EXPECT_NEAR(low, E, 4 * sd / std::sqrt(N));
  EXPECT_NEAR(high, E, 4 * sd / std::sqrt(b));
  EXPECT_DOUBLE_EQ(mesh, 0.5 * (low + high));
}

// Strongly correlated assets of unequal volatility: the Malliavin method's
// price and deltas against the Bermudan lattice on its ten periods (deltas
// by central differences of the lattice). The conditioning variables take
// the first Brownian motion out of the second asset, which is what keeps the
// second delta right.
TEST_F(AmerMc2dTest, MalliavinPriceAndDeltasOnCorrelatedAssetsAgreeWithTheLattice) {
  const Market mk{100, 0.4, 0, 100, 0.2, 0, 0.8, 5};
  set(mk);
  auto f = [](double x, double y) { return put_min(100, x, y); };
  auto berm = [&](double S1, double S2) {
    Market b = mk;
    b.S1 = S1;
    b.S2 = S2;
    return lattice(b, 1, 200, 20, f);
  };
  const double price = berm(100, 100);
  const double d1 = (berm(101, 100) - berm(99, 100)) / 2;
  const double d2 = (berm(100, 101) - berm(100, 99)) / 2;
  const Run r = run(BS2D_STD2D_MC_LionsRegnier2D, &STD2D_PutMinimumAmer);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.price, price, 0.01 * price);
  EXPECT_NEAR(r.delta1, d1, 0.03);
  EXPECT_NEAR(r.delta2, d2, 0.02);
}

// The mesh price is the mean of its estimators, so it lies between them.
// The high estimator is biased upwards (the maximum of noisy continuation
// estimates) and the low one downwards (a suboptimal exercise rule): as the
// mesh grows the high estimator falls and both close in on the Bermudan
// lattice price (correlated assets, so the density's cross term counts).
TEST_F(AmerMc2dTest, MeshEstimatorsBracketThePriceAndConvergeAsTheMeshGrows) {
  set(kSkewed);
  const Bs2dInputs in = bs2d_inputs(STD2D_PutMinimumAmer.OptionParams, BS2D_model.ModelParams);
  const double bermudan =
      lattice(kSkewed, in.T, 3 * 60, 60, [](double x, double y) { return put_min(100, x, y); });
  const long N = 4000;
  const int n = 4;  // three periods
  ASSERT_EQ(kova_rand_init(0, 1, N), 0);
  double high_small = 0;
  for (int b : {100, 1600}) {
    double price = 0, low = 0, high = 0;
    ASSERT_EQ(bs2d_mesh_run(&price, in, {N, 0, n, in.m.S1, in.m.S2, 0}, b, &low, &high), 0);
    EXPECT_DOUBLE_EQ(price, 0.5 * (low + high));
    EXPECT_LE(std::min(low, high), price);
    EXPECT_LE(price, std::max(low, high));
    if (b == 100) {
      high_small = high;
      EXPECT_GT(high, bermudan * 1.03);
    } else {
      EXPECT_LT(high, high_small);
      EXPECT_NEAR(high, bermudan, 0.03 * bermudan);
      EXPECT_NEAR(low, bermudan, 0.03 * bermudan);
    }
  }
}

// The mesh at its record's default sizes (fewer low-estimator paths) on the
// exchange option, which is never exercised early without dividends: both
// estimators within 3 % of the closed form. The high estimator's upward
// errors add up over the dates: with 200 points and 20 dates it was near
// twice the value.
TEST_F(AmerMc2dTest, MeshAtItsDefaultSizesPricesTheExchangeOption) {
  const Bs2dInputs in = bs2d_inputs(STD2D_ExchangeAmer.OptionParams, BS2D_model.ModelParams);
  PricingMethod &met = BS2D_STD2D_MC_BroadieGlassermann2D;
  met.init = 0;
  met.Init(&met, &STD2D_ExchangeAmer);
  const int b = par_value<int>(met, kMesh), n = par_value<int>(met, kDates);
  double E = 0, e1 = 0, e2 = 0;
  ExchangeAn(&E, &e1, &e2, in.m.S1, in.m.S2, in.K(), in.T, in.m.q1, in.m.q2, in.m.sigma1,
             in.m.sigma2, in.m.rho);
  const long N = 2000;
  ASSERT_EQ(kova_rand_init(1, 1, N), 0);
  double price = 0, low = 0, high = 0;
  ASSERT_EQ(bs2d_mesh_run(&price, in, {N, 1, n, in.m.S1, in.m.S2, 0}, b, &low, &high), 0);
  EXPECT_NEAR(high, E, 0.03 * E);
  EXPECT_NEAR(low, E, 0.03 * E);
}

// With many dates the kernel method's first sweep meets every date still
// empty, and each date learns the next one's update: a learning rate above
// 1 would compound its overshoot along the dates (the exchange option,
// worth its European 26.96, priced at 38.4 on 80 dates with 10,000
// iterations, 43.5 on 100 dates with 50,000). The estimate stays
// within its kernel smoothing's high bias of the European value.
TEST_F(AmerMc2dTest, KernelMethodWithManyDatesStaysNearTheExchangeValue) {
  const Bs2dInputs in = bs2d_inputs(STD2D_ExchangeAmer.OptionParams, BS2D_model.ModelParams);
  double E = 0, e1 = 0, e2 = 0;
  ExchangeAn(&E, &e1, &e2, in.m.S1, in.m.S2, in.K(), in.T, in.m.q1, in.m.q2, in.m.sigma1,
             in.m.sigma2, in.m.rho);
  const Run r = run(BS2D_STD2D_MC_BGRS2D, &STD2D_ExchangeAmer, {{kPaths, 10000}, {kBrsDates, 80}});
  ASSERT_EQ(r.status, 0);
  EXPECT_GT(r.price, E);
  EXPECT_LT(r.price, 1.12 * E);
}

// With "Number of Exercise Dates" 0 the price and the first delta are the
// extrapolation of explicit runs with 4, 3 and 2 dates and no exercise at
// the start, drawn from one stream in the method's order: every starting
// point 4, 3, 2 for the cells; the base point 4, 3, 2 and the shifted ones
// 2, 3, 4 for the mesh.
TEST_F(AmerMc2dTest, ZeroDatesGiveTheExtrapolationOfExplicitRuns) {
  const Bs2dInputs in = bs2d_inputs(STD2D_PutMinimumAmer.OptionParams, BS2D_model.ModelParams);
  const long N = 2000;
  const double delta = 0.1;
  const double S1 = in.m.S1, S2 = in.m.S2;
  using RunFn = std::function<int(double *, int, double, double)>;
  struct Case {
    PricingMethod *met;
    std::vector<NamedValue> settings;
    RunFn one;
    bool shifted_increasing;
  } cases[] = {
      {&BS2D_STD2D_MC_BarraquandMartineau2D,
       {{kPaths, double(N)}, {kCells, 20}, {kGrid, 30}, {kDates, 0}},
       [&](double *p, int n, double x1, double x2) {
         return bs2d_cells_run(p, in, {N, 0, n, x1, x2, 1}, 20, 30);
       },
       false},
      {&BS2D_STD2D_MC_BroadieGlassermann2D,
       {{kPaths, double(N)}, {kMesh, 50}, {kDates, 0}},
       [&](double *p, int n, double x1, double x2) {
         return bs2d_mesh_run(p, in, {N, 0, n, x1, x2, 1}, 50);
       },
       true},
  };
  for (const Case &c : cases) {
    const Run r = run(*c.met, &STD2D_PutMinimumAmer, c.settings);
    ASSERT_EQ(r.status, 0) << c.met->Name;
    ASSERT_EQ(kova_rand_init(0, 1, N), 0);
    double W[2][5];
    for (int p = 0; p < 2; p++) {
      const double x1 = p == 0 ? S1 : S1 * (1 + delta);
      for (int k = 0; k < 3; k++) {
        const int n = (p == 1 && c.shifted_increasing) ? 2 + k : 4 - k;
        ASSERT_EQ(c.one(&W[p][n], n, x1, S2), 0);
      }
    }
    const double v0 = W[0][4] + 3.5 * (W[0][4] - W[0][3]) - 0.5 * (W[0][3] - W[0][2]);
    const double v1 = W[1][4] + 3.5 * (W[1][4] - W[1][3]) - 0.5 * (W[1][3] - W[1][2]);
    EXPECT_DOUBLE_EQ(r.price, v0) << c.met->Name;
    EXPECT_NEAR(r.delta1, (v1 - v0) / (S1 * delta), 1e-9) << c.met->Name;
  }
}

// The same generator gives the same results, run after run.
TEST_F(AmerMc2dTest, RunsAreReproducible) {
  struct Case {
    PricingMethod *met;
    std::vector<NamedValue> settings;
  } cases[] = {{&BS2D_STD2D_MC_BarraquandMartineau2D, {{kPaths, 2000}}},
               {&BS2D_STD2D_MC_BroadieGlassermann2D, {{kPaths, 500}, {kMesh, 30}, {kDates, 5}}},
               {&BS2D_STD2D_MC_LionsRegnier2D, {{kPaths, 200}, {kLrDates, 4}}},
               {&BS2D_STD2D_MC_BGRS2D, {{kPaths, 2000}}}};
  for (const Case &c : cases) {
    const Run a = run(*c.met, &STD2D_PutMinimumAmer, c.settings);
    const Run b = run(*c.met, &STD2D_PutMinimumAmer, c.settings);
    ASSERT_EQ(a.status, 0) << c.met->Name;
    EXPECT_EQ(a.price, b.price) << c.met->Name;
    EXPECT_EQ(a.delta1, b.delta1) << c.met->Name;
    EXPECT_EQ(a.delta2, b.delta2) << c.met->Name;
  }
}

// One exercise date: the Malliavin method returns the larger of the
// European price and the payoff with the European deltas; the kernel method
// returns the payoff with central-difference deltas of the payoff.
TEST_F(AmerMc2dTest, OneExerciseDateGivesTheEuropeanOrTheImmediateValue) {
  const Bs2dInputs in0 = bs2d_inputs(STD2D_PutMinimumAmer.OptionParams, BS2D_model.ModelParams);
  struct Spots {
    double S1, S2;
  } spots[] = {{100, 100}, {70, 90}};
  for (const Spots &s : spots) {
    par("Spot 1") = s.S1;
    par("Spot 2") = s.S2;
    double E, e1, e2;
    PutMinAn({s.S1, s.S2, 100, in0.T, in0.m.r, 0, 0, 0.2, 0.2, 0}, &E, &e1, &e2);
    const double h = put_min(100, s.S1, s.S2);
    const Run lr = run(BS2D_STD2D_MC_LionsRegnier2D, &STD2D_PutMinimumAmer, {{kLrDates, 1}});
    ASSERT_EQ(lr.status, 0);
    EXPECT_DOUBLE_EQ(lr.price, std::max(E, h)) << s.S1;
    EXPECT_DOUBLE_EQ(lr.delta1, e1);
    EXPECT_DOUBLE_EQ(lr.delta2, e2);
    const Run brs = run(BS2D_STD2D_MC_BGRS2D, &STD2D_PutMinimumAmer, {{kBrsDates, 1}});
    ASSERT_EQ(brs.status, 0);
    EXPECT_DOUBLE_EQ(brs.price, h);
    const double d = 0.1;
    EXPECT_DOUBLE_EQ(
        brs.delta1,
        (put_min(100, s.S1 * (1 + d), s.S2) - put_min(100, s.S1 * (1 - d), s.S2)) / (2 * d * s.S1));
  }
  // The deep in-the-money case is exercised at once.
  EXPECT_GT(put_min(100, 70, 90), 0);
}

// The fast Gauss transform: nodes per power-of-two bandwidth, a kernel at a
// cell centre reproduced exactly, many kernels of several bandwidths within
// the expansion's truncation of the direct sum, centres outside the square
// dropped.
TEST(Bs2dGaussTransform, NodesAndValuesFollowTheKernelSum) {
  Bs2dIfgt F;
  const double y0[2] = {0.3, 0.6};
  EXPECT_EQ(bs2d_ifgt_eval(F, y0), 0.0);

  // The first bandwidth is the base; later ones are its powers of two.
  const double out[2] = {1.2, 0.5};
  bs2d_ifgt_add_kernel(F, out, 1.0, 5.0);
  ASSERT_EQ(F.nodes.size(), 1u);
  EXPECT_EQ(F.h0, 1.0);
  EXPECT_EQ(F.nodes[0].n_c, 1);
  EXPECT_EQ(bs2d_ifgt_eval(F, y0), 0.0);  // the kernel outside was dropped
  const double centre[2] = {0.25, 0.75};
  bs2d_ifgt_add_kernel(F, centre, 0.2, 2.0);  // bandwidth 0.25, 2 x 2 cells
  bs2d_ifgt_add_kernel(F, centre, 0.3, 0.0);  // bandwidth 0.5, one cell
  ASSERT_EQ(F.nodes.size(), 3u);
  EXPECT_EQ(F.nodes[1].h, 0.25);
  EXPECT_EQ(F.nodes[1].n_c, 2);
  EXPECT_EQ(F.nodes[2].h, 0.5);
  // A kernel at a cell centre has only its constant term: exact.
  const double y[2] = {0.4, 0.6};
  EXPECT_NEAR(bs2d_ifgt_eval(F, y), 2.0 * std::exp(-(0.15 * 0.15 + 0.15 * 0.15) / 0.0625), 1e-14);

  // Many kernels of falling bandwidths (1 down to 0.07).
  Bs2dIfgt G;
  struct Kernel {
    double x[2], h, w;
  };
  std::vector<Kernel> ks;
  unsigned long seed = 12345;
  auto uni = [&] {
    seed = seed * 6364136223846793005UL + 1442695040888963407UL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  double total = 0;
  for (int i = 0; i < 200; i++) {
    const double eps = std::pow(i + 1.0, -0.5);
    Kernel k{{uni(), uni()}, 0, uni() * 2 - 1};
    bs2d_ifgt_add_kernel(G, k.x, eps, k.w);
    for (const Bs2dIfgtNode &nd : G.nodes)
      if (eps <= nd.h && eps > nd.h / 2) k.h = nd.h;
    ASSERT_GT(k.h, 0);
    ks.push_back(k);
    total += std::fabs(k.w);
  }
  EXPECT_GE(G.nodes.size(), 3u);
  double worst = 0;
  for (int i = 0; i < 100; i++) {
    const double p[2] = {uni(), uni()};
    double direct = 0;
    for (const Kernel &k : ks) {
      const double d0 = p[0] - k.x[0], d1 = p[1] - k.x[1];
      direct += k.w * std::exp(-(d0 * d0 + d1 * d1) / (k.h * k.h));
    }
    worst = std::max(worst, std::fabs(bs2d_ifgt_eval(G, p) - direct));
  }
  // Cells more than one away hold kernels at least 2h off, e^-4 of their
  // weight at most, and they cancel in part.
  EXPECT_LT(worst, 0.01 * total) << worst / total;
}

// Values that would divide by zero, size nothing or draw from a
// quasi-random stream are refused.
TEST_F(AmerMc2dTest, UnusableParametersAreRefused) {
  struct Case {
    PricingMethod *met;
    std::vector<NamedValue> settings;
  } cases[] = {
      {&BS2D_STD2D_MC_BarraquandMartineau2D, {{kDates, 1}}},
      {&BS2D_STD2D_MC_BarraquandMartineau2D, {{kCells, 0}}},
      {&BS2D_STD2D_MC_BarraquandMartineau2D, {{kGrid, 0}}},
      {&BS2D_STD2D_MC_BarraquandMartineau2D, {{kDelta, 0}}},
      {&BS2D_STD2D_MC_BarraquandMartineau2D, {{kDates, -3}}},
      {&BS2D_STD2D_MC_BroadieGlassermann2D, {{kDates, 1}}},
      {&BS2D_STD2D_MC_BroadieGlassermann2D, {{kMesh, 0}}},
      {&BS2D_STD2D_MC_BroadieGlassermann2D, {{kDelta, 0}}},
      {&BS2D_STD2D_MC_LionsRegnier2D, {{kLrDates, 0}}},
      {&BS2D_STD2D_MC_LionsRegnier2D, {{kPaths, 0}}},
      {&BS2D_STD2D_MC_LionsRegnier2D, {{kGenerator, 11}}},
      {&BS2D_STD2D_MC_BGRS2D, {{kBrsDates, 0}}},
      {&BS2D_STD2D_MC_BGRS2D, {{kDelta, 0}}},
      {&BS2D_STD2D_MC_BGRS2D, {{kPaths, 4}}},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStdout();
    const Run r = run(*c.met, &STD2D_PutMinimumAmer, c.settings);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << c.met->Name << " " << c.settings.begin()->name;
  }
  // Perfect correlation leaves no transition density and no weights.
  par("Correlation") = 1;
  EXPECT_EQ(run(BS2D_STD2D_MC_BroadieGlassermann2D, &STD2D_PutMinimumAmer).status,
            COMPUTATION_FAILED);
  EXPECT_EQ(run(BS2D_STD2D_MC_LionsRegnier2D, &STD2D_PutMinimumAmer).status, COMPUTATION_FAILED);
}

// The standard error that the American methods without a plain mean of
// path prices report, against the scatter of their prices over five
// pseudo-random generators at reduced sizes: the stratification's and the
// mesh's from independent sections of their samples, the quantization's
// from the payments of its paths, the stochastic approximation's from
// batches of its targets. They reported none.
TEST_F(AmerMc2dTest, ReportedErrorsMatchTheScatterOverGenerators) {
  struct Case {
    PricingMethod *m;
    std::vector<NamedValue> sizes;
  };
  const Case cases[] = {
      {&BS2D_STD2D_MC_BarraquandMartineau2D, {{"N iterations", 20000}}},
      {&BS2D_STD2D_MC_RandomQuantization2D, {{"N iterations", 5000}, {"Tesselation Size", 100}}},
      {&BS2D_STD2D_MC_BroadieGlassermann2D, {{"N iterations", 2000}, {"Mesh Size", 200}}},
      {&BS2D_STD2D_MC_BGRS2D, {{"N iterations", 10000}}},
  };
  for (const Case &c : cases) {
    std::vector<double> prices;
    double mean = 0, mean_error = 0;
    for (int gen : {1, 2, 3, 4, 6}) {
      c.m->init = 0;
      c.m->Init(c.m, &STD2D_PutMinimumAmer);
      set_pars(*c.m, c.sizes);
      par_value<int>(*c.m, "RandomGenerator") = gen;
      mark_results(*c.m);
      testing::internal::CaptureStdout();
      const int status =
          c.m->Compute(STD2D_PutMinimumAmer.OptionParams, BS2D_model.ModelParams, c.m);
      testing::internal::GetCapturedStdout();
      ASSERT_EQ(status, 0) << c.m->Name;
      const double price = res_value<double>(*c.m, "Price");
      prices.push_back(price);
      mean += price / 5;
      mean_error += res_value<double>(*c.m, "Error Price") / 5;
    }
    double scatter = 0;
    for (double p : prices) scatter += (p - mean) * (p - mean) / 4;
    scatter = std::sqrt(scatter);
    EXPECT_GT(mean_error, 0.0) << c.m->Name;
    EXPECT_GT(scatter, 0.3 * mean_error) << c.m->Name << " " << scatter;
    EXPECT_LT(scatter, 2.5 * mean_error) << c.m->Name << " " << scatter;
  }
}

}  // namespace
