// The Heston Monte Carlo methods against Heston's formula, their shared
// estimators, reproducibility, and the pieces each scheme is built from.
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kova/kova_cdf.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/HES1D/hes1d_harness.h"

namespace {

class Hes1dMc : public Hes1dHarness {
 protected:
  static double res(PricingMethod &m, const char *name) { return res_value<double>(m, name); }
};

struct Setting {
  const char *name;
  double value;
};

struct AccuracyCase {
  PricingMethod *m;
  Setting s[3];
};

// Every method on the call and the put at the model's defaults, with modest
// path counts and enough steps that the scheme's bias is well below the
// error: the price within 4 reported errors of Heston's formula; where a
// delta is reported, within 4 of its errors of the formula's delta, and
// negative for the put.
TEST_F(Hes1dMc, PricesAndDeltasMatchTheClosedForm) {
  const AccuracyCase cases[] = {
      {&HES1D_STD_MC_Alfonsi_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 10}}},
      {&HES1D_STD_MC_Alfonsi_Heston,
       {{"N iterations", 4000}, {"TimeStepNumber", 10}, {"Cir Order", 1}}},
      {&HES1D_STD_MC_BaldiPisani_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 10}}},
      {&HES1D_STD_MC_Andersen_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 10}}},
      {&HES1D_STD_MC_Lord_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 50}}},
      {&HES1D_STD_MC_KahlJackel_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 50}}},
      {&HES1D_STD_MC_Zhu_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 50}}},
      {&HES1D_STD_MC_BroadieKaya_Heston, {{"N iterations", 1000}}},
      {&HES1D_STD_MC_Pelsser_Heston, {{"N iterations", 4000}}},
      {&HES1D_STD_MC_TseWan, {{"N iterations", 4000}}},
      {&HES1D_STD_MC_Multilevel, {{"TimeStepNumber finest level", 16}}},
      {&HES1D_STD_MC_RobbinsMonro_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 20}}},
      {&HES1D_STD_MC_GlassermanKim_Heston, {{"N iterations", 2000}}},
      {&HES1D_STD_MC_GlassermanKimMod_Heston, {{"N iterations", 2000}}},
      {&HES1D_STD_MC_Joshi, {{"N iterations", 2000}}},
  };
  double cf[2], cfd[2];
  {
    const Run c = run(HES1D_STD_CF_CallHeston, &STD_CallEuro);
    const Run p = run(HES1D_STD_CF_PutHeston, &STD_PutEuro);
    cf[0] = c.price, cfd[0] = c.delta, cf[1] = p.price, cfd[1] = p.delta;
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.m->Name);
    for (const Setting &s : c.s)
      if (s.name != nullptr) set_par(*c.m, s.name, s.value);
    for (int k = 0; k < 2; k++) {
      Option *opt = k == 0 ? &STD_CallEuro : &STD_PutEuro;
      SCOPED_TRACE(opt->Name);
      const Run r = run(*c.m, opt);
      ASSERT_EQ(r.status, 0);
      const double err = has_res(*c.m, "Error Price") ? res(*c.m, "Error Price")
                         : has_res(*c.m, "Std_dev")
                             ? res(*c.m, "Std_dev")
                             : (res(*c.m, "Sup Price") - res(*c.m, "Inf Price")) / (2 * 1.959964);
      EXPECT_GT(err, 0.0);
      EXPECT_NEAR(r.price, cf[k], 4 * err);
      if (has_res(*c.m, "Error Delta")) {
        EXPECT_NEAR(r.delta, cfd[k], 4 * res(*c.m, "Error Delta"));
        if (k == 1) {
          EXPECT_LT(r.delta, 0.0);
        }
      }
    }
    c.m->init = 0;
    c.m->Init(c.m, &STD_CallEuro);
  }
  // The methods with a large fixed cost (tables, learning or pilot phases),
  // on the call: Smith through its record; the two-level estimator with a
  // shorter learning phase; the multilevel Ninomiya-Victoir estimator with
  // smaller pilots.
  set_par(HES1D_STD_MC_Smith_Heston, "N iterations", 2000);
  const Run smith = run(HES1D_STD_MC_Smith_Heston, &STD_CallEuro);
  ASSERT_EQ(smith.status, 0);
  EXPECT_NEAR(smith.price, cf[0], 4 * res(HES1D_STD_MC_Smith_Heston, "Error Price"));
  EXPECT_NEAR(smith.delta, cfd[0], 4 * res(HES1D_STD_MC_Smith_Heston, "Error Delta"));
  NumFunc_1 *call = STD_CallEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  const Hes1dInputs in = hes1d_inputs(STD_CallEuro.OptionParams, HES1D_model.ModelParams);
  double tl[6];
  ASSERT_EQ(MCTwoLevelImportanceSampling(call, 16, 0, hes1d_mc_model(in), 0.95, 5000, tl), 0);
  EXPECT_NEAR(tl[0], cf[0], 4 * (tl[3] - tl[2]) / (2 * 1.959964));
  EXPECT_GT(tl[1], 0.0);
  double aj, aj_sd;
  ASSERT_EQ(MCAlgerbiJourdain(call, 0, &aj, &aj_sd, hes1d_mc_model(in), 0.05, 10000), 0);
  EXPECT_NEAR(aj, cf[0], 4 * aj_sd);
}

}  // namespace

