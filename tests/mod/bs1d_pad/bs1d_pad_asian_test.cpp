// Fixed-strike Asian approximations on the continuous average: reviewed
// values at the defaults, exact put-call parity, Thompson's bounds around an
// independent Monte Carlo reference, and the guards.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

class Bs1dPadAsian : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {PAD_family});
  }
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  static NumFunc_2 *path(Option *o) { return o->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2; }
  static double &running(Option *o) { return path(o)->Par[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE; }
  static double &start(Option *o) {
    return path(o)->Par[PAD_PATH_DEP_STARTING_DATE].Vvalue.V_DOUBLE;
  }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE; }
  // The same strike, maturity and path data on the call and the put.
  static void both(double K, double T, double T0 = 0, double A = 100) {
    for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
      strike(o) = K;
      maturity(o) = T;
      start(o) = T0;
      running(o) = A;
    }
  }
  struct Run {
    int status;
    double price, delta;
    std::string out;
  };
  static Run run(PricingMethod &met, Option *o) {
    met.Init(&met, o);
    met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    met.Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
    testing::internal::CaptureStdout();
    const int status = met.Compute(o->OptionParams, BS1D_model.ModelParams, &met);
    return {status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, met.Res[RES_DELTA].Vvalue.V_DOUBLE,
            testing::internal::GetCapturedStdout()};
  }
};

struct Reviewed {
  PricingMethod *met;
  double price, delta;
};

const Reviewed reviewed[] = {
    {&BS1D_PAD_AP_FixedAsian_Levy, 6.9438, 0.6490},
    {&BS1D_PAD_AP_FixedAsian_TurnbullWakeman, 6.9096, 0.6494},
    {&BS1D_PAD_AP_FixedAsian_MilevskyPosner, 6.8962, 0.6439},
    {&BS1D_PAD_AP_FixedAsian_Stratified_Lognormal, 6.9185, 0.6461},
    {&BS1D_PAD_AP_FixedAsian_ThompsonLow, 6.9166, 0.6474},
    {&BS1D_PAD_AP_FixedAsian_ThompsonUp, 6.9182, 0.6474},
};

// Every method of the family on the continuous average.
PricingMethod *const continuous[] = {&BS1D_PAD_AP_FixedAsian_Laplace,
                                     &BS1D_PAD_AP_FixedAsian_LaplaceFourier,
                                     &BS1D_PAD_AP_FixedAsian_Levy,
                                     &BS1D_PAD_AP_FixedAsian_TurnbullWakeman,
                                     &BS1D_PAD_AP_FixedAsian_Stratified_Lognormal,
                                     &BS1D_PAD_AP_FixedAsian_MilevskyPosner,
                                     &BS1D_PAD_AP_FixedAsian_ThompsonLow,
                                     &BS1D_PAD_AP_FixedAsian_ThompsonUp,
                                     &BS1D_PAD_AP_FixedAsian_FusaiTagliani};

TEST_F(Bs1dPadAsian, ReviewedValuesAtTheDefaults) {
  // S = K = 100, t = T0 = 0, T = 1, sigma 0.2, annual interest 10, no dividend.
  for (const Reviewed &c : reviewed) {
    SCOPED_TRACE(c.met->Name);
    const Run r = run(*c.met, &PAD_AsianCallFixedEuro);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, c.price, 6e-5);
    EXPECT_NEAR(r.delta, c.delta, 6e-5);
  }
  const Run put = run(BS1D_PAD_AP_FixedAsian_Levy, &PAD_AsianPutFixedEuro);
  EXPECT_NEAR(put.price, 2.4706, 6e-5);
  EXPECT_NEAR(put.delta, -0.3048, 6e-5);
}

