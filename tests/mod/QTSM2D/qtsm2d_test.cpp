// Two-factor quadratic model: the records, the bond-price integration
// against closed forms and a simulation, the expansion against parity, the
// deep in-the-money limit, a simulation of the call, its convergence in the
// order, and the refusals of inputs that admit no price.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/QTSM2D/QTSM2D_STDi/qtsm2d_stdi.h"
#include "mod/QTSM2D/qtsm2d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

using qtsm2d::Mat2;
using qtsm2d::Vec2;

// The model's defaults.
struct Qtsm2dCase {
  Vec2 theta{{0.0, 0.0}}, d{{0.0066, -0.022}}, y{{0.735, -0.525}};
  Mat2 Sigma{{{1.0, 0.0}, {0.0, 1.0}}}, K{{{0.264, 0.0}, {0.1, 0.66}}};
  Mat2 Gamma{{{0.0176, -0.0132}, {-0.0132, 0.11}}};
  double d0 = 0.0088;
  int price(int N, double T0, double T1, double k, double *call, double *put) const {
    return qtsm2d::Price(N, {theta, Sigma, K, d, Gamma, d0, y}, T0, T1, k, call, put);
  }
  // Zero-coupon bond of maturity T seen at 0 (unit-volatility coordinates).
  double bond(double T) const {
    const Mat2 Si = {{{Sigma.m[1][1], -Sigma.m[0][1]}, {-Sigma.m[1][0], Sigma.m[0][0]}}};
    const double det = Sigma.m[0][0] * Sigma.m[1][1] - Sigma.m[0][1] * Sigma.m[1][0];
    Mat2 A{}, G{};
    Vec2 b{}, th{}, dt{}, x{};
    for (int i = 0; i < 2; i++) {
      th.v[i] = (Si.m[i][0] * theta.v[0] + Si.m[i][1] * theta.v[1]) / det;
      x.v[i] = (Si.m[i][0] * y.v[0] + Si.m[i][1] * y.v[1]) / det;
      dt.v[i] = Sigma.m[i][0] * d.v[0] + Sigma.m[i][1] * d.v[1];
      for (int j = 0; j < 2; j++)
        for (int p = 0; p < 2; p++)
          for (int q = 0; q < 2; q++) G.m[i][j] += Sigma.m[i][p] * Gamma.m[p][q] * Sigma.m[q][j];
    }
    qtsm2d::BondExponents e{A, b, 0.0};
    qtsm2d::Riccati(&e, K, G, th, d0, T, dt);
    return qtsm2d::bond(e.A, e.beta, e.c, x);
  }
};

// Simulation of the short rate d0 + d.y + y'Gy/2 with Sigma = I: for k < 0
// the bond to T1; otherwise the call struck at k exercised at T0 on the bond
// to T1 (its value at T0 from the Riccati exponents), with its standard
// error.
struct McResult {
  double bond, call, call_se;
};
McResult simulate(const Qtsm2dCase &s, double T0, double T1, double k, int paths, double dt) {
  qtsm2d::BondExponents e1;
  qtsm2d::Riccati(&e1, s.K, s.Gamma, s.theta, s.d0, T1 - T0, s.d);
  const Mat2 &A1 = e1.A;
  const Vec2 &b1 = e1.beta;
  const double c1 = e1.c;
  std::mt19937_64 rng(20261217);
  std::normal_distribution<double> n01;
  auto rate = [&](double a, double b) {
    return s.d0 + s.d.v[0] * a + s.d.v[1] * b +
           0.5 * (s.Gamma.m[0][0] * a * a + 2 * s.Gamma.m[0][1] * a * b + s.Gamma.m[1][1] * b * b);
  };
  const int n0 = static_cast<int>(std::lround(T0 / dt)),
            n1 = static_cast<int>(std::lround(T1 / dt));
  double sb = 0.0, sc = 0.0, sc2 = 0.0;
  const int steps = k >= 0.0 ? n0 : n1;
  for (int p = 0; p < paths; p++) {
    double x0 = s.y.v[0], x1 = s.y.v[1], I = 0.0;
    for (int i = 0; i < steps; i++) {
      const double r0 = rate(x0, x1);
      const double a =
          x0 + (s.theta.v[0] - s.K.m[0][0] * x0 - s.K.m[0][1] * x1) * dt + std::sqrt(dt) * n01(rng);
      const double b =
          x1 + (s.theta.v[1] - s.K.m[1][0] * x0 - s.K.m[1][1] * x1) * dt + std::sqrt(dt) * n01(rng);
      x0 = a;
      x1 = b;
      I += 0.5 * dt * (r0 + rate(x0, x1));
    }
    if (k >= 0.0) {
      const double v = std::exp(-I) * std::fmax(qtsm2d::bond(A1, b1, c1, {{x0, x1}}) - k, 0.0);
      sc += v;
      sc2 += v * v;
    }
    sb += std::exp(-I);
  }
  const double m = sc / paths;
  return {sb / paths, m, std::sqrt((sc2 / paths - m * m) / paths)};
}

