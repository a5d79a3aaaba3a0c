// The Hull-White stochastic-variance methods. The Robbins-Monro Monte Carlo
// is checked against Black-Scholes without vol of vol and, without
// correlation, against the mixing formula (the Black-Scholes price averaged
// over an exact simulation of the mean variance); the timer method against
// Black-Scholes at tau = B/V0 for a vanishing vol of vol and against a
// calendar-time simulation of the spot and the variance up to the time the
// budget is spent. Plus the learning gains and resets, the variance cap and
// the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_bs.h"
#include "mod/HWSV1D/HWSV1D_STD/hwsv1d_std.h"
#include "mod/HWSV1D/HWSV1D_VOL/hwsv1d_vol.h"
#include "mod/HWSV1D/hwsv1d.h"
#include "opt/STD/STD.h"
#include "opt/VOL/VOL.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Hw1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(HWSV1D_model, {STD_family, VOL_family});
    for (PricingMethod *m : {&HWSV1D_STD_MC_RobbinsMonro_HullWhite, &HWSV1D_VOL_MC_Timer_HW}) {
      m->init = 0;
      m->Init(m, m == &HWSV1D_VOL_MC_Timer_HW ? &VOL_Timer : &STD_CallEuro);
    }
    set_option(100.0, 1.0);
  }
  static double &param(const char *label) { return par_value<double>(HWSV1D_model, label); }
  static void set_option(double K, double T) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
      o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    }
  }
  static int run(PricingMethod &m, Option &o) {
    res_value<double>(m, "Price") = -777;
    return m.Compute(o.OptionParams, HWSV1D_model.ModelParams, &m);
  }
  static double res(PricingMethod &m, const char *label) { return res_value<double>(m, label); }
  static void set_rm(long paths, long steps) {
    par_value<long>(HWSV1D_STD_MC_RobbinsMonro_HullWhite, "N iterations") = paths;
    par_value<long>(HWSV1D_STD_MC_RobbinsMonro_HullWhite, "TimeStepNumber") = steps;
  }
  static void set_timer(double K, double B, long paths, long steps) {
    VOL_Timer.OptionParams[VOL_PAYOFF].Vvalue.V_NUMFUNC_1->Par[VOL_PAYOFF_STRIKE].Vvalue.V_DOUBLE =
        K;
    VOL_Timer.OptionParams[VOL_VARIANCE_BUDGET].Vvalue.V_DOUBLE = B;
    par_value<long>(HWSV1D_VOL_MC_Timer_HW, "N iterations") = paths;
    par_value<long>(HWSV1D_VOL_MC_Timer_HW, "TimeStepNumber") = steps;
  }
};

TEST(Hw1dLearning, InitialGainsAndResetSequence) {
  struct Case {
    bool call;
    double K, gain;
  };
  const Case cases[] = {{true, 100, 0.01}, {false, 100, 0.1}, {true, 120, 5},
                        {false, 80, 5},    {true, 80, 0.001}, {false, 120, 0.001}};
  for (const Case &c : cases)
    EXPECT_EQ(hwsv1d_rm_initial_gain(c.call, 100, c.K), c.gain) << c.call << " K " << c.K;
  const double resets[] = {0.0925, 0.725, 0.0925, 0.725, 0.0925};
  for (int c = 0; c < 5; c++) EXPECT_EQ(hwsv1d_rm_reset_value(c), resets[c]) << c;
}

// A step that would take the variance above 2 leaves it at 2; below 2 the
// step is the exact lognormal one.
TEST(Hw1dLearning, VarianceIsCappedAtTwo) {
  double S = 100, V = 1.9;
  hwsv1d_euler_step(S, V, 0.0, 0.01, 0.0, 1.0, 0.0, 0.0, 3.0);
  EXPECT_EQ(V, 2.0);
  S = 100, V = 0.04;
  hwsv1d_euler_step(S, V, 0.001, 0.01, 0.1, 0.5, 0.6, 1.0, -0.5);
  const double w = 0.6 + std::sqrt(1 - 0.36) * -0.5;
  EXPECT_NEAR(V, 0.04 * std::exp((0.1 - 0.125) * 0.01 + 0.5 * 0.1 * w), 1e-15);
  EXPECT_NEAR(S, 100 * (1 + 0.001 + 0.2 * 0.1), 1e-12);
}

