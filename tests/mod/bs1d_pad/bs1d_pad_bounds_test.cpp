// Lord's bounds, Zhang's expansion and the half-space lower bound of the
// discrete average: reviewed values, exact parities, the bounds around the
// Laplace value, scale invariance (levels far from the first brackets), the
// floating strike against the fixed strike of swapped rates, the discrete
// bound against a Monte Carlo of the same dates, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/bs1d_hedging.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

class Bs1dPadBounds : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {PAD_family});
  }
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  static NumFunc_2 *path(Option *o) { return o->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2; }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  // Strike, maturity and path data of the fixed-strike call and put, and
  // the maturity of the floating-strike ones.
  static void both(double K, double T, double T0 = 0, double A = 100) {
    for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
      strike(o) = K;
      path(o)->Par[PAD_PATH_DEP_STARTING_DATE].Vvalue.V_DOUBLE = T0;
      path(o)->Par[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE = A;
    }
    for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro, &PAD_AsianCallFloatingEuro,
                      &PAD_AsianPutFloatingEuro})
      o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE = T;
  }
  struct Run {
    int status;
    double price, delta;
    std::string out;
  };
  // One run; key (when not 0) is the conditioning of Lord's bounds or the
  // number of dates of the Carmona-Durlemann bound, whose price and delta
  // are labelled "Lower Price" and "Lower Delta".
  static Run run(PricingMethod &met, Option *o, int key = 0) {
    met.init = 0;
    met.Init(&met, o);
    if (key != 0)
      par_value<int>(met, has_par(met, "Conditioning Method") ? "Conditioning Method"
                                                              : "Nb of Monitoring Dates") = key;
    mark_results(met);
    testing::internal::CaptureStdout();
    const int status = met.Compute(o->OptionParams, BS1D_model.ModelParams, &met);
    const bool lower = has_res(met, "Lower Price");
    return {status, res_value<double>(met, lower ? "Lower Price" : "Price"),
            res_value<double>(met, lower ? "Lower Delta" : "Delta"),
            testing::internal::GetCapturedStdout()};
  }
};

struct Keyed {
  PricingMethod *met;
  int key;
};
const Keyed lord_low[] = {{&BS1D_PAD_AP_FixedAsian_LordLow, 1},
                          {&BS1D_PAD_AP_FixedAsian_LordLow, 2}};
const Keyed lord_up[] = {{&BS1D_PAD_AP_FixedAsian_LordUp, 1}, {&BS1D_PAD_AP_FixedAsian_LordUp, 2}};
// The methods on the continuous average with the parity of that average.
const Keyed continuous[] = {{&BS1D_PAD_AP_FixedAsian_LordLow, 1},
                            {&BS1D_PAD_AP_FixedAsian_LordLow, 2},
                            {&BS1D_PAD_AP_FixedAsian_LordUp, 1},
                            {&BS1D_PAD_AP_FixedAsian_LordUp, 2},
                            {&BS1D_PAD_AP_FixedAsian_Zhang, 0}};

std::string label(const Keyed &m) {
  return std::string(m.met->Name) + " key " + std::to_string(m.key);
}