namespace {

// A harder model than the defaults: strong negative correlation, a large
// volatility of variance (2 kappa theta/sigma^2 = 1.08, near the Feller
// bound) and a current variance away from the long-run one, on an
// out-of-the-money call and an in-the-money put with dividends.
TEST_F(Hes1dMc, SchemesMatchTheClosedFormOnAStressedModel) {
  set_model({100, 0.03, 0.01, 0.06, 1.5, 0.04, 0.45, -0.7});
  set_option(110, 1.0);
  const AccuracyCase cases[] = {
      {&HES1D_STD_MC_Alfonsi_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 10}}},
      {&HES1D_STD_MC_Andersen_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 10}}},
      {&HES1D_STD_MC_Lord_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 100}}},
      {&HES1D_STD_MC_KahlJackel_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 100}}},
      {&HES1D_STD_MC_BaldiPisani_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 20}}},
      {&HES1D_STD_MC_BroadieKaya_Heston, {{"N iterations", 1000}}},
      {&HES1D_STD_MC_Pelsser_Heston, {{"N iterations", 4000}, {"TimeStepNumber", 8}}},
      {&HES1D_STD_MC_TseWan, {{"N iterations", 4000}}},
      {&HES1D_STD_MC_GlassermanKim_Heston, {{"N iterations", 2000}}},
      {&HES1D_STD_MC_Joshi, {{"N iterations", 2000}}},
      {&HES1D_STD_MC_GlassermanKimMod_Heston, {{"N iterations", 2000}}},
  };
  const double cf[2] = {price(HES1D_STD_CF_CallHeston, &STD_CallEuro),
                        price(HES1D_STD_CF_PutHeston, &STD_PutEuro)};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.m->Name);
    for (const Setting &s : c.s)
      if (s.name != nullptr) set_par(*c.m, s.name, s.value);
    for (int k = 0; k < 2; k++) {
      Option *opt = k == 0 ? &STD_CallEuro : &STD_PutEuro;
      SCOPED_TRACE(opt->Name);
      const Run r = run(*c.m, opt);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.price, cf[k], 4 * res(*c.m, "Error Price"));
    }
  }
}

// With "KNUTH" two runs repeat exactly; the multilevel Ninomiya-Victoir
// estimator too, since it starts its generator afresh. Its call and put come
// from the same put estimate: they differ by exactly S e^(-qT) - K e^(-rT)
// and share their standard deviation.
TEST_F(Hes1dMc, SeededRunsRepeat) {
  set_par(HES1D_STD_MC_Lord_Heston, "N iterations", 500);
  set_par(HES1D_STD_MC_Lord_Heston, "TimeStepNumber", 10);
  set_par(HES1D_STD_MC_GlassermanKim_Heston, "N iterations", 500);
  for (PricingMethod *m : {&HES1D_STD_MC_Lord_Heston, &HES1D_STD_MC_GlassermanKim_Heston}) {
    SCOPED_TRACE(m->Name);
    const Run a = run(*m, &STD_CallEuro), b = run(*m, &STD_CallEuro);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.price, b.price);
    EXPECT_EQ(a.delta, b.delta);
  }
  const Hes1dInputs in = hes1d_inputs(STD_CallEuro.OptionParams, HES1D_model.ModelParams);
  NumFunc_1 *call = STD_CallEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  NumFunc_1 *put = STD_PutEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  double c[2], p, sd[3];
  for (int i = 0; i < 2; i++)
    ASSERT_EQ(MCAlgerbiJourdain(call, 0, &c[i], &sd[i], hes1d_mc_model(in), 0.05, 5000), 0);
  ASSERT_EQ(MCAlgerbiJourdain(put, 0, &p, &sd[2], hes1d_mc_model(in), 0.05, 5000), 0);
  EXPECT_EQ(c[0], c[1]);
  EXPECT_NEAR(c[0] - p, in.S * std::exp(-in.q * in.T) - in.K() * std::exp(-in.r * in.T), 1e-10);
  EXPECT_EQ(sd[0], sd[2]);
}

