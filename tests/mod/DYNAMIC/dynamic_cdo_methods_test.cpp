// Dynamic credit model, the tranche pricers and hedge ratios besides the
// contagion chain: the spread-anchored contagion pricer against the forward
// equation of its chain, the Markov-environment pricer against the exact
// law of its loss, the copula-calibrated hedge (copula law by quadrature
// over the factor, calibration reproducing it), the contagion hedge's fine
// grids, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_specfun.h"
#include "mod/DYNAMIC/DYNAMIC_STDNDc/dynamic_stdndc.h"
#include "mod/DYNAMIC/dynamic.h"
#include "opt/STDNDc/STDNDc.h"
#include "tests/catalogue_lookup.h"

namespace {

using Vec = std::vector<double>;

// The law at t of a pure-birth chain started at 0 whose rate out of state k
// at time u is rate(u, k), by classical Runge-Kutta on the forward equation
// (the model's own law, with no commutation assumption).
template <class Rate>
Vec forward_law(int size, double t, int steps, Rate rate) {
  Vec p(size, 0.0);
  p[0] = 1.0;
  if (t <= 0.0) return p;
  const double dt = t / steps;
  auto deriv = [&](double u, const Vec &q) {
    Vec d(size, 0.0);
    for (int k = 0; k + 1 < size; k++) {
      const double flow = rate(u, k) * q[k];
      d[k] -= flow;
      d[k + 1] += flow;
    }
    return d;
  };
  for (int s = 0; s < steps; s++) {
    const double u = s * dt;
    const Vec k1 = deriv(u, p);
    Vec q(size);
    for (int k = 0; k < size; k++) q[k] = p[k] + 0.5 * dt * k1[k];
    const Vec k2 = deriv(u + 0.5 * dt, q);
    for (int k = 0; k < size; k++) q[k] = p[k] + 0.5 * dt * k2[k];
    const Vec k3 = deriv(u + 0.5 * dt, q);
    for (int k = 0; k < size; k++) q[k] = p[k] + dt * k3[k];
    const Vec k4 = deriv(u + dt, q);
    for (int k = 0; k < size; k++) p[k] += dt / 6.0 * (k1[k] + 2 * k2[k] + 2 * k3[k] + k4[k]);
  }
  return p;
}

double tranche_expected_loss(const Vec &law, double R, double A, double B) {
  const int n = static_cast<int>(law.size()) - 1;
  double v = 0.0;
  for (int k = 0; k <= n; k++) {
    const double loss = k * (1.0 - R) / n;
    v += (std::max(loss - A, 0.0) - std::max(loss - B, 0.0)) * law[k];
  }
  return v;
}

struct Efvh {
  double l0, l1, l2, s;
};
constexpr Efvh kEfvh{0.004668, 0.1921, 20.73, 0.0039};

double efvh_rate(const Efvh &p, int n, double R, double u, int i) {
  const double expected = n * (1.0 - std::exp(-u * p.s / (1.0 - R)));
  const double x = std::min(std::max(i - expected, 0.0) / n, 0.37);
  return (n - i) * (p.l0 + (p.l1 / p.l2) * (std::exp(p.l2 * x) - 1.0));
}

class DynamicCdoMethods : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    DYNAMIC_model.init = 0;
    DYNAMIC_Init(&DYNAMIC_model);
    STDNDc_CDO.init = 0;
    STDNDc_CDO.Init(&STDNDc_CDO, &DYNAMIC_model);
    STDNDc_CDO_HEDGING.init = 0;
    STDNDc_CDO_HEDGING.Init(&STDNDc_CDO_HEDGING, &DYNAMIC_model);
  }
  void TearDown() override {
    free_quorvel_model(&DYNAMIC_model);
    free_quorvel_option(&STDNDc_CDO);
    free_quorvel_option(&STDNDc_CDO_HEDGING);
  }
  static VAR *mod() { return DYNAMIC_model.ModelParams; }
  // Frees the vectors of a method's results, which its Init creates anew.
  static void free_results(PricingMethod &met) {
    for (VAR &r : res_entries(met)) kova_vect_free(&typed_value<KovaVect *>(r, "result", met.Name));
  }
  static int run(PricingMethod &met, Option &opt) {
    met.init = 0;
    free_results(met);
    met.Init(&met, &opt);
    return met.Compute(opt.OptionParams, mod(), &met);
  }
  static const KovaVect *res(PricingMethod &met, const char *label) {
    return res_value<KovaVect *>(met, label);
  }
};

