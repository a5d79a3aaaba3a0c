// Variance Gamma lookback and Asian Monte Carlo: each method against a
// brute-force simulation of the gamma-time-changed Brownian motion on a
// fine grid, the Asian parity, the delta against a difference of prices,
// and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/variancegamma1d_pad.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/vg_event_mc.h"
#include "mod/VARIANCEGAMMA1D/variancegamma1d.h"
#include "opt/PAD/PAD.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class VgPadMc : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(VARIANCEGAMMA1D_model, {PAD_family});
  }
  struct Run {
    int status;
    double price, delta, price_error, delta_error;
  };
  static Run run(PricingMethod &met, Option &opt, long n) {
    met.init = 0;
    met.Init(&met, &opt);
    met.Par[VG_MC_ITERATIONS].Vvalue.V_LONG = n;
    mark_results(met);
    testing::internal::CaptureStdout();
    const int status = met.Compute(opt.OptionParams, VARIANCEGAMMA1D_model.ModelParams, &met);
    testing::internal::GetCapturedStdout();
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta"),
            res_value<double>(met, "Price Error"), res_value<double>(met, "Delta Error")};
  }
  static double &model(const char *label) {
    return model_par<double>(VARIANCEGAMMA1D_model, label);
  }
};

// Brute force: X on a grid of N steps by exact gamma time change, the
// trapezoid average of e^X over the grid and two sets of extremes: those of
// the grid, which miss the moves inside a step, and those of the Brownian
// bridge over each step's clock increment (drawn exactly given the step's
// ends), which the time-changed path never exceeds. A price increasing in
// the extremes lies between the two.
struct Oracle {
  double low, high, se;
};
template <class Payoff>
Oracle brute_force(const Vg1dModelInputs &m, double T, int steps, long paths, Payoff payoff) {
  std::mt19937_64 rng(99);
  const double dt = T / steps;
  const double omega = std::log(1 - m.theta * m.kappa - m.sigma * m.sigma * m.kappa / 2) / m.kappa;
  const double mu = (m.r - m.d + omega) * dt;
  std::gamma_distribution<double> clock(dt / m.kappa, m.kappa);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform;
  double s = 0, s2 = 0, sb = 0;
  for (long p = 0; p < paths; p++) {
    double x = 0, M = 0, mn = 0, Mb = 0, mb = 0, avg = 0.5;
    for (int k = 0; k < steps; k++) {
      const double G = clock(rng);
      const double y = x + mu + m.theta * G + m.sigma * std::sqrt(G) * normal(rng);
      const double v = m.sigma * m.sigma * G, d = y - x;
      // The bridge's extremes, widened by the real-time drift of the step.
      Mb = std::max(
          Mb, (x + y + std::sqrt(d * d - 2 * v * std::log(1 - uniform(rng)))) / 2 + std::fabs(mu));
      mb = std::min(
          mb, (x + y - std::sqrt(d * d - 2 * v * std::log(1 - uniform(rng)))) / 2 - std::fabs(mu));
      x = y;
      M = std::max(M, x);
      mn = std::min(mn, x);
      avg += (k == steps - 1 ? 0.5 : 1.0) * std::exp(x);
    }
    const double v = payoff(M, mn, x, avg / steps);
    s += v;
    s2 += v * v;
    sb += payoff(Mb, mb, x, avg / steps);
  }
  const double disc = std::exp(-m.r * T), mean = s / paths;
  return {disc * mean, disc * sb / paths,
          disc * std::sqrt((s2 / paths - mean * mean) / (paths - 1))};
}