// One exact step from V0 != theta: the mean of V_T is theta + (V0 - theta)
// e^(-kappa T), for the chi-square draw of both branches (d > 1 and d <= 1),
// the gamma-sum draw, and the tabulated Poisson mixture, through its tables
// and through the solver.
TEST_F(Hes1dMc, ExactVarianceDrawsHaveTheExactMean) {
  const double V0 = 0.09, kappa = 1.2, T = 1.0;
  for (const auto &[theta, sigma] : {std::pair{0.04, 0.3}, std::pair{0.01, 0.6}}) {
    {
      const double d = 4 * kappa * theta / (sigma * sigma);
      const double c = sigma * sigma * (1 - std::exp(-kappa * T)) / (4 * kappa);
      const double lambda = V0 * std::exp(-kappa * T) / c;
      const double mean = theta + (V0 - theta) * std::exp(-kappa * T);
      // Var V_T = c^2 (2d + 4 lambda)... per draw; the error of a mean of n.
      const double sd = c * std::sqrt(2 * d + 4 * lambda);
      const long n = 20000;
      SCOPED_TRACE(d);
      const Hes1dGammaExpansion g(T, V0, kappa, theta, sigma);
      const Hes1dPelsserVariance tables(d, 40), solver(d, -1);
      kova_rand_init(0, 1, n);
      double s[4] = {0, 0, 0, 0};
      for (long i = 0; i < n; i++) {
        s[0] += hes1d_exact_variance(c, d, lambda, 0);
        s[1] += g.terminal_variance(0);
        const double U = kova_rand_uni(0);
        const long P = kova_rand_poisson(lambda / 2, 0);
        s[2] += tables.draw(c, P, U);
        s[3] += solver.draw(c, P, U);
      }
      for (double x : s) EXPECT_NEAR(x / n, mean, 4 * sd / std::sqrt(double(n)));
      // Tables and solver agree draw by draw to the interpolation error.
      EXPECT_NEAR(s[2] / n, s[3] / n, 1e-3 * mean);
    }
  }
}

// "MC_Pelsser" gives the same price when every Poisson count goes through
// the distribution-function solver instead of the tables.
TEST_F(Hes1dMc, PelsserSolverPathMatchesTheTables) {
  const Hes1dMcModel m{100, 1.0, 0.05, 0.0, 0.06, 1.5, 0.04, 0.4, -0.6};
  Hes1dMcOut tab, sol;
  ASSERT_EQ(MCPelsser(STD_CallEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1, 3000, 4, 0, m, 0.95,
                      40, &tab),
            0);
  ASSERT_EQ(MCPelsser(STD_CallEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1, 3000, 4, 0, m, 0.95,
                      -1, &sol),
            0);
  EXPECT_NEAR(tab.price, sol.price, 0.2 * tab.err_price);
}

// The chi-square quantile grid inverts the gamma distribution function.
TEST_F(Hes1dMc, QuantileGridInvertsTheGammaLaw) {
  for (const double a : {0.4, 1.0, 3.7, 41.2}) {
    SCOPED_TRACE(a);
    std::vector<double> q(1000);
    cdf_gamma_Qinv_unif_grid(1000, q.data(), a, 2.0);
    EXPECT_EQ(q[0], 0.0);
    for (int j : {1, 7, 500, 999}) {
      int which = 1, status = 0;
      double p = 0, qq = 0, x = q[j] / 2.0, shape = a, rate = 1.0, bound = 0;
      kova_cdf_gam(&which, &p, &qq, &x, &shape, &rate, &status, &bound);
      EXPECT_NEAR(p, j / 1000.0, 1e-9);
    }
  }
}

// The plan of the two-level method and the degenerate splitting scheme.
TEST_F(Hes1dMc, TwoLevelPlanAndSplittingWithoutGaussianFactors) {
  int m;
  long M1, M2;
  hes1d_twolevel_plan(400, &m, &M1, &M2);
  EXPECT_EQ(m, 20);
  EXPECT_EQ(M1, 160000);
  EXPECT_EQ(M2, 8000);
  // 4 kappa theta < sigma^2: no squared Gaussian factor, every variance step
  // ends at 0 whatever the start.
  const Hes1dBaldiPisaniStep step(0.1, 2.0, 0.01, 0.3, -0.5, 0.05);
  EXPECT_EQ(step.n, 0);
  kova_rand_init(0, 1, 1);
  for (const double V0 : {0.0, 0.04, 0.5}) {
    double S = 100, V = V0;
    step(S, V, 0);
    EXPECT_EQ(V, 0.0);
    EXPECT_TRUE(std::isfinite(S));
  }
}