// With no contagion the names default independently at lambda0: the law is
// binomial. At t = 0 nothing has defaulted (v_0 = 0).
TEST(EberleinFreyVHammerstein, ExpectedLossWithoutContagionIsBinomial) {
  const int n = 40;
  const double R = 0.4, t = 3.0, l0 = 0.02;
  const double p = 1.0 - std::exp(-l0 * t);
  Vec law(n + 1);
  for (int k = 0; k <= n; k++)
    law[k] = kova_sf_choose(n, k) * std::pow(p, k) * std::pow(1 - p, n - k);
  for (const auto &[A, B] : {std::pair{0.0, 0.03}, {0.03, 0.06}, {0.1, 1.0}}) {
    EXPECT_NEAR(EV_lu(n, t, A, B, R, l0, 0.0, 20.0, 0.004), tranche_expected_loss(law, R, A, B),
                1e-10);
    EXPECT_EQ(EV_lu(n, 0.0, A, B, R, l0, 0.19, 20.0, 0.004), 0.0);
  }
}

// The expected loss of the 3-6% tranche at 5 years (60 names) against the
// forward equation of the chain whose rate with i defaults at u is (n - i)
// times the intensity. (At 125 names the exponential of the generator
// integrated over [0, 5] in one piece gave 46% more than the chain's law.)
TEST(EberleinFreyVHammerstein, ExpectedLossAgainstForwardEquation) {
  const int n = 60;
  const double R = 0.4;
  const double t = 5.0;
  const Vec law =
      forward_law(n + 1, t, 4000, [&](double u, int i) { return efvh_rate(kEfvh, n, R, u, i); });
  // One tranche: each call carries the law over 160 sub-intervals.
  const double ref = tranche_expected_loss(law, R, 0.03, 0.06);
  EXPECT_NEAR(EV_lu(n, t, 0.03, 0.06, R, kEfvh.l0, kEfvh.l1, kEfvh.l2, kEfvh.s), ref, 1e-3 * ref);
}

// The Markov environment of the Rogers-Di Graziano pricer.
constexpr double kQ[4][4] = {{-0.0069, 0.0, 0.0004, 0.0065},
                             {0.0179, -0.018, 0.0001, 0.0},
                             {0.0, 0.0, -0.4291, 0.4291},
                             {0.0, 1.2835, 0.0014, -1.2849}};
constexpr double kLambda[4] = {0.0545, 0.0134, 0.0, 0.0007};
constexpr double kW[4][4] = {{0.0, 9.3981, 0.1277, 14.8746},
                             {0.0, 0.0, 10.0362, 19.6856},
                             {9.1688, 7.5897, 0.0, 0.0},
                             {6.4959, 0.0009, 0.7407, 0.0}};
constexpr double kPi[4] = {0.0019, 0.0, 0.9981, 0.0};

// pi e^{M(u) t} 1 (no discount).
double environment(double u, double t) {
  KovaMat *A = kova_mat_create_from_zero(4, 4), *E = kova_mat_create_from_zero(4, 4);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      A->array[4 * i + j] =
          t * (i == j ? kQ[i][i] - kLambda[i] * u : kQ[i][j] * std::exp(-kW[i][j] * u));
  kova_mat_exp(E, A);
  double v = 0.0;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) v += kPi[i] * E->array[4 * i + j];
  kova_mat_free(&A);
  kova_mat_free(&E);
  return v;
}