TEST_F(Bs1dPadAsian, TransformsAtTheDefaults) {
  Run r = run(BS1D_PAD_AP_FixedAsian_Laplace, &PAD_AsianCallFixedEuro);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.price, 6.9169, 6e-5);
  EXPECT_NEAR(r.delta, 0.6459, 6e-5);
  EXPECT_NEAR(MomentiLnAbWh(1, 1, 0.2, std::log(1.1)), 0.04122, 6e-6);
  r = run(BS1D_PAD_AP_FixedAsian_FusaiTagliani, &PAD_AsianCallFixedEuro);
  EXPECT_NEAR(r.price, 6.9159, 6e-5);
  EXPECT_NEAR(r.delta, 0.6461, 6e-5);
  r = run(BS1D_PAD_AP_FixedAsian_FusaiMeucci, &PAD_AsianCallFixedEuro);
  r = run(BS1D_PAD_AP_FixedAsian_LaplaceFourier, &PAD_AsianCallFixedEuro);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.price, 6.9169, 6e-5);
  EXPECT_NEAR(r.delta, 0.6459, 6e-5);
}

TEST_F(Bs1dPadAsian, PutCallParityIsExact) {
  struct Case {
    double K, T, T0, A, interest, dividend, t;
  };
  // Unequal and equal rates (F = 1), a window already started.
  const Case cases[] = {{100, 1, 0, 100, 10, 0, 0},
                        {90, 2, 0, 100, 5, 5, 0},
                        {110, 1, 0, 95, 3, 1, 0.4},
                        {105, 1, 0, 100, 4, -2, 0.3}};
  for (const Case &c : cases) {
    both(c.K, c.T, c.T0, c.A);
    model("Annual Interest Rate") = c.interest;
    model("Annual Dividend Rate") = c.dividend;
    model("Current Date") = c.t;
    const double r = std::log(1 + c.interest / 100), q = std::log(1 + c.dividend / 100);
    const double tau = c.T - c.t, g = (c.t - c.T0) / (c.T - c.T0);
    const double s_eff = (1 - g) * 100, k_eff = c.K - g * c.A, D = std::exp(-r * tau);
    const double F = r == q ? 1 : std::expm1((r - q) * tau) / ((r - q) * tau);
    for (PricingMethod *m : continuous) {
      SCOPED_TRACE(std::string(m->Name) + " K " + std::to_string(c.K));
      if (m == &BS1D_PAD_AP_FixedAsian_LaplaceFourier && c.dividend > 0) continue;
      const Run call = run(*m, &PAD_AsianCallFixedEuro);
      const Run put = run(*m, &PAD_AsianPutFixedEuro);
      ASSERT_EQ(call.status, 0);
      ASSERT_EQ(put.status, 0);
      EXPECT_NEAR(call.price - put.price, s_eff * D * F - k_eff * D, 1e-10);
      EXPECT_NEAR(call.delta - put.delta, D * F, 1e-10);
      EXPECT_GT(put.price, 0);
    }
  }
}

// Monte Carlo of the continuous arithmetic average (trapezoidal rule on a
// fine grid) with the continuous geometric average as control variate.
struct McValue {
  double price, error;
};
McValue monte_carlo_call(double S, double K, double T, double r, double q, double sigma) {
  const int steps = 200, paths = 100000;
  const double dt = T / steps, drift = (r - q - sigma * sigma / 2) * dt, sd = sigma * std::sqrt(dt);
  std::mt19937_64 gen(20261216);
  std::normal_distribution<double> normal;
  // Geometric average: ln G ~ N(ln S + (r - q - sigma^2/2) T/2, sigma^2 T/3).
  const double gm = std::log(S) + (r - q - sigma * sigma / 2) * T / 2;
  const double gs = sigma * std::sqrt(T / 3);
  const double d1 = (gm - std::log(K) + gs * gs) / gs;
  const double geometric = std::exp(gm + gs * gs / 2) * ncdf(d1) - K * ncdf(d1 - gs);
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int p = 0; p < paths; p++) {
    double x = 0, sum = 0.5, lsum = 0;
    for (int i = 1; i <= steps; i++) {
      x += drift + sd * normal(gen);
      const double w = i == steps ? 0.5 : 1;
      sum += w * std::exp(x);
      lsum += w * x;
    }
    const double a = S * sum / steps, gavg = S * std::exp(lsum / steps);
    const double y = std::max(a - K, 0.0), z = std::max(gavg - K, 0.0);
    sy += y;
    sx += z;
    syy += y * y;
    sxx += z * z;
    sxy += y * z;
  }
  const double n = paths, my = sy / n, mx = sx / n;
  const double cxy = sxy / n - mx * my, cxx = sxx / n - mx * mx, cyy = syy / n - my * my;
  const double beta = cxy / cxx;
  const double price = my - beta * (mx - geometric);
  const double var = cyy - cxy * cxy / cxx;
  const double D = std::exp(-r * T);
  return {D * price, D * std::sqrt(var / n)};
}