// "MC_Lord"'s intervals follow "Confidence Value", not "THRESHOLD".
TEST_F(Hes1dMc, LordIntervalFollowsTheConfidenceValue) {
  PricingMethod &m = HES1D_STD_MC_Lord_Heston;
  set_par(m, "N iterations", 500);
  set_par(m, "TimeStepNumber", 5);
  const auto width = [&]() {
    EXPECT_EQ(run(m, &STD_CallEuro).status, 0);
    return res(m, "Sup Price") - res(m, "Inf Price");
  };
  const double w95 = width();
  set_par(m, "THRESHOLD", 0.5);
  EXPECT_EQ(width(), w95);
  set_par(m, "Confidence Value", 0.99);
  EXPECT_NEAR(width() / w95, 2.5758293 / 1.9599640, 1e-6);
}

// The two-level estimator's delta interval scales with the confidence level
// as its price interval does (same draws for both levels).
TEST_F(Hes1dMc, TwoLevelIntervalsFollowTheConfidenceValue) {
  NumFunc_1 *put = STD_PutEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  const Hes1dInputs in = hes1d_inputs(STD_PutEuro.OptionParams, HES1D_model.ModelParams);
  double a[6], b[6];
  ASSERT_EQ(MCTwoLevelImportanceSampling(put, 9, 0, hes1d_mc_model(in), 0.95, 500, a), 0);
  ASSERT_EQ(MCTwoLevelImportanceSampling(put, 9, 0, hes1d_mc_model(in), 0.99, 500, b), 0);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_LT(a[1], 0.0);
  const double ratio = 2.5758293 / 1.9599640;
  EXPECT_NEAR((b[3] - b[2]) / (a[3] - a[2]), ratio, 1e-6);
  EXPECT_NEAR((b[5] - b[4]) / (a[5] - a[4]), ratio, 1e-6);
}

// Glasserman-Kim prices each path by the conditional Black-Scholes value:
// on the same draws call - put = mean(S F) - K e^(-rT), and S F is a
// martingale-corrected forward whose mean is S e^(-qT).
TEST_F(Hes1dMc, GlassermanKimCallAndPutOnTheSameDraws) {
  set_model({100, 0.05, 0.02, 0.05, 1.5, 0.04, 0.5, -0.7});
  set_option(95, 2.0);
  PricingMethod &m = HES1D_STD_MC_GlassermanKim_Heston;
  set_par(m, "N iterations", 2000);
  const Run c = run(m, &STD_CallEuro);
  const double err = res(m, "Error Price");
  const Run p = run(m, &STD_PutEuro);
  ASSERT_EQ(c.status, 0);
  ASSERT_EQ(p.status, 0);
  EXPECT_NEAR(c.price - p.price, 100 * std::exp(-0.02 * 2) - 95 * std::exp(-0.05 * 2), err);
  EXPECT_NEAR(c.delta - p.delta, std::exp(-0.02 * 2), 0.01);
}

// "MC_RobbinsMoro_hes" with each quasi-random generator either prices or
// refuses with an error index, and hides its error results.
TEST_F(Hes1dMc, RobbinsMonroWithQuasiRandomGenerators) {
  PricingMethod &m = HES1D_STD_MC_RobbinsMonro_Heston;
  set_par(m, "N iterations", 200);
  set_par(m, "TimeStepNumber", 5);
  for (int gen = 8; gen <= 13; gen++) {
    SCOPED_TRACE(gen);
    set_par(m, "RandomGenerator", gen);
    testing::internal::CaptureStdout();
    const Run r = run(m, &STD_CallEuro);
    testing::internal::GetCapturedStdout();
    if (r.status == 0)
      EXPECT_NEAR(r.price, 9.66, 1.0);
    else
      EXPECT_EQ(r.status, DIMENSION_QMC_SEQ_EXCEEDED);
    EXPECT_EQ(m.Res[RES_ERROR_PRICE].Viterable, QUORVEL_HIDDEN);
  }
}