TEST_F(Bs1dPadBounds, ReviewedValuesAtTheDefaults) {
  // S = K = 100, t = T0 = 0, T = 1, sigma 0.2, annual interest 10, no
  // dividend (the last rows: interest and dividend both 5).
  struct Case {
    Keyed m;
    Option *opt;
    double interest, dividend, price, delta;
  };
  const Case cases[] = {
      {{&BS1D_PAD_AP_FixedAsian_LordLow, 1}, &PAD_AsianCallFixedEuro, 10, 0, 6.9166, 0.6474},
      {{&BS1D_PAD_AP_FixedAsian_LordLow, 2}, &PAD_AsianCallFixedEuro, 10, 0, 6.9165, 0.6474},
      {{&BS1D_PAD_AP_FixedAsian_LordUp, 1}, &PAD_AsianCallFixedEuro, 10, 0, 6.9180, 0.6473},
      {{&BS1D_PAD_AP_FixedAsian_LordUp, 2}, &PAD_AsianCallFixedEuro, 10, 0, 6.9180, 0.6473},
      {{&BS1D_PAD_AP_FixedAsian_Zhang, 0}, &PAD_AsianCallFixedEuro, 10, 0, 6.9171, 0.6433},
      {{&BS1D_PAD_AP_FloatingAsian_Zhang, 0}, &PAD_AsianPutFloatingEuro, 10, 0, 2.5295, 0.0253},
      {{&BS1D_PAD_AP_FixedAsian_Zhang, 0}, &PAD_AsianCallFixedEuro, 5, 5, 4.3831, 0.4945},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(label(c.m) + " " + c.opt->Name);
    model("Annual Interest Rate") = c.interest;
    model("Annual Dividend Rate") = c.dividend;
    const Run r = run(*c.m.met, c.opt, c.m.key);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, c.price, 6e-5);
    EXPECT_NEAR(r.delta, c.delta, 6e-5);
  }
}

TEST_F(Bs1dPadBounds, LordScaleFitAndItsSingularSystem) {
  // The bounds at the three scales and the vertex of their parabola.
  const double r = std::log(1.1);
  double M[3][3], y[3], c[3];
  init1_lord(M, y, 0.1, 0.15, 0.2, {100, 100, 1, r, 0, 0.2});
  EXPECT_NEAR(y[0], 7.0613, 6e-5);
  EXPECT_NEAR(y[1], 6.9534, 6e-5);
  EXPECT_NEAR(y[2], 6.9180, 6e-5);
  ASSERT_EQ(cramer_lord(M, y, c, 3), 0);
  for (int i = 0; i < 3; i++)
    EXPECT_NEAR(c[0] * M[i][0] + c[1] * M[i][1] + c[2] * M[i][2], y[i], 1e-9);
  EXPECT_NEAR(-c[1] / (2 * c[0]), 0.1994, 6e-5);
  // Three equal scales: the message and an error, the solution untouched.
  init1_lord(M, y, 0.2, 0.2, 0.2, {100, 100, 1, r, 0, 0.2});
  c[0] = c[1] = c[2] = 5;
  testing::internal::CaptureStdout();
  EXPECT_NE(cramer_lord(M, y, c, 3), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n => Determinant nul, pas de solutions \n\n");
  EXPECT_EQ(c[0], 5);
}

TEST_F(Bs1dPadBounds, LordRefusesAZeroVolatility) {
  // A zero volatility makes the scale fit singular: the methods refuse it
  // and leave their results.
  model("Volatility") = 0;
  for (const Keyed &m : {lord_low[0], lord_low[1], lord_up[0], lord_up[1]}) {
    SCOPED_TRACE(label(m));
    const Run r = run(*m.met, &PAD_AsianCallFixedEuro, m.key);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.price, -777);
    EXPECT_EQ(r.delta, -777);
    EXPECT_EQ(r.out.find("Determinant"), std::string::npos);
    EXPECT_NE(r.out.find("Volatility should be strictly positive"), std::string::npos);
  }
}

TEST_F(Bs1dPadBounds, PutCallParityIsExact) {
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
    for (const Keyed &m : continuous) {
      SCOPED_TRACE(label(m) + " K " + std::to_string(c.K));
      const Run call = run(*m.met, &PAD_AsianCallFixedEuro, m.key);
      const Run put = run(*m.met, &PAD_AsianPutFixedEuro, m.key);
      ASSERT_EQ(call.status, 0);
      ASSERT_EQ(put.status, 0);
      EXPECT_NEAR(call.price - put.price, s_eff * D * F - k_eff * D, 1e-10);
      EXPECT_NEAR(call.delta - put.delta, D * F, 1e-10);
      EXPECT_GT(put.price, 0);
    }
    // The floating strike averages from the current date over tau.
    model("Current Date") = 0;
    both(c.K, tau);
    const Run call = run(BS1D_PAD_AP_FloatingAsian_Zhang, &PAD_AsianCallFloatingEuro);
    const Run put = run(BS1D_PAD_AP_FloatingAsian_Zhang, &PAD_AsianPutFloatingEuro);
    ASSERT_EQ(call.status, 0);
    ASSERT_EQ(put.status, 0);
    EXPECT_NEAR(call.price - put.price, 100 * std::exp(-q * tau) - 100 * D * F, 1e-10);
    EXPECT_NEAR(call.delta - put.delta, std::exp(-q * tau) - D * F, 1e-12);
  }
}