TEST_F(Bs1dPadAsian, ThompsonBoundsHoldAMonteCarloReference) {
  const double r = std::log(1.1);
  for (double K : {90.0, 100.0, 110.0}) {
    SCOPED_TRACE(K);
    both(K, 1);
    const Run low = run(BS1D_PAD_AP_FixedAsian_ThompsonLow, &PAD_AsianCallFixedEuro);
    const Run up = run(BS1D_PAD_AP_FixedAsian_ThompsonUp, &PAD_AsianCallFixedEuro);
    const McValue mc = monte_carlo_call(100, K, 1, r, 0, 0.2);
    EXPECT_LT(mc.error, 1e-3);
    EXPECT_LE(low.price, up.price);
    // The Laplace value converges to the price: the bounds hold it.
    const Run laplace = run(BS1D_PAD_AP_FixedAsian_Laplace, &PAD_AsianCallFixedEuro);
    EXPECT_LE(low.price, laplace.price);
    EXPECT_GE(up.price, laplace.price);
    EXPECT_NEAR(laplace.price, mc.price, 3 * mc.error);
    EXPECT_LE(low.price, mc.price + 3 * mc.error);
    EXPECT_GE(up.price, mc.price - 3 * mc.error);
    // The approximations lie close to the reference.
    for (const Reviewed &m : reviewed) {
      SCOPED_TRACE(m.met->Name);
      EXPECT_NEAR(run(*m.met, &PAD_AsianCallFixedEuro).price, mc.price, 0.06);
    }
  }
}

TEST_F(Bs1dPadAsian, ResidualMaturitiesOtherThanOneYear) {
  // The Edgeworth correction of Turnbull-Wakeman is taken on the law of the
  // normalised average at its own strike point: away from tau = 1 it stays
  // within a few thousandths of the reference (at the strike point scaled
  // by tau it was 1.9e-2 above it at tau = 0.75). The stratified and
  // Thompson values hold the reference within its error at every maturity.
  const double r = std::log(1.1);
  struct Case {
    double T, tw_tolerance;
  };
  for (const Case &c : {Case{0.25, 1e-3}, Case{0.75, 5e-3}, Case{3, 0.15}}) {
    SCOPED_TRACE(c.T);
    both(100, c.T);
    const McValue mc = monte_carlo_call(100, 100, c.T, r, 0, 0.2);
    const double tolerance = 3 * mc.error + 1e-3;
    EXPECT_NEAR(run(BS1D_PAD_AP_FixedAsian_TurnbullWakeman, &PAD_AsianCallFixedEuro).price,
                mc.price, c.tw_tolerance);
    EXPECT_NEAR(run(BS1D_PAD_AP_FixedAsian_Stratified_Lognormal, &PAD_AsianCallFixedEuro).price,
                mc.price, tolerance);
    EXPECT_NEAR(run(BS1D_PAD_AP_FixedAsian_ThompsonLow, &PAD_AsianCallFixedEuro).price, mc.price,
                tolerance);
    EXPECT_NEAR(run(BS1D_PAD_AP_FixedAsian_ThompsonUp, &PAD_AsianCallFixedEuro).price, mc.price,
                tolerance);
  }
}

