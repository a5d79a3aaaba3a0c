// Affine three-factor coupon-bearing call: the finite-difference price
// against a Monte Carlo of the factors' exact Gaussian transition, the grid
// rounding, the empty coupon stream and the date checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/AFFINE3D/AFFINE3D_STDi/affine3d_stdi.h"
#include "mod/AFFINE3D/affine3d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Affine3dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    ASSERT_EQ(reset_model(Affine3D_model, {STDi_family}), 0);
    method().init = 0;
    method().Init(&method(), nullptr);
  }
  void TearDown() override { free_quorvel_model(&Affine3D_model); }

  static PricingMethod &method() { return Affine3D_STDi_FD_NataliniBrianiAFFINE3D; }
  static Option &call() { return STDi_CouponBearingCallEuro; }
  static double &model(const char *label) { return par_value<double>(Affine3D_model, label); }
  static double &opt(const char *label) { return par_value<double>(call(), label); }
  // The strike of the call's payoff.
  static double strike() {
    return call()
        .OptionParams[STDI_PAYOFF]
        .Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
  // The same number of space steps for the three factors.
  static void set_grid(int n) {
    const double v = n;
    set_pars(method(),
             {{"SpaceStepNumber 1 ", v}, {"SpaceStepNumber 2", v}, {"SpaceStepNumber 3", v}});
  }
  static double price() {
    EXPECT_EQ(method().Compute(call().OptionParams, Affine3D_model.ModelParams, &method()), 0);
    return res_value<double>(method(), "Price");
  }
};

// The call valued by simulation: the factors at Tm and their integrals over
// [0, Tm] are jointly Gaussian; the coupon stream at Tm is discounted with
// exp(-phi Tm - sum of the integrals).
double monte_carlo(const MAffine3D &m, long paths, double *stderr_out) {
  const double h = m.Tm;
  const double rho[3][3] = {{1, m.rho12, m.rho13}, {m.rho12, 1, m.rho23}, {m.rho13, m.rho23, 1}};
  auto B = [&](int d) { return -std::expm1(-m.k[d] * h) / m.k[d]; };
  // Variables 0..2: x_d(Tm); 3..5: integral of x_d.
  double mean[6], C[6][6];
  for (int d = 0; d < 3; d++) {
    mean[d] = m.x0[d] * std::exp(-m.k[d] * h);
    mean[3 + d] = m.x0[d] * B(d);
  }
  for (int d = 0; d < 3; d++)
    for (int e = 0; e < 3; e++) {
      const double s = rho[d][e] * m.sigma[d] * m.sigma[e], ks = m.k[d] + m.k[e];
      const double Eks = -std::expm1(-ks * h) / ks;
      C[d][e] = s * Eks;
      C[3 + d][3 + e] = s / (m.k[d] * m.k[e]) * (h - B(d) - B(e) + Eks);
      C[d][3 + e] = C[3 + e][d] = s / m.k[e] * (B(d) - Eks);
    }
  double L[6][6] = {};
  for (int i = 0; i < 6; i++)
    for (int j = 0; j <= i; j++) {
      double s = C[i][j];
      for (int k = 0; k < j; k++) s -= L[i][k] * L[j][k];
      L[i][j] = i == j ? std::sqrt(s) : s / L[j][j];
    }
  std::mt19937_64 rng(20260417);
  std::normal_distribution<double> normal;
  double s1 = 0, s2 = 0;
  for (long p = 0; p < paths; p++) {
    double z[6], v = 0;
    for (double &zi : z) zi = normal(rng);
    for (int sign : {1, -1}) {
      double y[6];
      for (int i = 0; i < 6; i++) {
        y[i] = mean[i];
        for (int k = 0; k <= i; k++) y[i] += sign * L[i][k] * z[k];
      }
      v += 0.5 * std::exp(-m.phi * h - y[3] - y[4] - y[5]) * affine3d_stream(m, y, h);
    }
    s1 += v;
    s2 += v * v;
  }
  const double mu = s1 / paths;
  *stderr_out = std::sqrt((s2 / paths - mu * mu) / paths);
  return mu;
}

TEST_F(Affine3dTest, FiniteDifferencesMatchASimulationOfTheFactors) {
  const double fd = price();
  MAffine3D m{};
  affine3d_model_inputs(Affine3D_model.ModelParams, &m);
  m.Tm = opt("Option Maturity");
  m.delta = opt("Reset Period");
  m.n = std::trunc((opt("Contract Maturity") - m.Tm) / m.delta);
  m.c = opt("Coupons");
  m.K = strike();
  double se = 0;
  const double mc = monte_carlo(m, 100000, &se);
  EXPECT_GT(mc, 0.01);
  EXPECT_NEAR(fd, mc, 1e-3 + 3 * se) << "standard error " << se;
}