TEST_F(Bs1dPadBounds, LordBoundsHoldTheLaplaceValue) {
  // The Laplace transform inverts to the price of the continuous average:
  // both lower bounds lie below it and both upper bounds above, with a gap
  // of a few thousandths (up to 1e-2 at three years); Zhang's expansion
  // lies close to it.
  for (double T : {1.0, 3.0}) {
    for (double K : {90.0, 100.0, 110.0}) {
      SCOPED_TRACE("T " + std::to_string(T) + " K " + std::to_string(K));
      both(K, T);
      const Run laplace = run(BS1D_PAD_AP_FixedAsian_Laplace, &PAD_AsianCallFixedEuro);
      ASSERT_EQ(laplace.status, 0);
      for (const Keyed &m : lord_low) {
        SCOPED_TRACE(label(m));
        const Run low = run(*m.met, &PAD_AsianCallFixedEuro, m.key);
        EXPECT_LE(low.price, laplace.price);
        EXPECT_GT(low.price, laplace.price - 5e-3);
        EXPECT_NEAR(low.delta, laplace.delta, 3e-3);
      }
      for (const Keyed &m : lord_up) {
        SCOPED_TRACE(label(m));
        const Run up = run(*m.met, &PAD_AsianCallFixedEuro, m.key);
        EXPECT_GE(up.price, laplace.price);
        EXPECT_LT(up.price, laplace.price + 1e-2);
        EXPECT_NEAR(up.delta, laplace.delta, 3e-3);
      }
      EXPECT_NEAR(run(BS1D_PAD_AP_FixedAsian_Zhang, &PAD_AsianCallFixedEuro).price, laplace.price,
                  3e-3);
    }
  }
}

TEST_F(Bs1dPadBounds, LaplaceAtLongMaturitiesAgreesWithTheMovingGridScheme) {
  // Far from the defaults the Laplace inversion takes its inner integral in
  // closed form and moves its line right of the transform's pole: it agrees
  // with the second Rodger-Shi scheme to 1e-5 and lies above Lord's lower
  // bound. Its grid and line used to give 0.18% low at a volatility of 0.3
  // over 30 years and 1.3% low at 0.5 over 20; at 0.1 over 100 the line ran
  // beside the pole (281.64, refused by the bounds, for 10.484).
  for (const auto &[sigma, T] : {std::pair{0.1, 100.0}, {0.3, 30.0}, {0.5, 20.0}}) {
    SCOPED_TRACE("sigma " + std::to_string(sigma) + " T " + std::to_string(T));
    model("Volatility") = sigma;
    both(100, T);
    const Run laplace = run(BS1D_PAD_AP_FixedAsian_Laplace, &PAD_AsianCallFixedEuro);
    ASSERT_EQ(laplace.status, 0) << laplace.out;
    const Run grid = run(BS1D_PAD_FD_FixedAsian_RodgerShi2, &PAD_AsianCallFixedEuro);
    ASSERT_EQ(grid.status, 0) << grid.out;
    EXPECT_NEAR(laplace.price, grid.price, 1e-5 * grid.price);
    EXPECT_GE(laplace.price, run(BS1D_PAD_AP_FixedAsian_LordLow, &PAD_AsianCallFixedEuro, 2).price);
  }
}