TEST_F(Bs1dPadAsian, StratifiedDeltaIsTheSlopeOfItsPrice) {
  // The delta integrates over the terminal ratio, the price over the
  // Brownian end point: two grids, one derivative.
  for (double T : {0.25, 1.0, 3.0}) {
    SCOPED_TRACE(T);
    both(100, T);
    const Run at = run(BS1D_PAD_AP_FixedAsian_Stratified_Lognormal, &PAD_AsianCallFixedEuro);
    model("Spot") = 100.01;
    const double up =
        run(BS1D_PAD_AP_FixedAsian_Stratified_Lognormal, &PAD_AsianCallFixedEuro).price;
    model("Spot") = 99.99;
    const double down =
        run(BS1D_PAD_AP_FixedAsian_Stratified_Lognormal, &PAD_AsianCallFixedEuro).price;
    model("Spot") = 100;
    EXPECT_NEAR(at.delta, (up - down) / 0.02, 2e-4);
  }
}

TEST_F(Bs1dPadAsian, ThompsonLowerBoundOutsideTheFirstBracket) {
  // Deep in the money: the level of the conditional mean lies below -10 and
  // the bound must still reach the discounted forward minus the strike.
  both(20, 1);
  const Run low = run(BS1D_PAD_AP_FixedAsian_ThompsonLow, &PAD_AsianCallFixedEuro);
  const double r = std::log(1.1), D = std::exp(-r);
  EXPECT_NEAR(low.price, D * (100 * std::expm1(r) / r - 20), 1e-6);
  EXPECT_NEAR(low.delta, D * std::expm1(r) / r, 1e-5);
  // Far out of the money: 0.
  both(1000, 1);
  EXPECT_NEAR(run(BS1D_PAD_AP_FixedAsian_ThompsonLow, &PAD_AsianCallFixedEuro).price, 0, 1e-12);
}

TEST_F(Bs1dPadAsian, Guards) {
  std::vector<PricingMethod *> all(std::begin(continuous), std::end(continuous));
  all.push_back(&BS1D_PAD_AP_FixedAsian_FusaiMeucci);
  for (PricingMethod *met : all) {
    SCOPED_TRACE(met->Name);
    EXPECT_EQ(met->ChkOpt(&PAD_AsianCallFixedEuro, &BS1D_model), 0);
    EXPECT_EQ(met->ChkOpt(&PAD_AsianPutFixedEuro, &BS1D_model), 0);
    EXPECT_NE(met->ChkOpt(&PAD_LookBackCallFixedEuro, &BS1D_model), 0);
    // Current date before the window's start: refused, results untouched.
    both(100, 1, 0.5);
    model("Current Date") = 0.2;
    Run r = run(*met, &PAD_AsianCallFixedEuro);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "T_0 < t_0, untreated case\n\n\n");
    EXPECT_EQ(r.price, -777);
    // A running average that makes k_eff <= 0: the analytic fallback.
    both(100, 1, 0, 300);
    model("Current Date") = 0.5;
    r = run(*met, &PAD_AsianCallFixedEuro);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ANALYTIC FORMULA\n\n\n");
    double p, d;
    BS1D_PAD_Analytic_KemnaVorst_lib(
        PAD_AsianCallFixedEuro.OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2, &p, &d, 50, 100 - 150,
        0.5, 0.5, std::log(1.1), 0);
    EXPECT_DOUBLE_EQ(r.price, p);
    EXPECT_DOUBLE_EQ(r.delta, d);
    model("Current Date") = 0;
  }
}

TEST_F(Bs1dPadAsian, LaplaceFourierRefusesAPositiveDividend) {
  model("Annual Dividend Rate") = 0.01;
  Run r = run(BS1D_PAD_AP_FixedAsian_LaplaceFourier, &PAD_AsianCallFixedEuro);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Divid >0 , untreated case\n\n\n");
  EXPECT_EQ(r.price, -777);
  EXPECT_EQ(r.delta, -777);
  // A negative dividend rate enters the law of the average: the value is
  // the Laplace method's.
  model("Annual Dividend Rate") = -3;
  r = run(BS1D_PAD_AP_FixedAsian_LaplaceFourier, &PAD_AsianCallFixedEuro);
  ASSERT_EQ(r.status, 0);
  const Run laplace = run(BS1D_PAD_AP_FixedAsian_Laplace, &PAD_AsianCallFixedEuro);
  EXPECT_NEAR(r.price, laplace.price, 2e-4);
  EXPECT_NEAR(r.delta, laplace.delta, 2e-4);
}