// E[e^{-rt} (x - l N_t)^+] for the x of xs, N_t the count of defaults that is
// Poisson with mean c H_t given the cumulative hazard H_t of the
// environment, c = n times the integral of the environment transform over
// u in [0, 1] (Simpson, 200 cells). The law of (state, count) solves the
// forward equation of the chain in which a state change from i to j adds a
// Poisson(c w_ij) number of defaults and state i adds defaults at rate
// c lambda_i; counts above the largest x / l are dropped (they pay 0).
Vec exact_put_values(int n, const Vec &xs, double t, double l, double r) {
  double I = 0.0;
  const int cells = 200;
  for (int k = 0; k <= cells; k++)
    I += (k == 0 || k == cells ? 1.0 : (k % 2 ? 4.0 : 2.0)) * environment(double(k) / cells, t);
  I /= 3.0 * cells;
  const double c = n * I;
  double xmax = 0.0;
  for (double x : xs) xmax = std::max(xmax, x);
  const int K = static_cast<int>(xmax / l) + 1, size = 4 * (K + 1);
  KovaMat *G = kova_mat_create_from_zero(size, size), *E = kova_mat_create_from_zero(size, size);
  auto at = [&](int i, int N) { return i * (K + 1) + N; };
  for (int i = 0; i < 4; i++)
    for (int N = 0; N <= K; N++) {
      double out = c * kLambda[i] + r;
      if (N < K) G->array[at(i, N) * size + at(i, N + 1)] += t * c * kLambda[i];
      for (int j = 0; j < 4; j++) {
        if (j == i || kQ[i][j] == 0.0) continue;
        out += kQ[i][j];
        const double mean = c * kW[i][j];
        double pm = std::exp(-mean);
        for (int m = 0; N + m <= K; m++) {
          G->array[at(i, N) * size + at(j, N + m)] += t * kQ[i][j] * pm;
          pm *= mean / (m + 1);
        }
      }
      G->array[at(i, N) * size + at(i, N)] -= t * out;
    }
  kova_mat_exp(E, G);
  Vec values;
  for (double x : xs) {
    double v = 0.0;
    for (int i0 = 0; i0 < 4; i0++)
      for (int i = 0; i < 4; i++)
        for (int N = 0; N <= K; N++)
          v += kPi[i0] * E->array[at(i0, 0) * size + at(i, N)] * std::max(x - l * N, 0.0);
    values.push_back(v);
  }
  kova_mat_free(&G);
  kova_mat_free(&E);
  return values;
}

// The inversion against the exact law of the loss at the attachment
// points of the default tranches (125 names, recovery 0.4).
TEST(RogersDiGraziano, InversionAgainstExactLaw) {
  const int n = 125;
  const double l = 0.6 / n, r = 0.05;
  const Vec xs = {0.03, 0.06, 0.1};
  for (double t : {1.0, 5.0}) {
    const Vec exact = exact_put_values(n, xs, t, l, r);
    for (size_t k = 0; k < xs.size(); k++) {
      const double v = InverseTransform(n, xs[k], t, l, r);
      EXPECT_NEAR(v, exact[k], 5e-4 * exact[k]) << t << " " << xs[k];
    }
  }
  // A level of exactly 0 stands for 0.0001.
  EXPECT_EQ(InverseTransform(n, 0.0, 2.0, l, r), InverseTransform(n, 0.0001, 2.0, l, r));
}

// The spreads and legs of the default tranches from the exact law: the
// outstanding fraction f(t) at the coupon dates, the default leg
// 1 - f(T) - r J with J the integral of f by Simpson's rule (40 cells).
struct Legs {
  Vec price, dleg, pleg;
};
Legs exact_legs(int n, double R, double r, double T, int f, const Vec &points) {
  const double l = (1.0 - R) / n;
  const int cells = 40;
  std::vector<Vec> values;
  for (int k = 0; k <= cells; k++)
    values.push_back(exact_put_values(n, points, T * k / cells, l, r));
  Legs legs;
  const int m = static_cast<int>(points.size()) - 1;
  for (int j = 0; j < m; j++) {
    const double A = points[j], B = points[j + 1];
    auto frac = [&](int k) { return (values[k][j + 1] - values[k][j]) / (B - A); };
    double J = 0.0, P = 0.0;
    for (int k = 0; k <= cells; k++)
      J += (k == 0 || k == cells ? 1.0 : (k % 2 ? 4.0 : 2.0)) * frac(k);
    J *= T / (3.0 * cells);
    const int step = cells / static_cast<int>(f * T);  // coupon dates on the grid
    for (int k = step; k <= cells; k += step) P += frac(k) / f;
    const double D = 1.0 - frac(cells) - r * J;
    legs.price.push_back(1e4 * D / P);
    legs.dleg.push_back(D);
    legs.pleg.push_back(P);
  }
  return legs;
}

