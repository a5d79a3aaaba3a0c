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
  static double &value(int i) { return FPS1D_model.ModelParams[i].Vvalue.V_DOUBLE; }
  static void set_option(double K, double T) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
      o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    }
  }
  static int run(Option *opt, double res[RES_MC_N]) {
    PricingMethod &m = FPS1D_STD_MC_FPS;
    const int st = m.Compute(opt->OptionParams, FPS1D_model.ModelParams, &m);
    for (int k = 0; k < RES_MC_N; k++) res[k] = m.Res[k].Vvalue.V_DOUBLE;
    return st;
  }
};

// A factor that hardly moves (alpha -> 0) without correlation leaves a
// Black-Scholes model of volatility sigma_F e^(Y0); the log-Euler step is
// then exact, so only the simulation error remains ("Error Price" is twice
// the standard error).
TEST_F(Fps1d, FrozenFactorIsBlackScholes) {
  value(FPS1D_RHO) = 0.0;
  value(FPS1D_ALPHA) = 1e-8;
  value(FPS1D_CURRENT_Y) = 0.4;
  value(FPS1D_DIVIDEND) = 2.0;
  FPS1D_STD_MC_FPS.Par[0].Vvalue.V_LONG = 4000;
  const double r = std::log(1.1), q = std::log(1.02), sigma = 0.2 * std::exp(0.4);
  for (double K : {90.0, 120.0}) {
    set_option(K, 1.0);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      double res[RES_MC_N], bs = 0.0, bs_delta = 0.0;
      ASSERT_EQ(run(o, res), 0);
      (o == &STD_CallEuro ? kova_cf_call_bs : kova_cf_put_bs)(100.0, K, 1.0, r, q, sigma, &bs,
                                                              &bs_delta);
      EXPECT_NEAR(res[RES_PRICE], bs, 2.0 * res[RES_ERROR_PRICE]) << o->Name << " " << K;
      EXPECT_NEAR(res[RES_DELTA], bs_delta, 2.0 * res[RES_ERROR_DELTA] + 0.01) << o->Name;
      EXPECT_LT(res[RES_INF_PRICE], res[RES_PRICE]);
      EXPECT_GT(res[RES_SUP_PRICE], res[RES_PRICE]);
    }
  }
}

// With rho = 0 the price is the mean over factor paths of the Black-Scholes
// price at the path's mean variance. The reference simulates the factor
// exactly on a fine grid and integrates e^(2Y) by the trapezoidal rule.
TEST_F(Fps1d, UncorrelatedFactorMatchesMixingPrice) {
  value(FPS1D_RHO) = 0.0;
  value(FPS1D_ALPHA) = 2.0;
  value(FPS1D_NU) = 0.4;
  value(FPS1D_CURRENT_Y) = -0.2;
  FPS1D_STD_MC_FPS.Par[0].Vvalue.V_LONG = 6000;
  const double r = std::log(1.1), T = 1.0, sF = 0.2, alpha = 2.0, nu = 0.4;
  double res[RES_MC_N];
  ASSERT_EQ(run(&STD_CallEuro, res), 0);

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
  EXPECT_NEAR(res[RES_PRICE], ref, 1.5 * res[RES_ERROR_PRICE] + 3.0 * ref_se + 0.002 * ref);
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
  value(FPS1D_CURRENT_DATE) = 1.0;
  EXPECT_EQ(FPS1D_STD_ChkMix(&STD_CallEuro, &FPS1D_model), 1);
  value(FPS1D_CURRENT_DATE) = 0.0;
  double res[RES_MC_N];
  FPS1D_STD_MC_FPS.Par[0].Vvalue.V_LONG = 0;
  EXPECT_EQ(run(&STD_CallEuro, res), COMPUTATION_FAILED);
  FPS1D_STD_MC_FPS.Par[0].Vvalue.V_LONG = 100;
  value(FPS1D_ALPHA) = -1.0;
  EXPECT_EQ(run(&STD_CallEuro, res), COMPUTATION_FAILED);
}

}  // namespace