TEST_F(Affine3dTest, EvenGridSizesAreRaisedToOdd) {
  set_grid(11);
  const double odd = price();
  set_grid(10);
  EXPECT_EQ(price(), odd);
}

// The model is time-homogeneous: at a current date t the call is the one
// seen from 0 with every date moved by -t (the current date was not read:
// the same price at every current date).
TEST_F(Affine3dTest, EmptyStreamAndCurrentDate) {
  set_grid(11);
  const double base = price();
  for (double t : {0.5, 0.9}) {
    model("Current Date") = t;
    opt("Option Maturity") += t;
    opt("Contract Maturity") += t;
    EXPECT_NEAR(price(), base, 1e-12 * base) << t;
    opt("Option Maturity") -= t;
    opt("Contract Maturity") -= t;
    EXPECT_GT(std::fabs(price() - base), 1e-3 * base) << t;
  }
  model("Current Date") = 0.0;
  opt("Reset Period") = opt("Contract Maturity") - opt("Option Maturity") + 0.1;
  EXPECT_EQ(price(), 0.0);
}

TEST_F(Affine3dTest, DatesAndDomainsAreChecked) {
  opt("Option Maturity") = opt("Contract Maturity");
  EXPECT_EQ(Affine3D_STDi_ChkMix(&call(), &Affine3D_model), 1);
  opt("Option Maturity") = 1.0;
  model("Current Date") = 1.0;
  EXPECT_EQ(Affine3D_STDi_ChkMix(&call(), &Affine3D_model), 1);
  model("Current Date") = 0.0;
  EXPECT_EQ(Affine3D_STDi_ChkMix(&call(), &Affine3D_model), 0);
  // A zero factor (grid of width 0), a zero speed, correlations that are
  // not a correlation matrix.
  struct Case {
    const char *param;
    double value;
  } cases[] = {{"Current X2", 0.0}, {"Speed of Mean Reversion 3", 0.0}, {"Rho 12", 0.95}};
  for (const Case &c : cases) {
    const double kept = model(c.param);
    model(c.param) = c.value;
    if (std::strcmp(c.param, "Rho 12") == 0) model("Rho 13") = -0.95;
    EXPECT_EQ(method().Compute(call().OptionParams, Affine3D_model.ModelParams, &method()),
              COMPUTATION_FAILED)
        << c.param;
    model(c.param) = kept;
  }
}

}  // namespace

// A large current factor widens its grid (8 times the value on each side)
// until one space step changes the log of the long bond by more than the
// scheme follows: the short rate at the grid's ends runs far negative and
// the old run returned a price of millions on a notional of 1. Each factor
// is refused there with its space-step count named; with the count the
// message asks for, the price lies between 0 and the coupon bond and meets
// the simulation.
TEST_F(Affine3dTest, LargeCurrentFactorsNeedAFinerGrid) {
  struct Case {
    const char *param;
    double value;
  } cases[] = {{"Current X1", 2.0}, {"Current X2", 1.5}, {"Current X3", -1.5}};
  for (const Case &c : cases) {
    const double kept = model(c.param);
    model(c.param) = c.value;
    EXPECT_EQ(method().Compute(call().OptionParams, Affine3D_model.ModelParams, &method()),
              COMPUTATION_FAILED)
        << c.param;
    model(c.param) = kept;
  }
  set_grid(11);
  model("Current X2") = 0.4;
  par_value<int>(method(), "SpaceStepNumber 2") = 57;
  EXPECT_EQ(method().Compute(call().OptionParams, Affine3D_model.ModelParams, &method()),
            COMPUTATION_FAILED);
  par_value<int>(method(), "SpaceStepNumber 2") = 59;
  const double fd = price();
  MAffine3D m{};
  affine3d_model_inputs(Affine3D_model.ModelParams, &m);
  m.Tm = opt("Option Maturity");
  m.delta = opt("Reset Period");
  m.n = std::trunc((opt("Contract Maturity") - m.Tm) / m.delta);
  m.c = opt("Coupons");
  double bond = 0.0;
  for (int i = 1; i <= static_cast<int>(m.n); i++)
    bond += m.c * f_P(m, m.x0, 0.0, m.Tm + i * m.delta);
  double se = 0;
  m.K = strike();
  const double mc = monte_carlo(m, 20000, &se);
  EXPECT_GE(fd, 0.0);
  EXPECT_LE(fd, bond);
  EXPECT_NEAR(fd, mc, 1e-3 + 3 * se) << "standard error " << se;
}