TEST_F(Bs1dPadBounds, FirstRodgerShiSchemeUpToTheSpreadItsGridResolves) {
  // The first scheme's grid ends at 6 in the reduced variable: up to a spread
  // sigma sqrt(T) of 1.8 it lies within 0.15% of the Laplace inversion (0.1%
  // low at the defaults); past it it is refused, where it came out 0.56% low
  // at a volatility of 0.5 over 20 years.
  for (const auto &[sigma, T] : {std::pair{0.3, 36.0}, {0.6, 9.0}}) {
    SCOPED_TRACE("sigma " + std::to_string(sigma) + " T " + std::to_string(T));
    model("Volatility") = sigma;
    both(100, T);
    const Run laplace = run(BS1D_PAD_AP_FixedAsian_Laplace, &PAD_AsianCallFixedEuro);
    const Run grid = run(BS1D_PAD_FD_FixedAsian_RodgerShi, &PAD_AsianCallFixedEuro);
    ASSERT_EQ(grid.status, 0) << grid.out;
    EXPECT_NEAR(grid.price, laplace.price, 1.5e-3 * laplace.price);
  }
  model("Volatility") = 0.5;
  both(100, 20);
  testing::internal::CaptureStderr();
  const Run wide = run(BS1D_PAD_FD_FixedAsian_RodgerShi, &PAD_AsianCallFixedEuro);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(wide.status, 0);
  EXPECT_NE((wide.out + err).find("the grid resolves a spread sigma sqrt(T - t) up to 1.8"),
            std::string::npos)
      << wide.out << err;
}

TEST_F(Bs1dPadBounds, LordAtShortMaturities) {
  // Below 0.2 years the yearly node count alone gives no node. Key 1 of the
  // lower bound conditions on the same variable as Thompson's lower bound
  // (a 60-node rule): the two agree, and the upper bound lies just above.
  for (double T : {0.05, 0.1, 0.25}) {
    SCOPED_TRACE(T);
    both(100, T);
    const Run thompson = run(BS1D_PAD_AP_FixedAsian_ThompsonLow, &PAD_AsianCallFixedEuro);
    const Run low = run(BS1D_PAD_AP_FixedAsian_LordLow, &PAD_AsianCallFixedEuro, 1);
    EXPECT_GT(low.price, 0.5);
    EXPECT_NEAR(low.price, thompson.price, 1e-7);
    EXPECT_NEAR(low.delta, thompson.delta, 1e-6);
    EXPECT_NEAR(run(BS1D_PAD_AP_FixedAsian_LordLow, &PAD_AsianCallFixedEuro, 2).price, low.price,
                1e-5);
    for (const Keyed &m : lord_up) {
      const Run up = run(*m.met, &PAD_AsianCallFixedEuro, m.key);
      EXPECT_GE(up.price, low.price);
      EXPECT_LT(up.price, low.price + 3e-4);
    }
  }
}

TEST_F(Bs1dPadBounds, PricesScaleWithSpotAndStrike) {
  // Spot and strike multiplied by lambda multiply the price by lambda. The
  // levels move with them: below 0 for lambda = 0.005 (geometric mean
  // below 1), beyond 1000 for lambda = 50 (the average's approximation),
  // far outside the first brackets of the level searches.
  std::vector<Keyed> all(std::begin(continuous), std::end(continuous));
  for (const Keyed &m : all) {
    SCOPED_TRACE(label(m));
    model("Spot") = 100;
    both(95, 1);
    const Run base = run(*m.met, &PAD_AsianCallFixedEuro, m.key);
    for (double lambda : {0.005, 50.0}) {
      SCOPED_TRACE(lambda);
      model("Spot") = 100 * lambda;
      both(95 * lambda, 1);
      const Run r = run(*m.met, &PAD_AsianCallFixedEuro, m.key);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.price / lambda, base.price, 1e-6 * base.price);
      EXPECT_NEAR(r.delta, base.delta, 1e-5);
    }
  }
}