// The default option (T = 5, four coupons a year: d = 20 coupon dates)
// against the exact law, for the tranches up to 10%: three result vectors
// of one entry per tranche.
TEST_F(DynamicCdoMethods, RogersDiGrazianoAgainstExactLaw) {
  PricingMethod &met = DYNAMIC_STDNDc_RogersDiGraziano;
  ASSERT_EQ(run(met, STDNDc_CDO), 0);
  const Legs ref = exact_legs(125, 0.4, 0.04, 5.0, 4, {0.0, 0.03, 0.06, 0.1});
  for (const char *r : {"Price(bp)", "D_leg", "P_leg"}) ASSERT_EQ(res(met, r)->size, 4) << r;
  for (int j = 0; j < 3; j++) {
    // Within 0.5%: the level 0 of the first tranche stands for 0.0001,
    // which adds 0.0001 P(no default) to its discounted E[(x - L)^+].
    EXPECT_NEAR(res(met, "Price(bp)")->array[j], ref.price[j], 5e-3 * ref.price[j]) << j;
    EXPECT_NEAR(res(met, "P_leg")->array[j], ref.pleg[j], 5e-3 * ref.pleg[j]) << j;
    EXPECT_DOUBLE_EQ(res(met, "Price(bp)")->array[j],
                     1e4 * res(met, "D_leg")->array[j] / res(met, "P_leg")->array[j]);
  }
}

// The copula law against a quadrature over the common factor y:
// P(k) = E[C(n, k) p(y)^k (1 - p(y))^(n-k)], p(y) = Phi((c - sqrt(rho) y) /
// sqrt(1 - rho)); then the calibrated chain reproduces pi_1 .. pi_35 at T.
TEST(HedgingCousinFermanianLaurent, CopulaLawAndCalibration) {
  const int n = 125;
  const double T = 5.0, spread = 0.002, R = 0.4, rho = 0.3;
  KovaVect *law = proba_nb_def(n, T, spread, R, rho);
  ASSERT_NE(law, nullptr);
  ASSERT_EQ(law->size, n + 1);
  const double p = 1.0 - std::exp(-spread * T / (1.0 - R));
  // Phi^{-1}(p) by bisection on erfc.
  auto Phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  double lo = -10, hi = 10;
  for (int i = 0; i < 200; i++) (Phi(0.5 * (lo + hi)) < p ? lo : hi) = 0.5 * (lo + hi);
  const double c = 0.5 * (lo + hi);
  Vec ref(n + 1, 0.0);
  const int cells = 4000;
  for (int s = 0; s <= cells; s++) {
    const double y = -10.0 + 20.0 * s / cells;
    const double w = (s == 0 || s == cells ? 1.0 : (s % 2 ? 4.0 : 2.0)) * 20.0 / (3.0 * cells) *
                     std::exp(-0.5 * y * y) / std::sqrt(2.0 * M_PI);
    const double q = Phi((c - std::sqrt(rho) * y) / std::sqrt(1.0 - rho));
    for (int k = 0; k <= n; k++)
      ref[k] += w * kova_sf_choose(n, k) * std::pow(q, k) * std::pow(1.0 - q, n - k);
  }
  for (int k = 0; k <= 40; k++) EXPECT_NEAR(law->array[k], ref[k], 2e-4 * ref[0]) << k;
  // The mass near a conditional default probability of 0 lands in P(0): a
  // miss of 1e-4 there made the law sum past 1 and moved the calibrated
  // intensities by 5% at 35 defaults and the hedge ratios by up to 7%.
  EXPECT_NEAR(law->array[0], ref[0], 1e-9);
  double mass = 0.0;
  for (int k = 0; k <= n; k++) mass += law->array[k];
  EXPECT_NEAR(mass, 1.0, 1e-8);
  const Vec pi(law->array, law->array + n + 1);
  kova_vect_free(&law);
  const Vec lambda = calibrated_birth_intensities(pi, T);
  ASSERT_EQ(lambda.size(), pi.size());
  // The law at T of the chain with these intensities, by the forward
  // equation.
  const Vec chain = forward_law(n + 1, T, 5000, [&](double, int k) { return lambda[k]; });
  for (int k = 0; k <= 35; k++) EXPECT_NEAR(chain[k], pi[k], 1e-6) << k;
  // Past 35 the intensities are extrapolated and never negative.
  for (int k = 36; k <= n; k++) EXPECT_GE(lambda[k], 0.0) << k;
  EXPECT_EQ(proba_nb_def(n, T, spread, R, 1.0), nullptr);
}

