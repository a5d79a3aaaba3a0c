// Path modes: likelihood weights against their defining identities, the
// Poisson weight against a direct product, the importance-sampling
// variables, and the multilevel payoff difference.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_mode.h"
#include "tests/common/math/mc_framework/engine_test_util.h"

using namespace mc_test;

namespace {

// A store of a two-asset Black-Scholes basket on N steps.
Param bs2_store(int N) {
  // The vectors keep their single entry although the option size becomes 2; the tests below expect
  // valid models from such a store.
  Param P = bs_call_store(100.0, N, 10);
  P.set("option size", 2);
  P.insert("correlation", T_DOUBLE, 0.3);
  return P;
}

// Rows are time steps and columns are assets, so this adds up one asset's draws over the path.
double col_sum(const KovaMat *G, int j) {
  double s = 0.0;
  for (int k = 0; k < G->m; ++k) s += kova_mat_get(G, k, j);
  return s;
}

}  // namespace

TEST(ModeWeightTest, ZeroDriftGivesWeightOneAndThePlainPath) {
  Param P = bs2_store(5);
  MonteCarloModeReduced reduced(P);
  MonteCarloModeFull full(P);
  ASSERT_TRUE(reduced.valid());
  ASSERT_TRUE(full.valid());
  // Full mode has a drift entry per step and asset, 5·2 = 10; Reduced mode has one per asset.
  EXPECT_EQ(full.dimension, 10);
  EXPECT_EQ(reduced.dimension, 2);
  Rng rng = make_rng(3);
  Vect th_r = make_vect({0, 0}), th_f = make_vect(vec(10, 0.0));

  reduced.path(rng.get());
  const double plain = reduced.payoff();
  // The path matrix has one row more than there are steps, row 0 being the start, so row 5 is
  // maturity.
  const double last = kova_mat_get(reduced.model->pathMatrix, 5, 1);
  // No generator is passed: this overload applies the drift to the draws of the previous path.
  // With zero drift it must rebuild that path bit for bit, hence the exact comparisons.
  reduced.path(th_r.get());
  EXPECT_EQ(kova_mat_get(reduced.model->pathMatrix, 5, 1), last);
  EXPECT_EQ(reduced.payoff(), plain);
  // The exponent is a sum of exact zeros, so the weight is exactly 1 for both values of the flag.
  EXPECT_EQ(reduced.gaussianWeight(reduced.model->G, th_r.get(), false), 1.0);
  EXPECT_EQ(reduced.gaussianWeight(reduced.model->G, th_r.get(), true), 1.0);

  full.path(rng.get(), th_f.get());
  EXPECT_EQ(full.gaussianWeight(full.model->G, th_f.get(), false), 1.0);
  EXPECT_EQ(full.gaussianWeight(full.model->G, th_f.get(), true), 1.0);
}

TEST(ModeWeightTest, ShiftedTimesUnshiftedIsTheDrawTerm) {
  Param P = bs2_store(4);
  P.set("maturity", 2.0);
  MonteCarloModeReduced reduced(P);
  MonteCarloModeFull full(P);
  Rng rng = make_rng(11);
  Vect th = make_vect({0.3, -0.7});
  reduced.path(rng.get(), th.get());
  const KovaMat *G = reduced.model->G;
  const double sqrt_dt = std::sqrt(2.0 / 4);
  const double s_theta = col_sum(G, 0) * 0.3 - col_sum(G, 1) * 0.7;
  // The two weights are exp(-a + T|theta|²/2) and exp(-a - T|theta|²/2) with a = sqrt(dt)·(draw
  // sums · theta). Their product cancels the quadratic term, so a wrong sign or factor there shows
  // up.
  const double prod =
      reduced.gaussianWeight(G, th.get(), true) * reduced.gaussianWeight(G, th.get(), false);
  // The tolerance is scaled by the expected value, which makes it relative.
  EXPECT_NEAR(prod, std::exp(-2 * sqrt_dt * s_theta), 1e-13 * std::exp(-2 * sqrt_dt * s_theta));
  // The unshifted weight is the likelihood ratio exp(-a - T|theta|²/2).
  EXPECT_NEAR(reduced.gaussianWeight(G, th.get(), false),
              std::exp(-sqrt_dt * s_theta - 2.0 * (0.09 + 0.49) / 2), 1e-13);

  // Eight entries: 4 steps times 2 assets, in the order in which the draw matrix is stored.
  Vect thf = make_vect({0.1, -0.2, 0.05, 0.4, 0.0, -0.3, 0.2, 0.1});
  full.path(rng.get(), thf.get());
  const KovaMat *Gf = full.model->G;
  double g_theta = 0.0;
  // No sqrt(dt) here: a Full drift is added to the draws as it stands, while a Reduced drift is
  // per unit of time and is scaled for each step.
  for (int e = 0; e < 8; ++e) g_theta += Gf->array[e] * thf->array[e];
  EXPECT_NEAR(full.gaussianWeight(Gf, thf.get(), true) * full.gaussianWeight(Gf, thf.get(), false),
              std::exp(-2 * g_theta), 1e-13 * std::exp(-2 * g_theta));
}