TEST(Qtsm2dBond, RiccatiMatchesClosedFormsAndSimulation) {
  // Without quadratic and linear terms the rate is d0, at any horizon
  // (fractional ones included) and below one step.
  Qtsm2dCase flat;
  flat.Gamma = Mat2{};
  flat.d = Vec2{};
  flat.d0 = 0.05;
  for (double tau : {0.0, 0.0003, 0.4, 1.0, 2.7})
    EXPECT_NEAR(flat.bond(tau), std::exp(-0.05 * tau), 1e-12) << tau;
  // The quadratic model's bonds against a simulation of its short rate.
  const Qtsm2dCase s;
  const McResult mc = simulate(s, 2.5, 2.5, -1.0, 4000, 0.01);
  EXPECT_NEAR(s.bond(2.5), mc.bond, 0.004);
  // Continuity across whole years: the horizon is not cut to whole years.
  EXPECT_LT(s.bond(2.7), s.bond(2.5));
  EXPECT_GT(s.bond(2.7), s.bond(3.0));
}

TEST(Qtsm2dExpansion, ParityHoldsForEveryStrike) {
  const Qtsm2dCase s;
  for (const auto &c : {std::array<double, 3>{1.0, 5.0, 0.67},
                        {0.5, 3.2, 0.8},
                        {1.7, 4.4, 0.75},
                        {1.0, 5.0, 0.95}}) {
    double call = 0.0, put = 0.0;
    ASSERT_EQ(s.price(12, c[0], c[1], c[2], &call, &put), 0);
    EXPECT_NEAR(put - call, c[2] * s.bond(c[0]) - s.bond(c[1]), 1e-12);
    EXPECT_GE(call, -1e-6);
    EXPECT_GE(put, -2e-3);
  }
  // A strike above every attainable bond value: no exercise region.
  double call = 1.0, put = 0.0;
  ASSERT_EQ(s.price(8, 1.0, 5.0, 0.99, &call, &put), 0);
  EXPECT_EQ(call, 0.0);
  EXPECT_NEAR(put, 0.99 * s.bond(1.0) - s.bond(5.0), 1e-12);
}

TEST(Qtsm2dExpansion, DeepInTheMoneyCallIsTheForwardBond) {
  // With a tiny strike the call is P(T1) - k P(T0): an independent check of
  // the whole expansion against the bond integration, on the defaults, on
  // uncoupled factors (diagonal K and Gamma, where the eigen-coordinates do
  // not mix) and on a non-identity volatility matrix.
  Qtsm2dCase diagonal;
  diagonal.K = Mat2{{{0.264, 0.0}, {0.0, 0.66}}};
  diagonal.Gamma = Mat2{{{0.0176, 0.0}, {0.0, 0.11}}};
  Qtsm2dCase vol;
  vol.Sigma = Mat2{{{0.8, 0.1}, {0.1, 1.2}}};
  Qtsm2dCase drift;
  drift.theta = Vec2{{0.01, -0.02}};
  for (const Qtsm2dCase &s : {Qtsm2dCase{}, diagonal, vol, drift}) {
    double call = 0.0, put = 0.0;
    ASSERT_EQ(s.price(10, 1.0, 5.0, 1e-4, &call, &put), 0);
    const double forward = s.bond(5.0) - 1e-4 * s.bond(1.0);
    EXPECT_NEAR(call, forward, 1e-5 * forward);
  }
  // Short option maturities, where the high degrees are hardly damped and
  // need accurate payoff moments.
  for (double T0 : {0.02, 0.5}) {
    const Qtsm2dCase s;
    double call = 0.0, put = 0.0;
    ASSERT_EQ(s.price(20, T0, T0 + 4.0, 1e-4, &call, &put), 0);
    const double forward = s.bond(T0 + 4.0) - 1e-4 * s.bond(T0);
    EXPECT_NEAR(call, forward, 1e-5 * forward) << T0;
  }
}

TEST(Qtsm2dExpansion, CallAgreesWithSimulationAndConverges) {
  const Qtsm2dCase s;
  double p[3], put = 0.0;
  const int orders[3] = {10, 20, 30};
  for (int i = 0; i < 3; i++) ASSERT_EQ(s.price(orders[i], 1.0, 5.0, 0.67, &p[i], &put), 0);
  EXPECT_LE(std::fabs(p[2] - p[1]), std::fabs(p[1] - p[0]) + 1e-9);
  EXPECT_NEAR(p[2], p[1], 1e-5);
  const McResult mc = simulate(s, 1.0, 5.0, 0.67, 20000, 0.01);
  EXPECT_NEAR(p[2], mc.call, 3 * mc.call_se + 0.005 * mc.call + 0.001);
}

TEST(Qtsm2dExpansion, RefusesInputsWithoutAPrice) {
  const Qtsm2dCase s;
  double call = 0.0, put = 0.0;
  EXPECT_EQ(s.price(0, 1.0, 5.0, 0.67, &call, &put), COMPUTATION_FAILED);
  Qtsm2dCase bad = s;
  bad.Sigma = Mat2{{{1.0, 2.0}, {2.0, 1.0}}};
  EXPECT_EQ(bad.price(10, 1.0, 5.0, 0.67, &call, &put), COMPUTATION_FAILED);
  // An option date at the bond's maturity leaves no bond to price.
  EXPECT_EQ(s.price(10, 5.0, 5.0, 0.67, &call, &put), COMPUTATION_FAILED);
}