TEST_F(DynamicCdoMethods, OptionChecksAndInitialisers) {
  for (PricingMethod *met :
       {&DYNAMIC_STDNDc_RogersDiGraziano, &DYNAMIC_STDNDc_EberleinFreyVHammerstein}) {
    EXPECT_EQ(met->ChkOpt(&STDNDc_CDO, &DYNAMIC_model), 0);
    EXPECT_EQ(met->ChkOpt(&STDNDc_CDO_HEDGING, &DYNAMIC_model), 1);
  }
  for (PricingMethod *met :
       {&DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent, &DYNAMIC_STDNDc_Hedging_FreyBackhaus}) {
    EXPECT_EQ(met->ChkOpt(&STDNDc_CDO_HEDGING, &DYNAMIC_model), 0);
    EXPECT_EQ(met->ChkOpt(&STDNDc_CDO, &DYNAMIC_model), 1);
  }
  // Hints, defaults and one zero per tranche in every vector result.
  struct Case {
    PricingMethod *met;
    const char *hint;
    std::vector<const char *> vectors;
  };
  const std::vector<const char *> legs = {"Price(bp)", "D_leg", "P_leg"};
  for (const Case &c :
       {Case{&DYNAMIC_STDNDc_RogersDiGraziano, nullptr, legs},
        Case{&DYNAMIC_STDNDc_EberleinFreyVHammerstein, "EFVH_pricing_cdo", legs},
        Case{&DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent, "LCF_cdo_hedging", {"Delta(bp)"}},
        Case{&DYNAMIC_STDNDc_Hedging_FreyBackhaus, "FB_cdo_hedging", {"Delta(bp)"}},
        Case{&DYNAMIC_STDNDc_Herbertsson, "Herbertsson_cdo", {"Price(bp)"}}}) {
    c.met->init = 0;
    c.met->HelpDocName = nullptr;
    for (const char *r : c.vectors) kova_vect_free(&res_value<KovaVect *>(*c.met, r));
    c.met->Init(c.met, &STDNDc_CDO);
    EXPECT_STREQ(c.met->HelpDocName, c.hint) << c.met->Name;
    for (const char *r : c.vectors) {
      ASSERT_NE(res(*c.met, r), nullptr) << c.met->Name << " " << r;
      EXPECT_EQ(res(*c.met, r)->size, 4) << c.met->Name << " " << r;
    }
  }
  EXPECT_EQ(par_value<double>(DYNAMIC_STDNDc_EberleinFreyVHammerstein, "lambda_2"), 20.73);
  EXPECT_EQ(par_value<double>(DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent, "Rho"), 0.3);
}