TEST_F(VgPadMc, EachMethodAgainstABruteForceSimulation) {
  const Vg1dModelInputs m = vg1d_model_inputs(VARIANCEGAMMA1D_model.ModelParams);
  const double S = m.S, K = 100, T = 1;
  struct Case {
    const char *name;
    PricingMethod *met;
    Option *opt;
    std::function<double(double, double, double, double)> payoff;
  };
  const Case cases[] = {
      {"fixed lookback call", &VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Fixed,
       &PAD_LookBackCallFixedEuro,
       [&](double M, double, double, double) { return std::max(S * std::exp(M) - K, 0.0); }},
      {"floating lookback put", &VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Floating,
       &PAD_LookBackPutFloatingEuro,
       [&](double M, double, double x, double) { return S * std::exp(M) - S * std::exp(x); }},
      {"fixed Asian put", &VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian, &PAD_AsianPutFixedEuro,
       [&](double, double, double, double a) { return std::max(K - S * a, 0.0); }},
      {"floating Asian call", &VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FloatingAsian,
       &PAD_AsianCallFloatingEuro,
       [&](double, double, double x, double a) { return std::max(S * std::exp(x) - S * a, 0.0); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Run r = run(*c.met, *c.opt, 20000);
    ASSERT_EQ(r.status, 0);
    const Oracle o = brute_force(m, T, 500, 10000, c.payoff);
    // Price Error is a 95 % half-width.
    const double tol = 3 * std::hypot(r.price_error / 1.96, o.se) + 0.005 * o.low;
    EXPECT_GT(r.price, o.low - tol) << r.price_error << " " << o.se;
    EXPECT_LT(r.price, o.high + tol) << r.price_error << " " << o.se;
  }
}

TEST_F(VgPadMc, FixedAsianCallIsThePutPlusTheDiscountedForwardOfTheAverage) {
  for (const double D : {0.0, 10.0}) {  // r = d when the dividend rate equals the interest rate
    SCOPED_TRACE(D);
    model("Annual Dividend Rate") = D;
    const Vg1dModelInputs m = vg1d_model_inputs(VARIANCEGAMMA1D_model.ModelParams);
    const double g = m.r - m.d;
    const double mean_average = g == 0 ? m.S : m.S * std::expm1(g) / g;
    const Run call =
        run(VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian, PAD_AsianCallFixedEuro, 2000);
    const Run put =
        run(VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian, PAD_AsianPutFixedEuro, 2000);
    ASSERT_EQ(call.status, 0);
    ASSERT_EQ(put.status, 0);
    EXPECT_NEAR(call.price - put.price, std::exp(-m.r) * (mean_average - 100), 1e-9);
    EXPECT_NEAR(call.delta - put.delta, std::exp(-m.r) * mean_average / m.S, 1e-12);
  }
}

TEST_F(VgPadMc, DeltasAgainstDifferencesOfPricesOnCommonDraws) {
  struct Case {
    PricingMethod *met;
    Option *opt;
  };
  for (const Case c :
       {Case{&VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Fixed, &PAD_LookBackPutFixedEuro},
        Case{&VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian, &PAD_AsianCallFixedEuro},
        Case{&VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FloatingAsian, &PAD_AsianPutFloatingEuro}}) {
    SCOPED_TRACE(c.met->Name);
    // The running minimum held below the spot, so that both bumped spots
    // stay above it.
    PAD_LookBackPutFixedEuro.OptionParams[PAD_PATH_DEP]
        .Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE]
        .Vvalue.V_DOUBLE = 95;
    const Run mid = run(*c.met, *c.opt, 4000);
    ASSERT_EQ(mid.status, 0);
    model("Spot") = 100.5;
    const double up = run(*c.met, *c.opt, 4000).price;
    model("Spot") = 99.5;
    const double down = run(*c.met, *c.opt, 4000).price;
    model("Spot") = 100;
    EXPECT_NEAR(mid.delta, (up - down) / 1.0, 0.02 + 2 * mid.delta_error);
  }
}

TEST_F(VgPadMc, RunningExtremesAndRefusals) {
  // A running maximum above the strike sets the floor of the fixed call.
  PAD_LookBackCallFixedEuro.OptionParams[PAD_PATH_DEP]
      .Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE]
      .Vvalue.V_DOUBLE = 130;
  const Run high = run(VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Fixed, PAD_LookBackCallFixedEuro, 4000);
  ASSERT_EQ(high.status, 0);
  EXPECT_GT(high.price, 30 * std::exp(-std::log(1.1)) - 0.01);
  // A payoff of the other strike computes nothing.
  const Run other =
      run(VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Floating, PAD_LookBackCallFixedEuro, 100);
  EXPECT_EQ(other.status, 0);
  EXPECT_EQ(other.price, -777);
  // One path: no sample variance.
  EXPECT_EQ(run(VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian, PAD_AsianCallFixedEuro, 1).status,
            UNTREATED_CASE);
  // A model without a finite mean price.
  model("Theta") = 7;
  EXPECT_EQ(
      run(VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian, PAD_AsianCallFixedEuro, 100).status,
      COMPUTATION_FAILED);
}

}  // namespace