// Without vol of vol (and drift) the variance stays V0: Black-Scholes, up to
// the Euler bias of the spot (the drift compounds as (1 + (r - q) dt)^M).
TEST_F(Hw1d, WithoutVolOfVolIsBlackScholes) {
  struct Case {
    double K, T, V0;
  };
  const Case cases[] = {{100, 1, 0.04}, {120, 0.5, 0.09}, {85, 2, 0.01}};
  param("Volatility of Volatility") = 0.0;
  param("Annual Dividend Rate") = 2.0;
  set_rm(4000, 20);
  PricingMethod &m = HWSV1D_STD_MC_RobbinsMonro_HullWhite;
  for (const Case &c : cases) {
    set_option(c.K, c.T);
    param("Current Variance") = c.V0;
    const double r = std::log(1.1), q = std::log(1.02), sigma = std::sqrt(c.V0);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      const bool call = o == &STD_CallEuro;
      const double bs =
          call ? kova_bs_call(100, c.K, c.T, r, q, sigma) : kova_bs_put(100, c.K, c.T, r, q, sigma);
      const double h = 1e-4 * 100;
      const double bs_delta = call ? (kova_bs_call(100 + h, c.K, c.T, r, q, sigma) -
                                      kova_bs_call(100 - h, c.K, c.T, r, q, sigma)) /
                                         (2 * h)
                                   : (kova_bs_put(100 + h, c.K, c.T, r, q, sigma) -
                                      kova_bs_put(100 - h, c.K, c.T, r, q, sigma)) /
                                         (2 * h);
      ASSERT_EQ(run(m, *o), 0);
      EXPECT_GT(res(m, "Error Price"), 0.0);
      EXPECT_NEAR(res(m, "Price"), bs, 4 * res(m, "Error Price") + 0.01) << o->Name << " K " << c.K;
      EXPECT_NEAR(res(m, "Delta"), bs_delta, 4 * res(m, "Error Delta") + 0.002)
          << o->Name << " K " << c.K;
      const double z = 1.959963984540054;
      EXPECT_NEAR(res(m, "Sup Price") - res(m, "Price"), z * res(m, "Error Price"), 1e-9);
      EXPECT_NEAR(res(m, "Delta") - res(m, "Inf Delta"), z * res(m, "Error Delta"), 1e-9);
    }
  }
}

// Without correlation the price is the Black-Scholes price at the path's
// mean variance, averaged over the variance paths (exact lognormal steps).
TEST_F(Hw1d, UncorrelatedMatchesTheMixingFormula) {
  struct Case {
    double K, V0, mu, xi;
  };
  const Case cases[] = {{100, 0.04, 0.0, 1.0}, {110, 0.09, 0.1, 0.5}};
  param("Rho") = 0.0;
  set_rm(4000, 25);
  PricingMethod &m = HWSV1D_STD_MC_RobbinsMonro_HullWhite;
  const double T = 1.0, r = std::log(1.1);
  for (const Case &c : cases) {
    set_option(c.K, T);
    param("Current Variance") = c.V0;
    param("Mean") = c.mu;
    param("Volatility of Volatility") = c.xi;
    std::mt19937_64 gen(7);
    std::normal_distribution<double> normal;
    const int paths = 20000, steps = 50;
    const double dt = T / steps;
    double s[2] = {0, 0}, s2[2] = {0, 0};
    for (int p = 0; p < paths; p++) {
      double V = c.V0, I = 0;
      for (int j = 0; j < steps; j++) {
        const double V1 =
            V * std::exp((c.mu - c.xi * c.xi / 2) * dt + c.xi * std::sqrt(dt) * normal(gen));
        I += 0.5 * (V + V1) * dt;
        V = V1;
      }
      const double sigma = std::sqrt(I / T);
      const double x[2] = {kova_bs_call(100, c.K, T, r, 0, sigma),
                           kova_bs_put(100, c.K, T, r, 0, sigma)};
      for (int k = 0; k < 2; k++) s[k] += x[k], s2[k] += x[k] * x[k];
    }
    int k = 0;
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      const double ref = s[k] / paths;
      const double ref_se = std::sqrt((s2[k] / paths - ref * ref) / paths);
      k++;
      ASSERT_EQ(run(m, *o), 0);
      const double se = res(m, "Error Price");
      EXPECT_NEAR(res(m, "Price"), ref, 4 * std::hypot(se, ref_se) + 0.02)
          << o->Name << " K " << c.K;
    }
  }
}

TEST_F(Hw1d, RefusesWhatItCannotRun) {
  PricingMethod &m = HWSV1D_STD_MC_RobbinsMonro_HullWhite;
  set_rm(1, 10);
  EXPECT_EQ(run(m, STD_CallEuro), COMPUTATION_FAILED);
  set_rm(100, 50001);
  EXPECT_EQ(run(m, STD_CallEuro), COMPUTATION_FAILED);
  set_rm(100, 0);
  EXPECT_EQ(run(m, STD_CallEuro), COMPUTATION_FAILED);
  set_rm(100, 10);
  param("Rho") = 1.5;
  EXPECT_EQ(run(m, STD_CallEuro), COMPUTATION_FAILED);
  param("Rho") = 0.5;
  HWSV1D_model.ModelParams[HWSV1D_CURRENT_DATE].Vvalue.V_DOUBLE = 1.0;
  EXPECT_EQ(HWSV1D_STD_ChkMix(&STD_CallEuro, &HWSV1D_model), 1);
  EXPECT_EQ(HWSV1D_VOL_ChkMix(&VOL_Timer, &HWSV1D_model), 0);
  EXPECT_EQ(m.ChkOpt(&STD_PutEuro, &HWSV1D_model), 0);
  EXPECT_EQ(m.ChkOpt(&STD_CallAmer, &HWSV1D_model), 1);
  EXPECT_EQ(HWSV1D_VOL_MC_Timer_HW.ChkOpt(&VOL_Timer, &HWSV1D_model), 0);
  EXPECT_EQ(HWSV1D_VOL_MC_Timer_HW.ChkOpt(&VOL_CallVixEuro, &HWSV1D_model), 1);
  set_timer(100, 0.0, 100, 10);
  EXPECT_EQ(run(HWSV1D_VOL_MC_Timer_HW, VOL_Timer), COMPUTATION_FAILED);
  set_timer(100, 0.02, 100, 10);
  param("Volatility of Volatility") = 0.0;
  EXPECT_EQ(run(HWSV1D_VOL_MC_Timer_HW, VOL_Timer), COMPUTATION_FAILED);
}