// The spreads of the contagion pricer on a pool of 40 names against the
// legs rebuilt from the forward equation of its chain; the law of each date
// is shared by the tranches, which gives the expected losses of EV_lu.
TEST_F(DynamicCdoMethods, EberleinFreyVHammersteinLegs) {
  mod()[DYNAMIC_COMPANIES].Vvalue.V_INT = 40;
  STDNDc_CDO.Init(&STDNDc_CDO, &DYNAMIC_model);
  STDNDc_CDO.OptionParams[STDNDC_MATURITY].Vvalue.V_DOUBLE = 2.0;
  PricingMethod &met = DYNAMIC_STDNDc_EberleinFreyVHammerstein;
  ASSERT_EQ(run(met, STDNDc_CDO), 0);
  const int n = 40, d = 8;
  const double R = 0.4, r = 0.04, dt = 0.25;
  const double pts[] = {0.0, 0.03, 0.06, 0.1, 1.0};
  std::vector<Vec> laws;
  for (int i = 0; i <= d; i++)
    laws.push_back(forward_law(n + 1, i * dt, 400 * i + 1,
                               [&](double u, int k) { return efvh_rate(kEfvh, n, R, u, k); }));
  for (int j = 0; j < 4; j++) {
    double P = 0.0, D = 0.0;
    for (int i = 0; i < d; i++) {
      const double v0 = tranche_expected_loss(laws[i], R, pts[j], pts[j + 1]);
      const double v1 = tranche_expected_loss(laws[i + 1], R, pts[j], pts[j + 1]);
      P += dt * std::exp(-r * (i + 1) * dt) * ((pts[j + 1] - pts[j]) - v0);
      D += std::exp(-r * (i + 1) * dt) * (v1 - v0);
    }
    EXPECT_NEAR(res(met, "P_leg")->array[j], P, 1e-6 * P) << j;
    EXPECT_NEAR(res(met, "D_leg")->array[j], D, 2e-3 * D) << j;
    EXPECT_NEAR(res(met, "Price(bp)")->array[j], 1e4 * D / P, 2e-3 * 1e4 * D / P) << j;
  }
  // The shared law gives what EV_lu gives tranche by tranche.
  EXPECT_NEAR(EV_lu(n, 2.0, 0.03, 0.06, R, kEfvh.l0, kEfvh.l1, kEfvh.l2, kEfvh.s),
              tranche_expected_loss(laws[d], R, 0.03, 0.06),
              2e-3 * tranche_expected_loss(laws[d], R, 0.03, 0.06));
}

// The fine grids of the contagion hedge at the defaults: 65 points from
// t0 = 1 and 81 from 0, a sixteenth apart; from a date inside a quarter
// the first quarter has its own step.
TEST(HedgingFreyBackhaus, FineGrids) {
  const Vec g1 = frey_backhaus_fine_grid(5.0, 1.0), g0 = frey_backhaus_fine_grid(5.0, 0.0);
  ASSERT_EQ(g1.size(), 65u);
  ASSERT_EQ(g0.size(), 81u);
  for (size_t b = 1; b < g0.size(); b++) EXPECT_NEAR(g0[b] - g0[b - 1], 0.0625, 1e-12);
  EXPECT_EQ(g1.front(), 1.0);
  EXPECT_EQ(g1.back(), 5.0);
  const Vec g = frey_backhaus_fine_grid(5.0, 1.1);
  ASSERT_EQ(g.size(), 65u);
  EXPECT_NEAR(g[1] - g[0], (1.25 - 1.1) / 4, 1e-12);
  EXPECT_NEAR(g[4], 1.25, 1e-12);
  EXPECT_NEAR(g[5] - g[4], 0.0625, 1e-12);
}

