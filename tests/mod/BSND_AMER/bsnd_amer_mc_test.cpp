// The American Monte Carlo methods of BSND_STDND (regression, value
// regression, stratification, stochastic mesh, primal-dual) against
// one-asset binomial lattices, the lattice of the geometric-mean asset, the
// immediate-exercise limit and their own internal identities; the
// regression's standard error against the scatter over generators.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_ops.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"
#include "mod/BSND/BSND_STDND/bsnd_amer_mc.h"
#include "mod/BSND/BSND_STDND/bsnd_closed_forms.h"
#include "mod/BSND/BSND_STDND/bsnd_simulation.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "opt/STDND/STDND.h"
#include "tests/catalogue_lookup.h"

namespace {

BsndInputs model(int d, double S, double sigma, double rho, double R, double D = 0.0) {
  BsndInputs m;
  m.d = d;
  m.spot.assign(d, S);
  m.sigma.assign(d, sigma);
  m.q.assign(d, std::log(1.0 + D / 100.0));
  m.rho = rho;
  m.r = std::log(1.0 + R / 100.0);
  return m;
}

struct Payoff {
  NumFunc_nd rec{};
  Payoff(double (*f)(VAR *, const KovaVect *), double K) {
    rec.Compute = f;
    rec.Par[STDND_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  }
  BsndOptionInputs option(double T) {
    return BsndOptionInputs{T, &rec, rec.Par[STDND_PAYOFF_STRIKE].Vvalue.V_DOUBLE, 1};
  }
};

// American price of a one-asset option on the CRR lattice of 1000 steps.
double american_tree(double (*f)(VAR *, double), double S, double K, double sigma, double r,
                     double q, double T) {
  NumFunc_1 p{};
  p.Compute = f;
  p.Par[PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  Bs1dInputs in{S, sigma, r, q, T, &p, 1};
  const int N = 1000;
  const double h = T / N, u = std::exp(sigma * std::sqrt(h)), dn = 1.0 / u;
  const double pu = (std::exp((r - q) * h) - dn) / (u - dn);
  double price = 0.0, delta = 0.0;
  EXPECT_EQ(bs1d_binomial_tree(in, N, u, dn, pu, 1.0 - pu, true, &price, &delta), 0);
  return price;
}

// Bermudan price on a CRR lattice of 100 steps per period, exercisable at
// the ends of the periods (and today).
double bermudan_tree(bool call, double S, double K, double sigma, double r, double q, double T,
                     int periods) {
  const int steps = 100, M = periods * steps;
  const double h = T / M, u = std::exp(sigma * std::sqrt(h)), dn = 1.0 / u;
  const double disc = std::exp(-r * h), p = (std::exp((r - q) * h) - dn) / (u - dn);
  auto f = [&](double s) { return std::max(call ? s - K : K - s, 0.0); };
  std::vector<double> v(M + 1);
  for (int i = 0; i <= M; i++) v[i] = f(S * std::pow(u, 2.0 * i - M));
  for (int k = M - 1; k >= 0; k--)
    for (int i = 0; i <= k; i++) {
      v[i] = disc * (p * v[i + 1] + (1 - p) * v[i]);
      if (k % steps == 0) v[i] = std::max(v[i], f(S * std::pow(u, 2.0 * i - k)));
    }
  return v[0];
}

// Every method's price for one model and option, with small sizes; the
// primal-dual method gives its upper bound.
struct Priced {
  std::string name;
  double value;
};
std::vector<Priced> price_all(const BsndInputs &m, const BsndOptionInputs &o, int dates) {
  std::vector<Priced> out;
  double a = 0.0, b = 0.0;
  BsndLsSettings ls;
  ls.paths = 8000;
  ls.dates = dates - 1;  // dates after today
  ls.degree = 3;
  EXPECT_EQ(bsnd_longstaff_schwartz(m, o, ls, &a), 0);
  out.push_back({"LS", a});
  BsndTvrSettings tvr;
  tvr.paths = 8000;
  tvr.dates = dates;
  EXPECT_EQ(bsnd_tsitsiklis_van_roy(m, o, tvr, &a, &b), 0);
  out.push_back({"TVR forward", a});
  out.push_back({"TVR backward", b});
  BsndBmSettings bm;
  bm.paths = 20000;
  bm.cells = 60;
  bm.grid_rounds = 20;
  bm.dates = dates;
  EXPECT_EQ(bsnd_barraquand_martineau(m, o, bm, &a), 0);
  out.push_back({"BM", a});
  BsndBgSettings bg;
  bg.paths = 1000;
  bg.mesh = 400;
  bg.dates = dates;
  EXPECT_EQ(bsnd_broadie_glasserman(m, o, bg, &a, &b), 0);
  out.push_back({"BG forward", a});
  out.push_back({"BG backward", b});
  BsndAbSettings ab;
  ab.primal = 8000;
  ab.dates = dates;
  ab.dual = 150;
  // The inner-sample noise of the policy's value enters the bound through
  // the maximum over the dates and pushes it up: 40 inner paths put it 6 %
  // above the Bermudan price of the geometric call, 200 paths 2.4 %.
  ab.dual_internal = 200;
  BsndAbResult r;
  EXPECT_EQ(bsnd_andersen_broadie(m, o, ab, &r), 0);
  out.push_back({"AB lower", r.lower});
  out.push_back({"AB upper", r.price});
  return out;
}

// Relative band [lo, hi] around the Bermudan lattice price of each estimate
// at the sizes of price_all: the sampling error (about 1 % for the
// regressions, 3 % for the 1000 forward paths of the mesh) plus the sign of
// each estimator's bias: the policies of the forward estimates are
// suboptimal (low), the stratified and mesh backward values and the dual
// bound are high; the mesh's high bias grows with the dimension.
struct Band {
  const char *name;
  double lo, hi;
};
void expect_in_bands(const std::vector<Priced> &prices, double ref,
                     const std::vector<Band> &bands) {
  ASSERT_EQ(prices.size(), bands.size());
  for (size_t i = 0; i < bands.size(); i++) {
    SCOPED_TRACE(prices[i].name);
    ASSERT_EQ(prices[i].name, bands[i].name);
    EXPECT_GE(prices[i].value, ref * (1.0 + bands[i].lo));
    EXPECT_LE(prices[i].value, ref * (1.0 + bands[i].hi));
  }
}

TEST(BsndAmericanMc, OneAssetPutAgainstTheBinomialLattices) {
  const BsndInputs m = model(1, 100.0, 0.2, 0.0, 5.0);
  Payoff put(PutBasket_nd, 100.0);
  // Five exercise periods: the Bermudan price lies 2 % below the American.
  const double american = american_tree(Put, 100.0, 100.0, 0.2, m.r, 0.0, 1.0);
  const double ref = bermudan_tree(false, 100.0, 100.0, 0.2, m.r, 0.0, 1.0, 5);
  EXPECT_NEAR(ref, american, 0.02 * american);
  expect_in_bands(price_all(m, put.option(1.0), 6), ref,
                  {{"LS", -0.02, 0.02},
                   {"TVR forward", -0.05, 0.02},
                   {"TVR backward", -0.02, 0.02},
                   {"BM", -0.02, 0.03},
                   {"BG forward", -0.06, 0.03},
                   {"BG backward", -0.03, 0.03},
                   {"AB lower", -0.05, 0.02},
                   {"AB upper", -0.03, 0.04}});
}

// The geometric mean of equicorrelated log-normal assets is log-normal with
// the volatility and dividend of the aggregated constants: a one-asset
// lattice prices the American call on it.
TEST(BsndAmericanMc, GeometricCallAgainstTheLatticeOfTheGeometricAsset) {
  const int d = 3;
  const BsndInputs m = model(d, 100.0, 0.3, 0.3, 5.0, 6.0);
  Payoff call(CallGeom_nd, 95.0);
  KovaVect *div = kova_vect_create_from_ptr(d, m.q.data());
  KovaVect *sig = kova_vect_create_from_ptr(d, m.sigma.data());
  const std::vector<double> C = bsnd_equicorrelation(d, m.rho);
  BsndControlVariate cv;
  CheckParameterOP(&call.rec, div, sig, C.data(), &cv);
  kova_vect_free(&div);
  kova_vect_free(&sig);
  const double sg = cv.k.beta_Basket_BS_Correlation;
  const double s2 = cv.k.sigma_Basket_BS_Volatility;
  const double qg = cv.k.delta_Basket_BS_Dividend_Rate + 0.5 * (s2 * s2 - sg * sg);
  const double american = american_tree(Call, 100.0, 95.0, sg, m.r, qg, 1.0);
  const double ref = bermudan_tree(true, 100.0, 95.0, sg, m.r, qg, 1.0, 5);
  EXPECT_NEAR(ref, american, 0.02 * american);
  expect_in_bands(price_all(m, call.option(1.0), 6), ref,
                  {{"LS", -0.02, 0.02},
                   {"TVR forward", -0.05, 0.02},
                   {"TVR backward", -0.02, 0.02},
                   {"BM", -0.02, 0.03},
                   {"BG forward", -0.06, 0.04},
                   {"BG backward", 0.0, 0.2},
                   {"AB lower", -0.05, 0.02},
                   {"AB upper", -0.03, 0.04}});
}

// The stochastic mesh at the sizes its record offers by default, with fewer
// forward paths: the put on the geometric mean of three assets against the
// lattice of the geometric asset on the same dates. The backward value takes
// at every date the larger of the payoff and a noisy weighted mean, so it is
// high, and the more so the more dates there are for the node count: with
// 200 nodes and 20 dates it came out at three times the price.
TEST(BsndAmericanMc, StochasticMeshAtItsDefaultSizes) {
  PricingMethod &met = BSND_STDND_MC_BroadieGlassermannND;
  met.init = 0;
  met.Init(&met, &STDND_PutGeomAmer_nd);
  BsndBgSettings bg;
  bg.paths = 1000;
  bg.mesh = par_value<int>(met, "Mesh Size");
  bg.dates = par_value<int>(met, "Number of Exercise Dates");
  const int d = 3;
  const BsndInputs m = model(d, 100.0, 0.2, 0.0, 5.0);
  Payoff put(PutGeom_nd, 100.0);
  // The geometric mean is a one-asset model of volatility sigma/sqrt(d) and
  // dividend sigma^2/2 - sigma_G^2/2.
  const double sg = 0.2 / std::sqrt(3.0), qg = 0.5 * (0.04 - sg * sg);
  const double ref = bermudan_tree(false, 100.0, 100.0, sg, m.r, qg, 1.0, bg.dates - 1);
  double forward = 0.0, backward = 0.0;
  ASSERT_EQ(bsnd_broadie_glasserman(m, put.option(1.0), bg, &forward, &backward), 0);
  EXPECT_NEAR(forward, ref, 0.04 * ref);
  EXPECT_GE(backward, ref * 0.99);
  EXPECT_LE(backward, ref * 1.08);
}

// A put so deep in the money that holding it is worth less than exercising
// it today: every method returns the payoff at the spot.
TEST(BsndAmericanMc, DeepInTheMoneyPutIsExercisedAtOnce) {
  const BsndInputs m = model(2, 100.0, 0.2, 0.2, 10.0);
  Payoff put(PutBasket_nd, 300.0);
  for (const Priced &p : price_all(m, put.option(1.0), 3)) {
    SCOPED_TRACE(p.name);
    if (p.name == "AB upper") {
      // The dual correction is not negative, and small here.
      EXPECT_GE(p.value, 200.0);
      EXPECT_LT(p.value, 201.0);
    } else {
      EXPECT_EQ(p.value, 200.0);
    }
  }
}

// With two dates there is no regression: both prices are the larger of the
// payoff at the spot and the discounted mean payoff at maturity, here the
// European price within its sampling error, or the payoff itself.
TEST(BsndAmericanMc, ValueRegressionWithTwoDates) {
  const int d = 3;
  const BsndInputs m = model(d, 100.0, 0.25, 0.4, 10.0);
  const std::vector<double> C = bsnd_equicorrelation(d, m.rho);
  KovaVect *S0 = kova_vect_create_from_ptr(d, m.spot.data());
  KovaVect *q = kova_vect_create_from_ptr(d, m.q.data());
  struct Case {
    double K, euro_tol;
  };
  for (const Case &c : {Case{100.0, 0.04}, Case{140.0, 0.0}}) {
    SCOPED_TRACE(c.K);
    Payoff put(PutGeom_nd, c.K);
    BsndTvrSettings s;
    s.paths = 20000;
    s.dates = 2;
    double fwd = 0.0, bwd = 0.0;
    ASSERT_EQ(bsnd_tsitsiklis_van_roy(m, put.option(1.0), s, &fwd, &bwd), 0);
    EXPECT_EQ(fwd, bwd);
    const double P0 = c.K - 100.0;
    EXPECT_GE(fwd, P0);
    const double euro = European_call_put_geometric_mean(
        {.S0 = S0, .d = d, .delta = q, .sigma = m.sigma.data(), .C = C.data()}, 0, 0.0, 1.0, c.K,
        m.r);
    EXPECT_NEAR(fwd, std::max(euro, P0), c.euro_tol * euro + 1e-12);
  }
  kova_vect_free(&S0);
  kova_vect_free(&q);
}

// The three regressions of the Longstaff-Schwartz method, and its
// antithetic and importance-sampled variants, agree within the sampling
// error of one estimate.
TEST(BsndAmericanMc, LongstaffSchwartzVariantsAgree) {
  const BsndInputs m = model(3, 100.0, 0.2, 0.3, 5.0);
  Payoff put(PutBasket_nd, 100.0);
  BsndLsSettings s;
  s.paths = 6000;
  s.dates = 9;
  double base = 0.0;
  ASSERT_EQ(bsnd_longstaff_schwartz(m, put.option(1.0), s, &base), 0);
  struct Variant {
    const char *name;
    std::function<void(BsndLsSettings &)> set;
  };
  const std::vector<Variant> variants = {
      {"matching pursuit", [](BsndLsSettings &v) { v.regression = BSND_LS_MATCHING_PURSUIT; }},
      {"orthogonal pursuit", [](BsndLsSettings &v) { v.regression = BSND_LS_ORTHOGONAL; }},
      {"no payoff regressor", [](BsndLsSettings &v) { v.payoff_regressor = false; }},
      {"antithetic", [](BsndLsSettings &v) { v.antithetic = true; }},
      {"importance sampling", [](BsndLsSettings &v) { v.importance = true; }},
      {"canonical basis", [](BsndLsSettings &v) { v.basis = 0; }},
  };
  for (const Variant &v : variants) {
    SCOPED_TRACE(v.name);
    BsndLsSettings t = s;
    v.set(t);
    double p = 0.0;
    ASSERT_EQ(bsnd_longstaff_schwartz(m, put.option(1.0), t, &p), 0);
    // Standard error of one estimate of this put with 6000 paths: about 0.06.
    EXPECT_NEAR(p, base, 0.2);
  }
}

// The reported standard error of the Longstaff-Schwartz price against the
// scatter of the prices the seven pseudo-random generators give, plain and
// with antithetic variables: an error that ignored the control variate
// would be several times the scatter. The error measures the cash flows'
// noise under the fitted policy, not the noise of the policy fitted on the
// same paths; with the control variate taking most of the cash flows' noise
// away, the plain scatter comes out 1.3 to 2.2 times the error over path
// counts from 5000 to 9000 (0.8 to 1.1 with antithetic pairs). Each price is
// a lower bound of the Bermudan lattice up to 4 errors, at most 1% below it
// (the regression policy's own low bias).
TEST(BsndAmericanMc, LongstaffSchwartzErrorMatchesTheScatterOverGenerators) {
  const BsndInputs m = model(1, 100.0, 0.2, 0.0, 5.0);
  Payoff put(PutBasket_nd, 100.0);
  const double bermudan = bermudan_tree(false, 100.0, 100.0, 0.2, m.r, 0.0, 1.0, 9);
  for (bool antithetic : {false, true}) {
    SCOPED_TRACE(antithetic ? "antithetic" : "plain");
    BsndLsSettings s;
    s.paths = 6000;
    s.dates = 9;
    s.antithetic = antithetic;
    std::vector<double> prices;
    double mean_error = 0.0;
    for (int generator = 0; generator <= 6; generator++) {
      s.generator = generator;
      double p = 0.0, e = -1.0;
      ASSERT_EQ(bsnd_longstaff_schwartz(m, put.option(1.0), s, &p, &e), 0);
      EXPECT_GT(e, 0.0);
      EXPECT_LT(p, bermudan + 4.0 * e) << generator;
      EXPECT_GT(p, 0.99 * bermudan - 4.0 * e) << generator;
      prices.push_back(p);
      mean_error += e / 7.0;
    }
    double mean = 0.0, scatter = 0.0;
    for (double p : prices) mean += p / 7.0;
    for (double p : prices) scatter += (p - mean) * (p - mean) / 6.0;
    scatter = std::sqrt(scatter);
    EXPECT_GT(scatter, 0.4 * mean_error);
    EXPECT_LT(scatter, (antithetic ? 1.6 : 2.5) * mean_error);
  }
  // Exercised at once: the price is the payoff, with no error.
  Payoff deep(PutBasket_nd, 300.0);
  BsndLsSettings s;
  s.paths = 2000;
  double p = 0.0, e = -1.0;
  ASSERT_EQ(bsnd_longstaff_schwartz(m, deep.option(1.0), s, &p, &e), 0);
  EXPECT_DOUBLE_EQ(p, 200.0);
  EXPECT_EQ(e, 0.0);
}

TEST(BsndAmericanMc, PursuitRegressionsOnAKnownFit) {
  // y = 2 A_1 - A_3 exactly, with A_0 orthogonal to y.
  const long n = 6;
  const int m = 4;
  const double A[n * m] = {1, 1, 0, 0, 1, -1, 1, 1, 1, 2,  0, 1,
                           1, 0, 1, 0, 1, 1,  1, 2, 1, -1, 0, 0};
  std::vector<double> y(n);
  for (long p = 0; p < n; p++) y[p] = 2 * A[p * m + 1] - A[p * m + 3];
  std::vector<double> beta(m);
  bsnd_ls_least_squares(A, n, m, y.data(), beta.data());
  bsnd_ls_orthogonal_pursuit(A, n, m, y.data(), beta.data());
  for (int j = 0; j < m; j++) EXPECT_NEAR(beta[j], (j == 1 ? 2.0 : j == 3 ? -1.0 : 0.0), 1e-9);
  std::vector<double> small(n, 1e-4);
  bsnd_ls_matching_pursuit(A, n, m, small.data(), beta.data());
  for (int j = 0; j < m; j++) EXPECT_EQ(beta[j], 0.0);
  // Matching pursuit reduces the residual of the target.
  bsnd_ls_matching_pursuit(A, n, m, y.data(), beta.data());
  double r0 = 0.0, r1 = 0.0;
  for (long p = 0; p < n; p++) {
    double fit = 0.0;
    for (int j = 0; j < m; j++) fit += A[p * m + j] * beta[j];
    r0 += y[p] * y[p];
    r1 += (y[p] - fit) * (y[p] - fit);
  }
  EXPECT_LT(r1, 0.5 * r0);
}

TEST(BsndAmericanMc, StratificationCellSearch) {
  const int c = 4;
  const double mesh[c + 1] = {0.0, 1.0, 2.0, 3.0, DBL_MAX};
  const double at0[c + 1] = {0.0, 0.0, 0.0, 0.0, DBL_MAX};
  struct Case {
    const double *mesh;
    double v;
    int cell;
  };
  for (const Case &k : {Case{mesh, 0.5, 0}, Case{mesh, 2.5, 2}, Case{mesh, 1e9, 3},
                        Case{mesh, 0.0, 0}, Case{at0, 0.0, c / 2}, Case{at0, 7.0, c - 1}}) {
    SCOPED_TRACE(k.v);
    EXPECT_EQ(bsnd_bm_cell(k.mesh, c, k.v), k.cell);
  }
  // A boundary value goes to one of its two cells.
  const int b = bsnd_bm_cell(mesh, c, 2.0);
  EXPECT_TRUE(b == 1 || b == 2);
}

// Bermudan put on the minimum of two independent assets of spot S and
// volatility sigma, exercisable today and at the ends of the periods: the
// product of two CRR lattices of 40 steps per period.
double bermudan_put_min_two(double S, double K, double sigma, double r, double T, int periods) {
  const int steps = 40, M = periods * steps;
  const double h = T / M, u = std::exp(sigma * std::sqrt(h)), dn = 1.0 / u;
  const double p = (std::exp(r * h) - dn) / (u - dn), disc = std::exp(-r * h);
  const double w[4] = {disc * (1 - p) * (1 - p), disc * (1 - p) * p, disc * p * (1 - p),
                       disc * p * p};
  auto f = [&](int k, int i, int j) {
    return std::max(K - S * std::pow(u, 2.0 * std::min(i, j) - k), 0.0);
  };
  const int n = M + 1;
  std::vector<double> v(static_cast<size_t>(n) * n);
  for (int i = 0; i <= M; i++)
    for (int j = 0; j <= M; j++) v[i * n + j] = f(M, i, j);
  for (int k = M - 1; k >= 0; k--)
    for (int i = 0; i <= k; i++)
      for (int j = 0; j <= k; j++) {
        double &x = v[i * n + j];
        x = w[0] * x + w[1] * v[i * n + j + 1] + w[2] * v[(i + 1) * n + j] +
            w[3] * v[(i + 1) * n + j + 1];
        if (k % steps == 0) x = std::max(x, f(k, i, j));
      }
  return v[0];
}

// The dual price is an upper bound of the Bermudan value whatever the
// policy, as long as the subtracted process is a martingale. Taking the
// regression's max(payoff, continuation) for the policy's value where the
// policy continues gave increments of positive mean and prices below the
// Bermudan value (10.05 on the mean of three generators against 10.22 for
// the put on the minimum of two assets); with the policy's value estimated
// by nested simulation the price stays above it.
TEST(BsndAmericanMc, PrimalDualPriceIsAnUpperBound) {
  const BsndInputs m = model(2, 100.0, 0.2, 0.0, 5.0);
  Payoff put(PutMin_nd, 100.0);
  const double bermudan = bermudan_put_min_two(100.0, 100.0, 0.2, m.r, 1.0, 9);
  EXPECT_NEAR(bermudan, 10.219, 0.01);
  BsndAbSettings s;
  s.primal = 10000;
  s.dates = 10;
  s.dual = 200;
  s.dual_internal = 50;
  double mean = 0.0;
  for (int g = 0; g < 3; g++) {
    s.generator = g;
    BsndAbResult r;
    ASSERT_EQ(bsnd_andersen_broadie(m, put.option(1.0), s, &r), 0);
    EXPECT_GT(r.price, r.lower);
    mean += r.price / 3.0;
  }
  EXPECT_GE(mean, bermudan);
  EXPECT_LE(mean, 1.07 * bermudan);
}

// The noise of the nested estimates of the policy's value enters the
// martingale at every date and the bound takes the largest excess over the
// dates, so it pushes the bound up, more as dates are added. With the
// control variate of the nested means (the assets' stopped discounted mean)
// the bound of the put on the minimum on 20 dates lies 4% above its
// Bermudan value (6.1% without it, on the same draws).
TEST(BsndAmericanMc, PrimalDualBoundStaysNearTheBermudanOnMoreDates) {
  const BsndInputs m = model(2, 100.0, 0.2, 0.0, 5.0);
  Payoff put(PutMin_nd, 100.0);
  const double bermudan = bermudan_put_min_two(100.0, 100.0, 0.2, m.r, 1.0, 19);
  BsndAbSettings s;
  s.primal = 8000;
  s.dates = 20;
  s.dual = 150;
  s.dual_internal = 40;
  double mean = 0.0;
  for (int g = 0; g < 2; g++) {
    s.generator = g;
    BsndAbResult r;
    ASSERT_EQ(bsnd_andersen_broadie(m, put.option(1.0), s, &r), 0);
    mean += r.price / 2.0;
  }
  std::printf("bound %.4f, Bermudan %.4f\n", mean, bermudan);
  EXPECT_GT(mean, 0.99 * bermudan);
  EXPECT_LT(mean, 1.05 * bermudan);
}

TEST(BsndAmericanMc, PrimalDualBoundsAndGrouping) {
  const BsndInputs m = model(2, 100.0, 0.2, 0.3, 5.0, 10.0);
  Payoff call(CallMax_nd, 100.0);
  BsndAbSettings s;
  s.primal = 5000;
  s.dates = 6;
  s.dual = 0;
  BsndAbResult none;
  ASSERT_EQ(bsnd_andersen_broadie(m, call.option(1.0), s, &none), 0);
  EXPECT_EQ(none.price, none.lower);
  s.dual = 200;
  s.dual_internal = 30;
  BsndAbResult plain, grouped;
  ASSERT_EQ(bsnd_andersen_broadie(m, call.option(1.0), s, &plain), 0);
  EXPECT_EQ(plain.lower, none.lower);
  EXPECT_GE(plain.price, plain.lower);
  s.grouping = true;
  ASSERT_EQ(bsnd_andersen_broadie(m, call.option(1.0), s, &grouped), 0);
  EXPECT_EQ(grouped.lower, plain.lower);
  EXPECT_GE(grouped.price, grouped.lower);
  const double se = std::hypot(plain.std_error, grouped.std_error);
  EXPECT_NEAR(grouped.price, plain.price, 2.0 * se + 1e-9);
  // Whitened regressors and antithetic draws, and pilots without inner paths.
  s.normalised = true;
  s.antithetic = true;
  s.dual_internal = 5;
  BsndAbResult other;
  ASSERT_EQ(bsnd_andersen_broadie(m, call.option(1.0), s, &other), 0);
  EXPECT_NEAR(other.lower, plain.lower, 0.05 * plain.lower);
  EXPECT_GE(other.price, other.lower);
}

// ---- The registered records --------------------------------------------------

class BsndAmericanRecords : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    free_quorvel_model(&BSND_model);
    BSND_model.init = 0;
    BSND_model.Init(&BSND_model);
    set_Model_Size(BSND_model.ModelParams);
    opt_ = &STDND_PutBasketAmer_nd;
    opt_->init = 0;
    opt_->Init(opt_, &BSND_model);
  }
  void TearDown() override { free_quorvel_model(&BSND_model); }
  // met with its defaults, the sizes it has set by name.
  int run(PricingMethod &met, const std::vector<std::pair<std::string, long>> &sizes) {
    free_quorvel_method(&met);
    met.init = 0;
    met.Init(&met, opt_);
    for (const auto &[name, v] : sizes)
      if (has_par(met, name.c_str()))
        set_named_value(par_of(met, name.c_str()), static_cast<double>(v), met.Name);
    return met.Compute(opt_->OptionParams, BSND_model.ModelParams, &met);
  }
  Option *opt_ = nullptr;
};

TEST_F(BsndAmericanRecords, RefusalsAreErrorIndices) {
  // An equicorrelation below -1/(d - 1) is not a correlation matrix.
  BSND_model.ModelParams[BSND_CORRELATION].Vvalue.V_DOUBLE = -0.6;
  EXPECT_EQ(run(BSND_STDND_MC_LongstaffSchwartzND, {{"N iterations", 100}}), COMPUTATION_FAILED);
  EXPECT_EQ(res_value<double>(BSND_STDND_MC_LongstaffSchwartzND, "Price"), 0.0);
  for (PricingMethod *met :
       {&BSND_STDND_MC_TsitsiklisVanRoyND, &BSND_STDND_MC_BarraquandMartineauND,
        &BSND_STDND_MC_BroadieGlassermannND, &BSND_STDND_MC_AndersenBroadieND}) {
    SCOPED_TRACE(met->Name);
    EXPECT_EQ(run(*met, {{"N iterations", 100}, {"N iterations Primal", 100}}),
              NON_DEFINITE_MATRIX);
  }
  BSND_model.ModelParams[BSND_CORRELATION].Vvalue.V_DOUBLE = 0.0;
  EXPECT_EQ(run(BSND_STDND_MC_LongstaffSchwartzND, {{"N iterations", 100}, {"Regression type", 4}}),
            COMPUTATION_FAILED);
  // Sizes that leave no time step or no cell.
  const std::vector<std::pair<PricingMethod *, std::vector<std::pair<std::string, long>>>> bad = {
      {&BSND_STDND_MC_LongstaffSchwartzND, {{"Number of Exercise Dates", 0}}},
      {&BSND_STDND_MC_TsitsiklisVanRoyND, {{"Number of Exercise Dates", 1}}},
      {&BSND_STDND_MC_BarraquandMartineauND, {{"Number of Cells", 0}}},
      {&BSND_STDND_MC_BarraquandMartineauND, {{"Size of grid initialising sample", 0}}},
      {&BSND_STDND_MC_BroadieGlassermannND, {{"Mesh Size", 0}}},
      {&BSND_STDND_MC_AndersenBroadieND, {{"Number of Exercise Dates", 1}}},
  };
  for (const auto &[met, sizes] : bad) {
    SCOPED_TRACE(met->Name + (" " + sizes[0].first));
    EXPECT_EQ(run(*met, sizes), COMPUTATION_FAILED);
  }
  // Storage beyond any budget is refused before it is taken; where the
  // method's work check comes first, as work past a minute.
  const long huge = 1L << 40;
  struct Big {
    PricingMethod *met;
    std::vector<std::pair<std::string, long>> sizes;
    int status;
  };
  const std::vector<Big> big = {
      {&BSND_STDND_MC_LongstaffSchwartzND, {{"N iterations", huge}}, MEMORY_ALLOCATION_FAILURE},
      {&BSND_STDND_MC_TsitsiklisVanRoyND, {{"N iterations", huge}}, COMPUTATION_FAILED},
      {&BSND_STDND_MC_BarraquandMartineauND, {{"Number of Cells", 1 << 30}}, COMPUTATION_FAILED},
      {&BSND_STDND_MC_BroadieGlassermannND, {{"Mesh Size", 1 << 30}}, MEMORY_ALLOCATION_FAILURE},
      {&BSND_STDND_MC_AndersenBroadieND,
       {{"N iterations Primal", huge}},
       MEMORY_ALLOCATION_FAILURE},
  };
  for (const Big &b : big) {
    SCOPED_TRACE(b.met->Name + (" " + b.sizes[0].first));
    EXPECT_EQ(run(*b.met, b.sizes), b.status);
  }
}

TEST_F(BsndAmericanRecords, PrimalDualLeavesNoFileBehind) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bsnd_ab_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const int st = run(BSND_STDND_MC_AndersenBroadieND,
                     {{"N iterations Primal", 500}, {"N iterations Dual", 20}});
  std::filesystem::current_path(here);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

// The stratification reports an error from independent sections of a tenth
// of its paths (it reported none): positive, and above the scatter of its
// prices over five generators, which the cells' small-sample noise keeps
// below one over the square root of the paths.
TEST_F(BsndAmericanRecords, StratificationReportsAnErrorAboveItsScatter) {
  std::vector<double> prices;
  double mean = 0, mean_error = 0;
  for (long gen : {1, 2, 3, 4, 6}) {
    ASSERT_EQ(run(BSND_STDND_MC_BarraquandMartineauND,
                  {{"N iterations", 40000}, {"RandomGenerator", gen}}),
              0);
    const double price = res_value<double>(BSND_STDND_MC_BarraquandMartineauND, "Price");
    prices.push_back(price);
    mean += price / 5;
    mean_error += res_value<double>(BSND_STDND_MC_BarraquandMartineauND, "Error Price") / 5;
  }
  double scatter = 0;
  for (double p : prices) scatter += (p - mean) * (p - mean) / 4;
  scatter = std::sqrt(scatter);
  EXPECT_GT(mean_error, 0.0);
  EXPECT_GT(scatter, 0.05 * mean_error);
  EXPECT_LT(scatter, 1.5 * mean_error);
}

}  // namespace