// Inputs the simulations cannot run are refused with a message and an error
// index, not priced as numbers that are not numbers.
TEST_F(Hes1dMc, RefusedInputs) {
  const struct {
    PricingMethod *m;
    const char *what;
    const char *param;
    double value;
    Setting s;
  } cases[] = {
      {&HES1D_STD_MC_Alfonsi_Heston, "zero sigma", "Volatility of Variance", 0.0, {}},
      {&HES1D_STD_MC_Andersen_Heston, "zero kappa", "Mean Reversion", 0.0, {}},
      {&HES1D_STD_MC_GlassermanKim_Heston, "zero kappa", "Mean Reversion", 0.0, {}},
      {&HES1D_STD_MC_BaldiPisani_Heston, "tiny sigma", "Volatility of Variance", 1e-4, {}},
      {&HES1D_STD_MC_Lord_Heston, "one path", nullptr, 0, {"N iterations", 1}},
      {&HES1D_STD_MC_Zhu_Heston, "no step", nullptr, 0, {"TimeStepNumber", 0}},
      {&HES1D_STD_MC_TwoLevel_ImportanceSampling, "three steps", nullptr, 0, {"TimeStepNumber", 3}},
      {&HES1D_STD_MC_AlgerbiJourdain, "zero error", nullptr, 0, {"Error", 0}},
      {&HES1D_STD_MC_TseWan, "zero sigma", "Volatility of Variance", 0.0, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.m->Name) + " " + c.what);
    SetUp();
    if (c.param != nullptr) model_value(c.param) = c.value;
    if (c.s.name != nullptr) set_par(*c.m, c.s.name, c.s.value);
    testing::internal::CaptureStdout();
    const Run r = run(*c.m, &STD_CallEuro);
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
    EXPECT_EQ(r.status, COMPUTATION_FAILED);
  }
}

// The tabulated inverse: through the origin below the first point, linear
// between points, towards (10000, 1) above the last.
TEST_F(Hes1dMc, TabulatedInverseDistributionFunction) {
  const Hes1dTabulatedCdf t{{1.0, 2.0, 4.0}, {0.2, 0.5, 0.9}};
  EXPECT_DOUBLE_EQ(I_inv_Cumu_X_Interp(t, 0.1), 0.5);
  EXPECT_DOUBLE_EQ(I_inv_Cumu_X_Interp(t, 0.35), 1.5);
  EXPECT_DOUBLE_EQ(I_inv_Cumu_X_Interp(t, 0.7), 3.0);
  EXPECT_NEAR(I_inv_Cumu_X_Interp(t, 0.95), 4.0 + 0.05 * 9996.0 / 0.1, 1e-9);
  // The transforms, E exp(s X), are 1 at 0 and their slope there is the
  // mean: sigma^2 (kappa T coth(kappa T/2) - 2)/kappa^2 for one copy in X3.
  const double T = 1.5, sigma = 0.4, kappa = 1.3, theta = 0.05, eps = 1e-6;
  EXPECT_NEAR(std::abs(Lap_X_3(0.0, T, sigma, kappa)), 1.0, 1e-14);
  const double mu1 =
      sigma * sigma * (kappa * T / std::tanh(kappa * T / 2) - 2) / (4 * kappa * kappa);
  EXPECT_NEAR((Lap_X_3(eps, T, sigma, kappa).real() - 1.0) / eps, 4 * mu1, 1e-5);
  const double d = 4 * kappa * theta / (sigma * sigma);
  EXPECT_NEAR((Lap_X_2(eps, T, sigma, kappa, theta).real() - 1.0) / eps, d * mu1, 1e-5);
}

}  // namespace

namespace {

// The block draws give what the indexed draws give, call for call, for
// runs of normals cut by uniforms at odd and even places (the spare normal
// of a Box-Muller pair must survive a uniform) and across block ends, for
// every seedable pseudo-random generator and a quasi-random one.
TEST(Hes1dDraws, RepeatTheIndexedDrawsInOrder) {
  for (int gen : {0, 1, 2, 3, 4, 5, 6, 11}) {
    SCOPED_TRACE(gen);
    // The call pattern: u for a uniform, n for a normal.
    std::string pattern;
    for (int i = 0; i < 3000; i++) pattern += (i % 7 == 3 || i % 11 == 5) ? 'u' : 'n';
    ASSERT_EQ(kova_rand_init(gen, 1, 1), 0);
    std::vector<double> expected;
    for (char c : pattern)
      expected.push_back(c == 'u' ? kova_rand_uni(gen) : kova_rand_normal(gen));
    ASSERT_EQ(kova_rand_init(gen, 1, 1), 0);
    Hes1dDraws draws(gen);
    for (size_t i = 0; i < pattern.size(); i++) {
      const double v = pattern[i] == 'u' ? draws.uni() : draws.normal();
      // Normals to a unit in the last place of their sine and cosine.
      ASSERT_NEAR(v, expected[i], 4e-16 * (1.0 + std::fabs(expected[i]))) << i << pattern[i];
    }
  }
}

}  // namespace
