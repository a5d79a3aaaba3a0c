// The FPS1D Monte Carlo method: the Black-Scholes limit of a frozen factor,
// the conditional Black-Scholes (mixing) price when rho = 0, the stopping
// rule of the step doubling and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_bs.h"
#include "kova/kova_rand.h"
#include "mod/FPS1D/FPS1D_STD/fps1d_std.h"
#include "mod/FPS1D/fps1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Fps1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(FPS1D_model, {STD_family});
    FPS1D_STD_MC_FPS.init = 0;
    FPS1D_STD_MC_FPS.Init(&FPS1D_STD_MC_FPS, &STD_CallEuro);
    set_option(100.0, 1.0);
  }
  static double &value(const char *label) { return par_value<double>(FPS1D_model, label); }
  static void set_option(double K, double T) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
      o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    }
  }
  // The sampler's results read by their labels.
  struct Results {
    double price, delta, error_price, error_delta, inf_price, sup_price;
  };
  static int run(Option *opt, Results *res) {
    PricingMethod &m = FPS1D_STD_MC_FPS;
    const int st = m.Compute(opt->OptionParams, FPS1D_model.ModelParams, &m);
    auto r = [&](const char *label) { return res_value<double>(m, label); };
    *res = {r("Price"),       r("Delta"),     r("Error Price"),
            r("Error Delta"), r("Inf Price"), r("Sup Price")};
    return st;
  }
};

// A factor that hardly moves (alpha -> 0) without correlation leaves a
// Black-Scholes model of volatility sigma_F e^(Y0); the log-Euler step is
// then exact, so only the simulation error remains ("Error Price" is twice
// the standard error).
TEST_F(Fps1d, FrozenFactorIsBlackScholes) {
  value("Rho") = 0.0;
  value("Speed of Mean Reversion") = 1e-8;
  value("Current Y") = 0.4;
  value("Annual Dividend Rate") = 2.0;
  par_value<long>(FPS1D_STD_MC_FPS, "N iterations") = 4000;
  const double r = std::log(1.1), q = std::log(1.02), sigma = 0.2 * std::exp(0.4);
  for (double K : {90.0, 120.0}) {
    set_option(K, 1.0);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      Results res{};
      double bs = 0.0, bs_delta = 0.0;
      ASSERT_EQ(run(o, &res), 0);
      (o == &STD_CallEuro ? kova_cf_call_bs : kova_cf_put_bs)(100.0, K, 1.0, r, q, sigma, &bs,
                                                              &bs_delta);
      EXPECT_NEAR(res.price, bs, 2.0 * res.error_price) << o->Name << " " << K;
      EXPECT_NEAR(res.delta, bs_delta, 2.0 * res.error_delta + 0.01) << o->Name;
      EXPECT_LT(res.inf_price, res.price);
      EXPECT_GT(res.sup_price, res.price);
    }
  }
}

// With rho = 0 the price is the mean over factor paths of the Black-Scholes
// price at the path's mean variance. The reference simulates the factor
// exactly on a fine grid and integrates e^(2Y) by the trapezoidal rule.
TEST_F(Fps1d, UncorrelatedFactorMatchesMixingPrice) {
  value("Rho") = 0.0;
  value("Speed of Mean Reversion") = 2.0;
  value("Long-Run Standard Deviation") = 0.4;
  value("Current Y") = -0.2;
  par_value<long>(FPS1D_STD_MC_FPS, "N iterations") = 6000;
  const double r = std::log(1.1), T = 1.0, sF = 0.2, alpha = 2.0, nu = 0.4;
  Results res{};
  ASSERT_EQ(run(&STD_CallEuro, &res), 0);

  const int steps = 200, paths = 4000, gen = 3;
  kova_rand_init(gen, 1, paths);
  const double h = T / steps, decay = std::exp(-alpha * h);
  const double sd = nu * std::sqrt(1.0 - decay * decay);
  double sum = 0.0, sum2 = 0.0;
  for (int i = 0; i < paths; i++) {
    double Y = -0.2, integral = 0.0, prev = std::exp(2 * Y);
    for (int k = 0; k < steps; k++) {
      Y = Y * decay + sd * kova_rand_normal(gen);
      const double cur = std::exp(2 * Y);
      integral += 0.5 * (prev + cur) * h;
      prev = cur;
    }
    const double c = kova_bs_call(100.0, 100.0, T, r, 0.0, sF * std::sqrt(integral / T));
    sum += c;
    sum2 += c * c;
  }
  const double ref = sum / paths;
  const double ref_se = std::sqrt((sum2 / paths - ref * ref) / paths);
  // Errors of both estimates and the left-point volatility of the scheme.
  EXPECT_NEAR(res.price, ref, 1.5 * res.error_price + 3.0 * ref_se + 0.002 * ref);
}

// The doubling stops when two extrapolated prices agree within the
// tolerance, and at 16 coarse steps at the latest.
TEST_F(Fps1d, StepDoublingStopsByRuleOrAtSixteen) {
  const Fps1dParams p{100, std::log(1.1), 0, 1, 0, 1, 0.5, -0.15, 0.2};
  NumFunc_1 *payoff = STD_CallEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  int n = 0;
  kova_rand_init(0, 1, 200);
  fps1d_refined(0, payoff, 200, p, 1e9, &n);
  EXPECT_EQ(n, 2);
  fps1d_refined(0, payoff, 200, p, 0.0, &n);
  EXPECT_EQ(n, 16);
}

TEST_F(Fps1d, RefusesAmericanOptionsAndTooFewPaths) {
  EXPECT_EQ(FPS1D_STD_MC_FPS.ChkOpt(&STD_PutEuro, &FPS1D_model), 0);
  EXPECT_NE(FPS1D_STD_MC_FPS.ChkOpt(&STD_CallAmer, &FPS1D_model), 0);
  value("Current Date") = 1.0;
  EXPECT_EQ(FPS1D_STD_ChkMix(&STD_CallEuro, &FPS1D_model), 1);
  value("Current Date") = 0.0;
  Results res{};
  par_value<long>(FPS1D_STD_MC_FPS, "N iterations") = 0;
  EXPECT_EQ(run(&STD_CallEuro, &res), COMPUTATION_FAILED);
  par_value<long>(FPS1D_STD_MC_FPS, "N iterations") = 100;
  value("Speed of Mean Reversion") = -1.0;
  EXPECT_EQ(run(&STD_CallEuro, &res), COMPUTATION_FAILED);
}

}  // namespace