// Hedge ratios on a reduced pool: finite, and for the contagion hedge the
// same with r = 0 (every discount 1) as a finite run. Refusals: too few
// names for the calibration, a node outside the lattice, k0 + 1 > n, no
// date after the current one, a correlation outside (0, 1).
TEST_F(DynamicCdoMethods, HedgeRatiosAndRefusals) {
  mod()[DYNAMIC_COMPANIES].Vvalue.V_INT = 40;
  STDNDc_CDO_HEDGING.Init(&STDNDc_CDO_HEDGING, &DYNAMIC_model);
  VAR *o = STDNDc_CDO_HEDGING.OptionParams;
  o[STDNDC_MATURITY].Vvalue.V_DOUBLE = 2.0;
  o[STDNDC_DATE].Vvalue.V_DOUBLE = 0.5;
  o[STDNDC_DEFAULTS].Vvalue.V_INT = 2;
  PricingMethod &lcf = DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent;
  PricingMethod &fb = DYNAMIC_STDNDc_Hedging_FreyBackhaus;
  for (PricingMethod *met : {&lcf, &fb}) {
    ASSERT_EQ(run(*met, STDNDc_CDO_HEDGING), 0) << met->Name;
    const KovaVect *delta = res(*met, "Delta(bp)");
    ASSERT_EQ(delta->size, 4);
    for (int j = 0; j < 4; j++) EXPECT_TRUE(std::isfinite(delta->array[j])) << met->Name << j;
  }
  mod()[DYNAMIC_INTEREST].Vvalue.V_DOUBLE = 0.0;
  EXPECT_EQ(run(fb, STDNDc_CDO_HEDGING), 0);
  mod()[DYNAMIC_INTEREST].Vvalue.V_DOUBLE = 0.04;
  o[STDNDC_DEFAULTS].Vvalue.V_INT = 40;  // k0 + 1 > n
  EXPECT_EQ(run(fb, STDNDc_CDO_HEDGING), COMPUTATION_FAILED);
  EXPECT_EQ(run(lcf, STDNDc_CDO_HEDGING), COMPUTATION_FAILED);
  o[STDNDC_DEFAULTS].Vvalue.V_INT = 2;
  o[STDNDC_DATE].Vvalue.V_DOUBLE = 2.0;  // no day or quarterly date after it
  EXPECT_EQ(run(fb, STDNDc_CDO_HEDGING), COMPUTATION_FAILED);
  EXPECT_EQ(run(lcf, STDNDc_CDO_HEDGING), COMPUTATION_FAILED);
  o[STDNDC_DATE].Vvalue.V_DOUBLE = 0.5;
  lcf.init = 0;
  lcf.Init(&lcf, &STDNDc_CDO_HEDGING);
  par_value<double>(lcf, "Rho") = 1.0;
  EXPECT_EQ(lcf.Compute(o, mod(), &lcf), COMPUTATION_FAILED);
  mod()[DYNAMIC_COMPANIES].Vvalue.V_INT = 35;  // fewer than 36 names
  STDNDc_CDO_HEDGING.Init(&STDNDc_CDO_HEDGING, &DYNAMIC_model);
  EXPECT_EQ(run(lcf, STDNDc_CDO_HEDGING), COMPUTATION_FAILED);
}

// The copula-calibrated lattice pays each coupon on the day that holds its
// date. Quarterly dates fall inside days, so a test of equality with a day's
// end paid the whole years only (the equity tranche's ratio 47.35 at four
// coupons a year against 77.68 at one); paid as the schedule says, the
// ratios move by little more than the accrual's timing from 1 to 12 coupons
// a year.
TEST_F(DynamicCdoMethods, CopulaHedgeRatiosPayEveryCouponOfTheSchedule) {
  STDNDc_CDO_HEDGING.Init(&STDNDc_CDO_HEDGING, &DYNAMIC_model);
  PricingMethod &lcf = DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent;
  std::vector<std::vector<double>> ratios;
  for (int per_year : {1, 2, 4, 12}) {
    par_value<int>(STDNDc_CDO_HEDGING, "Number of coupon payments per year") = per_year;
    ASSERT_EQ(run(lcf, STDNDc_CDO_HEDGING), 0) << per_year;
    const KovaVect *delta = res(lcf, "Delta(bp)");
    ASSERT_EQ(delta->size, 4);
    ratios.emplace_back(delta->array, delta->array + 4);
  }
  for (std::size_t f = 1; f < ratios.size(); f++) {
    EXPECT_NEAR(ratios[f][0], ratios[0][0], 0.01 * ratios[0][0]) << f;
    for (int j = 1; j < 4; j++) EXPECT_NEAR(ratios[f][j], ratios[0][j], 1e-4 * ratios[0][j]) << f;
  }
  par_value<int>(STDNDc_CDO_HEDGING, "Number of coupon payments per year") = 4;
}