TEST(ModeWeightTest, DriftedDrawsAreTheRawDrawsPlusTheDrift) {
  Param P = bs2_store(3);
  MonteCarloModeReduced reduced(P);
  MonteCarloModeFull full(P);
  Rng rng = make_rng(5);
  Vect th = make_vect({0.5, -1.0});
  reduced.path(rng.get(), th.get());
  const double sqrt_dt = std::sqrt(1.0 / 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(kova_mat_get(reduced.model->Gshift, k, 0),
                     kova_mat_get(reduced.model->G, k, 0) + sqrt_dt * 0.5);
    // The second drift is -1, so each step moves by -sqrt(1/3).
    EXPECT_DOUBLE_EQ(kova_mat_get(reduced.model->Gshift, k, 1),
                     kova_mat_get(reduced.model->G, k, 1) - sqrt_dt);
  }
  Vect u(reduced.getGaussianIsVariable(reduced.model->G));
  ASSERT_EQ(u->size, 2);
  // The draws of one asset are condensed into their sum over sqrt(3), which is again a standard
  // normal variable.
  EXPECT_NEAR(u->array[1], col_sum(reduced.model->G, 1) / std::sqrt(3.0), 1e-14);

  Vect thf = make_vect({1, 2, 3, 4, 5, 6});
  full.path(rng.get(), thf.get());
  for (int e = 0; e < 6; ++e)
    EXPECT_DOUBLE_EQ(full.model->Gshift->array[e], full.model->G->array[e] + (e + 1));
  Vect g(full.getGaussianIsVariable(full.model->G));
  ASSERT_EQ(g->size, 6);
  // In Full mode the variable is the draw vector itself, unscaled and in storage order.
  EXPECT_EQ(g->array[4], full.model->G->array[4]);
}

TEST(ModeWeightTest, PoissonWeights) {
  Param P = kou_call_store(100.0, 4, 10);
  P.set("maturity", 2.0);
  MonteCarloJumpModeReduced reduced(P);
  MonteCarloJumpModeFull full(P);
  ASSERT_TRUE(reduced.valid());
  ASSERT_TRUE(full.valid());
  Rng rng = make_rng(8);
  Vect mu = make_vect({5.0});
  // Draws the counts under intensity 5 instead of 2, about 10 jumps on average over two years.
  reduced.pathMu(rng.get(), mu.get());
  const KovaMat *counts = reduced.jumpModel->jumpCounts;
  const KovaVect *lambda = reduced.intensities();
  EXPECT_EQ(lambda->array[0], 2.0);
  // mu = lambda: weight 1 whatever the counts.
  EXPECT_EQ(reduced.poissonWeight(lambda, lambda, counts), 1.0);
  const double n = col_sum(counts, 0);
  // Without a jump the power term would be 1 and the next check would not test it.
  EXPECT_GT(n, 0.0);
  // Likelihood ratio of the two Poisson laws over T = 2. With n = 10 it would be 0.4^10·exp(6),
  // about 0.04.
  EXPECT_NEAR(reduced.poissonWeight(lambda, mu.get(), counts),
              std::pow(2.0 / 5.0, n) * std::exp((5.0 - 2.0) * 2.0), 1e-12);
  Vect nv(reduced.getPoissonIsVariable(counts));
  EXPECT_EQ(nv->array[0], n);
  // No jump: only exp((mu - lambda)·T) remains.
  KovaMat *zero = kova_mat_create_from_zero(4, 1);
  EXPECT_NEAR(reduced.poissonWeight(lambda, mu.get(), zero), std::exp(6.0), 1e-9);
  kova_mat_free(&zero);

  // Full: per-step means lambda·dt = 1 and mu of 4 entries.
  Vect mus = make_vect({0.5, 1.5, 2.0, 1.0});
  full.pathMu(rng.get(), mus.get());
  const KovaMat *c = full.jumpModel->jumpCounts;
  const KovaVect *ls = full.intensities();
  ASSERT_EQ(ls->size, 4);
  double expected = 1.0;
  // The means already include dt, so the exponent has no time factor. A step with mean 0.5 and one
  // jump contributes exp(-0.5)·2, about 1.21.
  for (int k = 0; k < 4; ++k)
    expected *= std::exp(mus->array[k] - 1.0) * std::pow(1.0 / mus->array[k], c->array[k]);
  EXPECT_NEAR(full.poissonWeight(ls, mus.get(), c), expected, 1e-12 * expected);
  EXPECT_EQ(full.poissonWeight(ls, ls, c), 1.0);
}