// A vanishing vol of vol keeps the variance at V0: the budget is spent at
// tau = B/V0 and the timer call is the Black-Scholes call of that maturity
// (exactly without correlation; with it the spot's part carried by the
// variance noise is still sampled, so within the method's interval). The
// option's maturity plays no part.
TEST_F(Hw1d, TimerWithoutVolOfVolIsBlackScholesAtBudgetOverVariance) {
  struct Case {
    double K, B, V0, rho;
  };
  const Case cases[] = {{100, 0.0265, 0.01, 0.5}, {90, 0.04, 0.04, -0.7}, {115, 0.1, 0.05, 0.0}};
  param("Volatility of Volatility") = 1e-4;
  const double r = std::log(1.1);
  for (const Case &c : cases) {
    param("Current Variance") = c.V0;
    param("Rho") = c.rho;
    set_timer(c.K, c.B, 200, 20);
    const double tau = c.B / c.V0;
    const double bs = kova_bs_call(100, c.K, tau, r, 0, std::sqrt(c.V0));
    for (double maturity : {0.5, 7.0}) {
      VOL_Timer.OptionParams[VOL_MATURITY].Vvalue.V_DOUBLE = maturity;
      ASSERT_EQ(run(HWSV1D_VOL_MC_Timer_HW, VOL_Timer), 0);
      const double half =
          res(HWSV1D_VOL_MC_Timer_HW, "Sup Price") - res(HWSV1D_VOL_MC_Timer_HW, "Price");
      if (c.rho == 0.0) {
        EXPECT_LT(half, 1e-3);
      }
      EXPECT_NEAR(res(HWSV1D_VOL_MC_Timer_HW, "Price"), bs, 4 * half / 1.96 + 1e-3 * bs)
          << "K " << c.K;
    }
  }
}

// Against a calendar-time simulation: log-Euler spot, exact lognormal
// variance, stopped inside the step where the realised variance reaches B.
TEST_F(Hw1d, TimerMatchesACalendarTimeSimulation) {
  struct Case {
    double K, B, rho, mu;
  };
  // The budgets are reached with probability 1 - 1e-5 or more (for mu = 0
  // the whole future variance is 2 V0/(xi^2 E), E exponential).
  const Case cases[] = {{100, 0.04, 0.5, 0.0}, {95, 0.03, -0.6, 0.2}};
  const double r = std::log(1.1), V0 = 0.04, xi = 0.4;
  param("Current Variance") = V0;
  param("Volatility of Volatility") = xi;
  for (const Case &c : cases) {
    param("Rho") = c.rho;
    param("Mean") = c.mu;
    set_timer(c.K, c.B, 4000, 200);
    ASSERT_EQ(run(HWSV1D_VOL_MC_Timer_HW, VOL_Timer), 0);
    const double price = res(HWSV1D_VOL_MC_Timer_HW, "Price");
    const double half = res(HWSV1D_VOL_MC_Timer_HW, "Sup Price") - price;
    EXPECT_NEAR(price - res(HWSV1D_VOL_MC_Timer_HW, "Inf Price"), half, 1e-9);
    std::mt19937_64 gen(11);
    std::normal_distribution<double> normal;
    const int paths = 4000;
    const double dt = 0.01, rb = std::sqrt(1 - c.rho * c.rho);
    double s = 0, s2 = 0;
    for (int p = 0; p < paths; p++) {
      double X = 0, V = V0, I = 0, t = 0;
      while (t < 100) {
        const double h = I + V * dt >= c.B ? (c.B - I) / V : dt;
        const double z1 = normal(gen), z2 = c.rho * z1 + rb * normal(gen);
        X += (r - V / 2) * h + std::sqrt(V * h) * z1;
        I += V * h;
        t += h;
        if (h < dt) break;
        V *= std::exp((c.mu - xi * xi / 2) * h + xi * std::sqrt(h) * z2);
      }
      const double x = std::exp(-r * t) * std::fmax(100 * std::exp(X) - c.K, 0.0);
      s += x;
      s2 += x * x;
    }
    const double ref = s / paths, ref_se = std::sqrt((s2 / paths - ref * ref) / paths);
    EXPECT_NEAR(price, ref, 4 * std::hypot(half / 1.96, ref_se) + 0.05) << "K " << c.K;
  }
}

}  // namespace