// Monte Carlo of the average of the current price and n monitoring dates,
// with the geometric average of the same dates as control variate.
McValue monte_carlo_discrete(int n, double S, double K, double T, double r, double q, double sigma,
                             bool call) {
  const int paths = 100000;
  const double dt = T / n, drift = (r - q - sigma * sigma / 2) * dt, sd = sigma * std::sqrt(dt);
  std::mt19937_64 gen(52);
  std::normal_distribution<double> normal;
  const double gm = std::log(S) + (r - q - sigma * sigma / 2) * dt * n / 2;
  const double gs = sigma * std::sqrt(dt * n * (2.0 * n + 1) / (6.0 * (n + 1)));
  const double d1 = (gm - std::log(K) + gs * gs) / gs, F = std::exp(gm + gs * gs / 2);
  const double geometric =
      call ? F * ncdf(d1) - K * ncdf(d1 - gs) : K * ncdf(gs - d1) - F * ncdf(-d1);
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int p = 0; p < paths; p++) {
    double x = 0, sum = 1, lsum = 0;
    for (int i = 1; i <= n; i++) {
      x += drift + sd * normal(gen);
      sum += std::exp(x);
      lsum += x;
    }
    const double a = S * sum / (n + 1), g = S * std::exp(lsum / (n + 1));
    const double y = std::max(call ? a - K : K - a, 0.0), z = std::max(call ? g - K : K - g, 0.0);
    sy += y;
    sx += z;
    syy += y * y;
    sxx += z * z;
    sxy += y * z;
  }
  const double m = paths, my = sy / m, mx = sx / m;
  const double cxy = sxy / m - mx * my, cxx = sxx / m - mx * mx, cyy = syy / m - my * my;
  const double D = std::exp(-r * T);
  return {D * (my - cxy / cxx * (mx - geometric)), D * std::sqrt((cyy - cxy * cxy / cxx) / m)};
}

TEST_F(Bs1dPadAsian, FusaiMeucciPricesTheDiscreteAverageWithItsDividend) {
  // 52 dates; with a dividend the call and the put both follow the law
  // under the carry r - q, and parity holds on the discrete average.
  const double r = std::log(1.1);
  for (double dividend : {4.0}) {
    SCOPED_TRACE(dividend);
    model("Annual Dividend Rate") = dividend;
    const double q = std::log(1 + dividend / 100);
    const Run call = run(BS1D_PAD_AP_FixedAsian_FusaiMeucci, &PAD_AsianCallFixedEuro);
    const Run put = run(BS1D_PAD_AP_FixedAsian_FusaiMeucci, &PAD_AsianPutFixedEuro);
    ASSERT_EQ(call.status, 0);
    ASSERT_EQ(put.status, 0);
    const McValue mc_call = monte_carlo_discrete(52, 100, 100, 1, r, q, 0.2, true);
    const McValue mc_put = monte_carlo_discrete(52, 100, 100, 1, r, q, 0.2, false);
    EXPECT_NEAR(call.price, mc_call.price, 3 * mc_call.error + 5e-4);
    EXPECT_NEAR(put.price, mc_put.price, 3 * mc_put.error + 5e-4);
    double growth = 1;
    for (int k = 1; k <= 52; k++) growth += std::exp((r - q) * k / 52.0);
    growth /= 53;
    const double D = std::exp(-r);
    EXPECT_NEAR(call.price - put.price, D * (100 * growth - 100), 1e-10);
    EXPECT_NEAR(call.delta - put.delta, D * growth, 1e-10);
  }
}

}  // namespace