TEST_F(Bs1dPadBounds, NearlyEqualRatesAndZeroLogDrift) {
  // The closed forms divide by r - q (Zhang) or by r - q - sigma^2/2 (key 2
  // of the lower bound): next to those points the prices must run on
  // continuously into the values at them.
  struct Case {
    Keyed m;
    double interest, dividend_at, dividend_near;
  };
  const double zero_drift = 100 * std::expm1(0.02);  // r = sigma^2/2
  const Case cases[] = {
      {{&BS1D_PAD_AP_FixedAsian_Zhang, 0}, 5, 5, 5 + 1e-9},
      {{&BS1D_PAD_AP_FloatingAsian_Zhang, 0}, 5, 5, 5 + 1e-9},
      {{&BS1D_PAD_AP_FixedAsian_LordLow, 2}, zero_drift, 0, 1e-9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(label(c.m));
    Option *o = c.m.met == &BS1D_PAD_AP_FloatingAsian_Zhang ? &PAD_AsianPutFloatingEuro
                                                            : &PAD_AsianCallFixedEuro;
    model("Annual Interest Rate") = c.interest;
    model("Annual Dividend Rate") = c.dividend_at;
    const Run at = run(*c.m.met, o, c.m.key);
    model("Annual Dividend Rate") = c.dividend_near;
    const Run near = run(*c.m.met, o, c.m.key);
    ASSERT_EQ(at.status, 0);
    ASSERT_EQ(near.status, 0);
    EXPECT_TRUE(std::isfinite(at.price));
    EXPECT_NEAR(near.price, at.price, 1e-8);
    EXPECT_NEAR(near.delta, at.delta, 1e-8);
  }
}

TEST_F(Bs1dPadBounds, ZhangFloatingStrikeIsTheFixedStrikeOfSwappedRates) {
  // Under the share measure and with time reversed, the average minus the
  // spot is the spot times the normalised average of an asset whose rates
  // are swapped: the floating put at (r, q) is the fixed call with strike S
  // at (q, r), the floating call the fixed put. The fixed prices come from
  // the Laplace inversion.
  struct Case {
    double interest, dividend, T;
  };
  for (const Case &c : {Case{10, 0, 1}, Case{3, 5, 2}, Case{4, 4, 0.5}}) {
    SCOPED_TRACE(std::to_string(c.interest) + " " + std::to_string(c.dividend));
    both(100, c.T);
    model("Annual Interest Rate") = c.interest;
    model("Annual Dividend Rate") = c.dividend;
    const Run fput = run(BS1D_PAD_AP_FloatingAsian_Zhang, &PAD_AsianPutFloatingEuro);
    const Run fcall = run(BS1D_PAD_AP_FloatingAsian_Zhang, &PAD_AsianCallFloatingEuro);
    model("Annual Interest Rate") = c.dividend;
    model("Annual Dividend Rate") = c.interest;
    const Run call = run(BS1D_PAD_AP_FixedAsian_Laplace, &PAD_AsianCallFixedEuro);
    const Run put = run(BS1D_PAD_AP_FixedAsian_Laplace, &PAD_AsianPutFixedEuro);
    ASSERT_EQ(fput.status, 0);
    ASSERT_EQ(call.status, 0);
    EXPECT_NEAR(fput.price, call.price, 1e-3);
    EXPECT_NEAR(fcall.price, put.price, 1e-3);
    // Both are homogeneous of degree one in the spot.
    EXPECT_NEAR(fput.delta, fput.price / 100, 1e-12);
  }
}

TEST_F(Bs1dPadBounds, ZhangRefusesAStateOutsideItsGrid) {
  // The grid spans 5 sigma tau^1.5 on each side of 0; the state of the
  // strike lies beyond it far out of the money, or in the money at a low
  // volatility.
  struct Case {
    double K, sigma;
    bool inside;
  };
  for (const Case &c :
       {Case{300, 0.2, false}, Case{50, 0.05, false}, Case{150, 0.2, true}, Case{60, 0.2, true}}) {
    SCOPED_TRACE(c.K);
    both(c.K, 1);
    model("Volatility") = c.sigma;
    const Run r = run(BS1D_PAD_AP_FixedAsian_Zhang, &PAD_AsianCallFixedEuro);
    if (c.inside) {
      EXPECT_EQ(r.status, 0);
      continue;
    }
    EXPECT_EQ(r.status, UNTREATED_CASE);
    EXPECT_EQ(r.price, -777);
    EXPECT_NE(r.out.find("untreated case"), std::string::npos);
  }
}

// Monte Carlo of the average of the n dates i T/n (i = 1..n), with the
// geometric average of the same dates as control variate.
struct McValue {
  double price, error;
};
McValue monte_carlo_dates(int n, double S, double K, double T, double r, double sigma, bool call) {
  const int paths = 40000;
  const double dt = T / n, drift = (r - sigma * sigma / 2) * dt, sd = sigma * std::sqrt(dt);
  // ln G = ln S + (r - sigma^2/2) mean(t_i) + sigma mean(W_ti).
  double var = 0;
  for (int a = 1; a <= n; a++)
    for (int b = 1; b <= n; b++) var += std::min(a, b) * dt;
  const double gm = std::log(S) + (r - sigma * sigma / 2) * dt * (n + 1) / 2;
  const double gs = sigma * std::sqrt(var) / n;
  const double d1 = (gm - std::log(K) + gs * gs) / gs, F = std::exp(gm + gs * gs / 2);
  const double geometric =
      call ? F * ncdf(d1) - K * ncdf(d1 - gs) : K * ncdf(gs - d1) - F * ncdf(-d1);
  std::mt19937_64 gen(1203);
  std::normal_distribution<double> normal;
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int p = 0; p < paths; p++) {
    double x = 0, sum = 0, lsum = 0;
    for (int i = 1; i <= n; i++) {
      x += drift + sd * normal(gen);
      sum += std::exp(x);
      lsum += x;
    }
    const double a = S * sum / n, g = S * std::exp(lsum / n);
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

TEST_F(Bs1dPadBounds, CarmonaDurlemannBoundsTheDiscreteAverage) {
  // 12 dates (the reviewed 7.42 and 2.57) and the smallest case, 2 dates
  // (three basket terms, four unknowns): at or just below the price.
  const double r = std::log(1.1);
  PricingMethod &m = BS1D_PAD_AP_FixedAsian_CarmonaDurlemann;
  for (int n : {12, 2}) {
    for (bool call : {true, false}) {
      SCOPED_TRACE(std::to_string(n) + (call ? " call" : " put"));
      Option *o = call ? &PAD_AsianCallFixedEuro : &PAD_AsianPutFixedEuro;
      const Run b = run(m, o, n);
      ASSERT_EQ(b.status, 0);
      if (n == 12) {
        EXPECT_NEAR(b.price, call ? 7.42 : 2.57, 5e-3);
      }
      const McValue mc = monte_carlo_dates(n, 100, 100, 1, r, 0.2, call);
      EXPECT_LT(mc.error, 2e-3);
      EXPECT_LE(b.price, mc.price + 3 * mc.error);
      EXPECT_GT(b.price, mc.price - 3 * mc.error - 2e-3);
      // The delta is the slope of the bound in the spot (the optimum is
      // stationary in the direction and threshold).
      model("Spot") = 100.01;
      const double up = run(m, o, n).price;
      model("Spot") = 99.99;
      const double down = run(m, o, n).price;
      model("Spot") = 100;
      EXPECT_NEAR(b.delta, (up - down) / 0.02, 1e-4);
    }
  }
  // A started window: the bound of the effective spot and strike, whose
  // delta is taken with respect to the effective spot.
  both(100, 1, 0, 100);
  model("Current Date") = 0.5;
  const Run started = run(m, &PAD_AsianCallFixedEuro, 12);
  double p = 0, d = 0;
  ASSERT_EQ(lower_asian(0, 12, 0.2, 50, r, 0, 50, 0.5, p, d), 0);
  EXPECT_EQ(started.price, p);
  EXPECT_EQ(started.delta, d);
}

// The upper bound from conditioning on one date's Brownian value lies above
// the Monte Carlo price of the same dates and within 0.5 of it (the gap of
// the conditional law, the same for the call and the put); the bounds of
// the call and the put differ by the forward value of the average less the
// strike; the delta is the bound's slope in the spot.
TEST_F(Bs1dPadBounds, UpperBoundOfTheDiscreteAverage) {
  const double r = std::log(1.1);
  for (int n : {12, 2}) {
    double bound[2] = {0, 0};
    for (bool call : {true, false}) {
      SCOPED_TRACE(std::to_string(n) + (call ? " call" : " put"));
      const int put = call ? 0 : 1;
      double up = 0, up_delta = 0, low = 0, low_delta = 0;
      ASSERT_EQ(upper_asian(put, n, 0.2, 100, r, 0, 100, 1, up, up_delta), 0);
      ASSERT_EQ(lower_asian(put, n, 0.2, 100, r, 0, 100, 1, low, low_delta), 0);
      bound[put] = up;
      const McValue mc = monte_carlo_dates(n, 100, 100, 1, r, 0.2, call);
      EXPECT_GE(up, mc.price - 3 * mc.error);
      EXPECT_LT(up - mc.price, 0.5);
      EXPECT_GT(up, low);
      double bumped_up = 0, bumped_down = 0, unused = 0;
      ASSERT_EQ(upper_asian(put, n, 0.2, 100.01, r, 0, 100, 1, bumped_up, unused), 0);
      ASSERT_EQ(upper_asian(put, n, 0.2, 99.99, r, 0, 100, 1, bumped_down, unused), 0);
      EXPECT_NEAR(up_delta, (bumped_up - bumped_down) / 0.02, 1e-4);
    }
    double forward = 0;
    for (int i = 1; i <= n; i++) forward += 100.0 / n * std::exp(r * (i / double(n) - 1));
    EXPECT_NEAR(bound[0] - bound[1], forward - 100 * std::exp(-r), 1e-6) << n;
  }
  double p = 0, d = 0;
  EXPECT_EQ(upper_asian(0, 0, 0.2, 100, r, 0, 100, 1, p, d), COMPUTATION_FAILED);
}

// The cost's gradient against central differences of the cost, for a call
// and a put basket at a point off the optimum.
TEST_F(Bs1dPadBounds, CostGradientMatchesDifferences) {
  for (int put : {0, 1}) {
    const AsianBasket B = asian_basket(put, 5, 0.3, 100, 0.05, 0.01, 95, 0.8);
    std::vector<double> v{0.3, -0.2, 0.5, 0.1, 0.7, -0.4, 0.25}, grad;
    Gradcost(B, v, grad);
    ASSERT_EQ(grad.size(), v.size());
    for (size_t l = 0; l < v.size(); l++) {
      std::vector<double> a = v, b = v;
      a[l] += 1e-6;
      b[l] -= 1e-6;
      EXPECT_NEAR(grad[l], (Cost(B, a) - Cost(B, b)) / 2e-6, 1e-6) << put << " " << l;
    }
  }
}

double shifted(double x) { return x - 3.7; }
double shifted_by(double x, void *p) { return x - *static_cast<double *>(p); }
double never_zero(double) { return 1.0; }

// The exported pieces of Lord's upper bound: the one-dimensional rule over
// the conditional asset is the level function plus K tau; the unit-step
// scan stops at the first sign change or at 1000; the bisection finds the
// root to 1e-8.
TEST_F(Bs1dPadBounds, LordQuadratureScanAndBisection) {
  const double K = 100, tau = 1, r = std::log(1.1), q = 0, sigma = 0.2, a = 0.2;
  for (double z : {-1.0, 0.0, 0.7}) {
    const double sum = integrale3_lord(5, mu1_lord, 0, tau, a, z, {100, K, tau, r, q, sigma});
    EXPECT_NEAR(K * sum - K * tau, f3_lord(z, a, {100, K, tau, r, q, sigma}), 1e-9) << z;
  }
  EXPECT_EQ(integrale3_lord(0, mu1_lord, 0, tau, a, 0, {100, K, tau, r, q, sigma}), 0);
  EXPECT_EQ(bornage_nu_lord(shifted, -10, -10), 4);
  EXPECT_EQ(bornage_nu_lord(never_zero, -10, -10), 1000);
  double root = 2.25;
  EXPECT_EQ(bornage2_lord(shifted_by, &root, -10, -10), 3);
  EXPECT_NEAR(dichotomie_lord(shifted, -10, 4), 3.7, 1e-8);
  EXPECT_NEAR(dichotomie2_lord(shifted_by, &root, -10, 3), 2.25, 1e-8);
}

TEST_F(Bs1dPadBounds, GuardsAndOptionChecks) {
  const Keyed fixed[] = {{&BS1D_PAD_AP_FixedAsian_LordLow, 1},
                         {&BS1D_PAD_AP_FixedAsian_LordUp, 2},
                         {&BS1D_PAD_AP_FixedAsian_Zhang, 0},
                         {&BS1D_PAD_AP_FixedAsian_CarmonaDurlemann, 12}};
  for (const Keyed &m : fixed) {
    SCOPED_TRACE(label(m));
    EXPECT_EQ(m.met->ChkOpt(&PAD_AsianCallFixedEuro, &BS1D_model), 0);
    EXPECT_EQ(m.met->ChkOpt(&PAD_AsianPutFixedEuro, &BS1D_model), 0);
    EXPECT_NE(m.met->ChkOpt(&PAD_AsianCallFloatingEuro, &BS1D_model), 0);
    EXPECT_NE(m.met->ChkOpt(&PAD_AsianCallFixedAmer, &BS1D_model), 0);
    // Current date before the window's start: refused, results untouched.
    both(100, 1, 0.5);
    model("Current Date") = 0.2;
    Run r = run(*m.met, &PAD_AsianCallFixedEuro, m.key);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "T_0 < t_0, untreated case\n\n\n");
    EXPECT_EQ(r.price, -777);
    // A running average that makes k_eff <= 0: the analytic fallback.
    both(100, 1, 0, 300);
    model("Current Date") = 0.5;
    r = run(*m.met, &PAD_AsianCallFixedEuro, m.key);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ANALYTIC FORMULA\n\n\n");
    double p, d;
    BS1D_PAD_Analytic_KemnaVorst_lib(
        PAD_AsianCallFixedEuro.OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2, &p, &d, 50, -50, 0.5,
        0.5, std::log(1.1), 0);
    EXPECT_DOUBLE_EQ(r.price, p);
    EXPECT_DOUBLE_EQ(r.delta, d);
    model("Current Date") = 0;
  }
  // The floating strike only refuses a window not yet started.
  PricingMethod &f = BS1D_PAD_AP_FloatingAsian_Zhang;
  EXPECT_EQ(f.ChkOpt(&PAD_AsianCallFloatingEuro, &BS1D_model), 0);
  EXPECT_EQ(f.ChkOpt(&PAD_AsianPutFloatingEuro, &BS1D_model), 0);
  EXPECT_NE(f.ChkOpt(&PAD_AsianCallFixedEuro, &BS1D_model), 0);
  path(&PAD_AsianPutFloatingEuro)->Par[PAD_PATH_DEP_STARTING_DATE].Vvalue.V_DOUBLE = 0.5;
  const Run r = run(f, &PAD_AsianPutFloatingEuro);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "T_0 < t_0, untreated case\n\n\n");
  // The discrete bound has no "Delta": the hedging test does not take it.
  EXPECT_NE(bs1d_hedge_chk_method(&PAD_AsianCallFixedEuro, &BS1D_model,
                                  &BS1D_PAD_AP_FixedAsian_CarmonaDurlemann),
            0);
}

}  // namespace