class Qtsm2dRecords : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    ASSERT_EQ(reset_model(QTSM2D_model, {STDi_family}), 0);
    met = &QTSM2D_STDi_AP_QTSM2D;
    met->init = 0;
    met->Init(met, nullptr);
  }
  void TearDown() override { free_quorvel_model(&QTSM2D_model); }
  Option *option(const char *name) {
    for (Option **o = STDi_family; *o != nullptr; o++)
      if (std::strcmp((*o)->Name, name) == 0) return *o;
    return nullptr;
  }
  PricingMethod *met = nullptr;
};

TEST_F(Qtsm2dRecords, DefaultsChecksAndRepeatedRuns) {
  EXPECT_STREQ(QTSM2D_model.ID, "QTSM2D");
  EXPECT_EQ(QTSM2D_model.nvar, QTSM2D_NVAR);
  EXPECT_STREQ(met->Name, "AP_EigenfunctionExpansion_ZBO");
  EXPECT_EQ(par_value<int>(met, "TimeStepNumber"), 30);
  for (const char *name : {"ZeroCouponCallBondEuro", "ZeroCouponPutBondEuro"})
    EXPECT_EQ(met->ChkOpt(option(name), &QTSM2D_model), 0) << name;
  for (const char *name : {"ZeroCouponCallBondAmer", "ZeroCouponBond", "Cap"})
    EXPECT_NE(met->ChkOpt(option(name), &QTSM2D_model), 0) << name;
  // Two runs give the same price and leave the model's vectors as they were.
  Option *call = option("ZeroCouponCallBondEuro");
  par_value<int>(met, "TimeStepNumber") = 10;
  const KovaVect *x = QTSM2D_model.ModelParams[QTSM2D_INITIAL_X].Vvalue.V_VECT;
  const KovaVect *d = QTSM2D_model.ModelParams[QTSM2D_INITIAL_D].Vvalue.V_VECT;
  ASSERT_EQ(met->Compute(call->OptionParams, QTSM2D_model.ModelParams, met), 0);
  const double first = res_value<double>(met, "Price");
  ASSERT_EQ(met->Compute(call->OptionParams, QTSM2D_model.ModelParams, met), 0);
  EXPECT_EQ(res_value<double>(met, "Price"), first);
  EXPECT_EQ(x->array[0], 0.735);
  EXPECT_EQ(x->array[1], -0.525);
  EXPECT_EQ(d->array[0], 0.0066);
  EXPECT_EQ(d->array[1], -0.022);
  EXPECT_GT(first, 0.0);
  // The put of the same strike follows by parity.
  ASSERT_EQ(
      met->Compute(option("ZeroCouponPutBondEuro")->OptionParams, QTSM2D_model.ModelParams, met),
      0);
  EXPECT_TRUE(std::isfinite(res_value<double>(met, "Price")));
  // An order below 1 is an error, not a meaningless price.
  par_value<int>(met, "TimeStepNumber") = 0;
  EXPECT_EQ(met->Compute(call->OptionParams, QTSM2D_model.ModelParams, met), COMPUTATION_FAILED);
  par_value<int>(met, "TimeStepNumber") = 30;
}

// The model is time-homogeneous: at a current date t the record prices the
// expansion with every date moved by -t (it priced the same at every
// current date, as if seen from 0).
TEST_F(Qtsm2dRecords, CurrentDateMovesTheDates) {
  const Qtsm2dCase s;
  par_value<int>(*met, "TimeStepNumber") = 10;
  for (const char *name : {"ZeroCouponCallBondEuro", "ZeroCouponPutBondEuro"}) {
    Option *o = option(name);
    VAR *params = o->OptionParams;
    const double strike =
        params[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
    const double T0 = params[STDI_OPTION_MATURITY].Vvalue.V_DOUBLE;
    const double T1 = params[STDI_CONTRACT_MATURITY].Vvalue.V_DOUBLE;
    for (double t : {0.0, 0.5, 0.9}) {
      QTSM2D_model.ModelParams[QTSM2D_CURRENT_DATE].Vvalue.V_DOUBLE = t;
      ASSERT_EQ(met->Compute(params, QTSM2D_model.ModelParams, met), 0) << name << " " << t;
      double call = 0, put = 0;
      ASSERT_EQ(s.price(10, T0 - t, T1 - t, strike, &call, &put), 0);
      const double expected = std::strcmp(name, "ZeroCouponCallBondEuro") == 0 ? call : put;
      EXPECT_NEAR(res_value<double>(met, "Price"), expected, 1e-12) << name << " " << t;
    }
  }
  QTSM2D_model.ModelParams[QTSM2D_CURRENT_DATE].Vvalue.V_DOUBLE = 0.0;
  par_value<int>(*met, "TimeStepNumber") = 30;
}

}  // namespace