TEST(ModeConstructionTest, JumpModeNeedsAJumpModel) {
  Param P = bs_call_store(100.0, 2, 10);
  testing::internal::CaptureStdout();
  MonteCarloJumpModeReduced mode(P);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Cannot convert BaseModel to JumpModel\n"), std::string::npos);
  // The constructor does not throw: callers have to ask valid() or read the error left in the
  // store.
  EXPECT_FALSE(mode.valid());
  EXPECT_EQ(P.error(), COMPUTATION_FAILED);
}

TEST(ModeMultiLevelTest, PayoffDifference) {
  // M = 1: the coarse model has the fine steps and draws, the difference is 0.
  for (int full = 0; full < 2; ++full) {
    SCOPED_TRACE(full);
    Param P = bs_call_store(100.0, 6, 10);
    P.insert("timestep number level one", T_INT, 1);
    Rng rng = make_rng(21);
    if (full) {
      MonteCarloModeFullMultiLevel mode(P);
      ASSERT_TRUE(mode.valid());
      for (int i = 0; i < 20; ++i) {
        mode.path(rng.get());
        // Exactly zero, not just close: both payoffs have to come from the same arithmetic on the
        // same draws.
        EXPECT_EQ(mode.payoff(), 0.0);
      }
    } else {
      MonteCarloModeReducedMultiLevel mode(P);
      ASSERT_TRUE(mode.valid());
      for (int i = 0; i < 20; ++i) {
        mode.path(rng.get());
        EXPECT_EQ(mode.payoff(), 0.0);
      }
    }
  }
  // Black-Scholes is simulated exactly: a coarse path on the same Brownian
  // increments ends where the fine one does, so a European difference
  // vanishes to rounding; an Asian one does not.
  Param P = bs_call_store(100.0, 8, 10);
  P.insert("timestep number level one", T_INT, 4);
  MonteCarloModeReducedMultiLevel mode(P);
  ASSERT_TRUE(mode.valid());
  // 8 fine steps over a factor of 4 leave 2 coarse ones.
  EXPECT_EQ(mode.coarseModel->nTimeSteps, 2);
  Rng rng = make_rng(22);
  Vect th = make_vect({0.7});
  for (int i = 0; i < 20; ++i) {
    // The drift must reach the coarse path as well; if that path used the raw draws, the two ends
    // would differ.
    mode.path(rng.get(), th.get());
    EXPECT_NEAR(mode.payoff(), 0.0, 1e-10);
    EXPECT_NEAR(kova_mat_get(mode.coarseModel->pathMatrix, 2, 0),
                kova_mat_get(mode.model->pathMatrix, 8, 0), 1e-10);
  }
  Param A = bs_call_store(90.0, 8, 10);
  // An average over 2 coarse dates differs from one over 8 fine dates even when both paths end at
  // the same value.
  A.set("option type", "asian");
  A.insert("timestep number level one", T_INT, 4);
  MonteCarloModeReducedMultiLevel asian(A);
  ASSERT_TRUE(asian.valid());
  double spread = 0.0;
  for (int i = 0; i < 20; ++i) {
    asian.path(rng.get());
    // Absolute values, since differences of opposite sign could cancel in a plain sum.
    spread += std::fabs(asian.payoff());
  }
  EXPECT_GT(spread, 0.1);
}

TEST(ModeMultiLevelTest, CoarseStepsAreTheIntegerQuotient) {
  Param P = bs_call_store(100.0, 7, 10);
  P.insert("timestep number level one", T_INT, 2);
  MonteCarloModeReducedMultiLevel mode(P);
  ASSERT_TRUE(mode.valid());
  EXPECT_EQ(mode.coarseModel->nTimeSteps, 3);
  Rng rng = make_rng(2);
  mode.path(rng.get());
  // The value is dropped, but both path and payoff have run by the time the coarse rows are read
  // below.
  mode.payoff();
  // Coarse row 2 is fine rows 4 and 5 over sqrt 2; fine row 6 is not used.
  const KovaMat *g = mode.model->Gshift, *gc = mode.coarseModel->Gshift;
  // The sum of two independent standard normals has variance 2, so dividing by sqrt(2) gives the
  // coarse draw unit variance again.
  EXPECT_NEAR(kova_mat_get(gc, 2, 0),
              (kova_mat_get(g, 4, 0) + kova_mat_get(g, 5, 0)) / std::sqrt(2.0), 1e-14);

  Param Q = bs_call_store(100.0, 1, 10);
  Q.insert("timestep number level one", T_INT, 2);
  testing::internal::CaptureStdout();
  MonteCarloModeReducedMultiLevel none(Q);
  testing::internal::GetCapturedStdout();
  // 1 / 2 rounds down to 0 coarse steps, which leaves no coarse path to simulate, so the mode must
  // be rejected.
  EXPECT_FALSE(none.valid());
  EXPECT_NE(Q.error(), 0);
}