// Past the default rates the chain resolves (a lambda_1 of 1e12 printed a
// negative premium leg), the contagion pricer refuses with the largest
// lambda_1 it takes; just below it the legs keep their bounds: a premium
// leg in (0, (B - A) T] and a default leg in [0, B - A].
TEST_F(DynamicCdoMethods, EberleinFreyVHammersteinRefusesRatesTheChainCannotResolve) {
  mod()[DYNAMIC_COMPANIES].Vvalue.V_INT = 40;
  STDNDc_CDO.Init(&STDNDc_CDO, &DYNAMIC_model);
  STDNDc_CDO.OptionParams[STDNDC_MATURITY].Vvalue.V_DOUBLE = 2.0;
  PricingMethod &met = DYNAMIC_STDNDc_EberleinFreyVHammerstein;
  auto run_with = [&](double lambda1, std::string *out) {
    met.init = 0;
    free_results(met);
    met.Init(&met, &STDNDc_CDO);
    par_value<double>(met, "lambda_1") = lambda1;
    testing::internal::CaptureStdout();
    const int status = met.Compute(STDNDc_CDO.OptionParams, mod(), &met);
    *out = testing::internal::GetCapturedStdout();
    return status;
  };
  std::string out;
  ASSERT_EQ(run_with(1e12, &out), COMPUTATION_FAILED);
  const std::string key = "lambda_1 takes values up to ";
  const size_t at = out.find(key);
  ASSERT_NE(at, std::string::npos) << out;
  const double most = std::stod(out.substr(at + key.size()));
  ASSERT_GT(most, kEfvh.l1);
  EXPECT_EQ(run_with(1.1 * most, &out), COMPUTATION_FAILED);
  ASSERT_EQ(run_with(0.9 * most, &out), 0) << out;
  const double pts[] = {0.0, 0.03, 0.06, 0.1, 1.0};
  for (int j = 0; j < 4; j++) {
    const double width = pts[j + 1] - pts[j];
    EXPECT_GT(res(met, "P_leg")->array[j], 0.0) << j;
    EXPECT_LE(res(met, "P_leg")->array[j], 2.0 * width) << j;
    EXPECT_GE(res(met, "D_leg")->array[j], 0.0) << j;
    EXPECT_LE(res(met, "D_leg")->array[j], width * (1 + 1e-9)) << j;
  }
}

// The contagion hedge pays quarterly: another coupon frequency of the
// option, which it would leave out, is refused.
TEST_F(DynamicCdoMethods, FreyBackhausTakesQuarterlyCouponsOnly) {
  mod()[DYNAMIC_COMPANIES].Vvalue.V_INT = 40;
  STDNDc_CDO_HEDGING.Init(&STDNDc_CDO_HEDGING, &DYNAMIC_model);
  STDNDc_CDO_HEDGING.OptionParams[STDNDC_COUPONS].Vvalue.V_INT = 2;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(DYNAMIC_STDNDc_Hedging_FreyBackhaus, STDNDc_CDO_HEDGING), COMPUTATION_FAILED);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("the premiums are paid quarterly"), std::string::npos) << out;
}

// No coupon date is refused by the tranche pricers.
TEST_F(DynamicCdoMethods, NoCouponDateRefused) {
  STDNDc_CDO.OptionParams[STDNDC_MATURITY].Vvalue.V_DOUBLE = 0.2;
  EXPECT_EQ(run(DYNAMIC_STDNDc_RogersDiGraziano, STDNDc_CDO), COMPUTATION_FAILED);
  EXPECT_EQ(run(DYNAMIC_STDNDc_EberleinFreyVHammerstein, STDNDc_CDO), COMPUTATION_FAILED);
}

}  // namespace
