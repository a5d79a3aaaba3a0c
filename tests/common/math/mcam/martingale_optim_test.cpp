// Martingale families, the dual cost and its gradient, the step rules and
// the stochastic-approximation driver.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mcam/mcam_martingale.h"
#include "common/math/mcam/mcam_optim.h"
#include "common/math/mcam/mcam_regression.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_rand.h"
#include "kova/kova_sparse.h"
#include "kova/kova_vector_ops.h"
#include "tests/common/math/mcam/mcam_test_util.h"

using namespace mcam;

namespace {

// Model, option, martingale and optimiser of one store.
struct Dual {
  // Members are destroyed in reverse order of declaration, so the optimiser goes before the
  // martingale, option and model whose raw pointers it was given. Keep this order when adding
  // members.
  Param P;
  std::unique_ptr<mcam::Model> model;
  std::unique_ptr<mcam::Option> option;
  std::unique_ptr<Martingale> martingale;
  std::unique_ptr<Optim> optim;

  // The store is taken by value, so error flags raised while building land in this object's P and
  // not in the caller's store. A model or martingale that is refused stops the chain and leaves
  // the later pointers null.
  Dual(Param store, bool reduced = false) : P(std::move(store)) {
    model.reset(instantiate_model(P));
    option.reset(instantiate_option(P));
    if (model) martingale.reset(instantiate_martingale(model.get(), P, reduced));
    if (martingale) optim.reset(instantiate_optim(model.get(), option.get(), martingale.get(), P));
  }
  // Testing optim is enough, since it is only built once the model and the martingale exist.
  bool ok() const { return optim != nullptr; }
};

// The order goes in under the key of each family, so a test switches family by changing the type
// alone. Keys inserted here are later changed with set, while new ones are added with insert.
Param dual_store(const std::string &type, int order, int dates, double strike = 100.0) {
  Param P = mcam_bs_put_store(1, 100, strike, 0.2, 0.05, 1.0, dates);
  P.insert("martingale type", T_STRING, type);
  P.insert("chaos order", T_INT, order);
  P.insert("pol order", T_INT, order);
  P.insert("trigo order", T_INT, order);
  P.insert("MC iterations", T_INT, 2000);
  return P;
}

// The caller frees the vector. The draws advance rng, so paths drawn afterwards from the same
// generator depend on n.
KovaVect *random_vector(int n, KovaRng *rng) {
  KovaVect *v = kova_vect_create(n);
  for (int i = 0; i < n; ++i) v->array[i] = kova_rng_normal(rng);
  return v;
}

}  // namespace

TEST(McamMartingale, TrigoFunction) {
  // At 0.7 and -0.7 the function returns the constants 1 and 0 instead of a cosine. At 0.2 index 4
  // gives sin(2x), index 3 gives cos(x) and index 1 gives the constant term.
  EXPECT_EQ(trigo(0.7, 3), 1.0);
  EXPECT_EQ(trigo(-0.7, 3), 0.0);
  EXPECT_DOUBLE_EQ(trigo(0.2, 4), std::sin(0.4));
  EXPECT_DOUBLE_EQ(trigo(0.2, 3), std::cos(0.2));
  EXPECT_EQ(trigo(0.2, 1), 1.0);  // cos(0)
}

// Order 1: one term per draw, entering at the step after its draw:
// M_k = sum over s < k and columns i of theta_(s,i) G[s][i].
TEST(McamMartingale, ChaosOrderOneIsTheDiscreteIntegral) {
  Param P = dual_store("chaos", 1, 5);
  P.set("model size", 2);
  P.set("correlation", 0.3);
  Dual both(P, false), reduced(P, true);
  ASSERT_TRUE(both.ok() && reduced.ok());
  EXPECT_EQ(both.martingale->freedom, 5 * 2);
  // First-order terms contain no products, so the reduction has nothing to drop and both sizes are
  // one coefficient per draw.
  EXPECT_EQ(reduced.martingale->freedom, 5 * 2);
  KovaRng_Workspace rng;
  KovaMat *G = kova_mat_create(5, 2);
  kova_mat_rng_normal(G, 5, 2, rng[0]);
  KovaVect *theta = random_vector(10, rng[0]);
  // The expected values use only G and theta, so no model path is built here.
  both.martingale->computePath(G, theta);
  const auto *chaos = static_cast<const Chaos *>(both.martingale.get());
  const KovaVect *M = both.martingale->values();
  // Five steps give six values, because M_0 is stored as well.
  ASSERT_EQ(M->size, 6);
  for (int k = 0; k <= 5; ++k) {
    double expected = 0.0;
    for (int a = 0; a < 10; ++a) {
      // The term's single variable v is draw G[v / 2][v % 2].
      const KovaSpMatInt *S = chaos->basis->SpT;
      // Row a of the sparse matrix occupies positions I[a] to I[a + 1] - 1, and an order 1 term
      // has exactly one nonzero degree.
      ASSERT_EQ(S->I[a + 1] - S->I[a], 1);
      const int v = S->J[S->I[a]];
      // The strict comparison keeps M_k free of draws made after date k. Variable 7, for example,
      // is G[3][1]: its last step is 3 and it first counts in M_4.
      if (v / 2 < k) expected += theta->array[a] * G->array[v];
      EXPECT_EQ(chaos->last_step[a], v / 2);
    }
    EXPECT_NEAR(kova_vect_get(M, k), expected, 1e-12) << k;
  }
  kova_vect_free(&theta);
  kova_mat_free(&G);
}

// Order 2: C(10 x 2 + 2, 2) - 1 = 230 terms for N = 10 and two factors; the
// reduction keeps products of draws of at most two neighbouring steps.
TEST(McamMartingale, ChaosOrderTwoReduction) {
  Param P = dual_store("chaos", 2, 10);
  P.set("model size", 2);
  Dual both(P, false), reduced(P, true);
  ASSERT_TRUE(both.ok() && reduced.ok());
  EXPECT_EQ(both.martingale->freedom, 230);
  // Kept by the reduction: 20 first-order terms, 20 squares, products
  // within one step (10) and across neighbouring steps (9 x 4).
  EXPECT_EQ(reduced.martingale->freedom, 20 + 20 + 10 + 36);
  const auto *chaos = static_cast<const Chaos *>(reduced.martingale.get());
  const KovaMatInt *T = chaos->basis->T;
  // Looks for a row of T whose degrees equal the requested ones, with degree 0 for every variable
  // not listed. The count of nonzero degrees also rejects a requested variable that lies beyond
  // the columns of T, which the loop over v would never compare.
  auto has = [&](std::vector<std::pair<int, int>> degrees) {
    for (int a = 0; a < T->m; ++a) {
      int nz = 0;
      bool match = true;
      for (int v = 0; v < T->n; ++v) {
        const int t = kova_mat_int_get(T, a, v);
        if (t != 0) ++nz;
        int want = 0;
        for (auto [var, deg] : degrees)
          if (var == v) want = deg;
        if (t != want) match = false;
      }
      if (match && nz == static_cast<int>(degrees.size())) return true;
    }
    return false;
  };
  // Variable v is a draw of step v / 2, so variables 0 and 4 are two steps apart and their product
  // is dropped.
  EXPECT_FALSE(has({{0, 1}, {4, 1}}));  // steps 0 and 2
  EXPECT_TRUE(has({{6, 1}, {8, 1}}));   // steps 3 and 4
  EXPECT_TRUE(has({{7, 2}}));           // the square of one draw
  EXPECT_TRUE(has({{2, 1}, {3, 1}}));   // two draws of one step
}

// The chaos regression divides by alpha!, which leaves the 32-bit range
// from degree 13 on (13! = 6227020800).
TEST(McamMartingale, MultiIndexFactorialBeyondIntRange) {
  KovaBasis *B = kova_basis_create_from_degree(1, 13, 2);
  ASSERT_NE(B, nullptr);
  // The flags make the test fail if the basis never contains the two terms, instead of passing
  // with nothing compared.
  bool seen13 = false, seen_mixed = false;
  for (int a = 0; a < B->len_T; ++a) {
    const int t0 = kova_mat_int_get(B->T, a, 0), t1 = kova_mat_int_get(B->T, a, 1);
    if (t0 == 13) {
      EXPECT_EQ(multi_index_factorial(B, a), 6227020800.0);
      seen13 = true;
    }
    if (t0 == 7 && t1 == 6) {
      // The factorial of a multi-index is the product over its variables, 7! x 6! = 3628800, and
      // not the factorial of the total degree 13.
      EXPECT_EQ(multi_index_factorial(B, a), 5040.0 * 720.0);
      seen_mixed = true;
    }
  }
  EXPECT_TRUE(seen13 && seen_mixed);
  kova_basis_free(&B);
}

// Every family is a martingale from 0: E[M_k] = 0 at every step, whatever
// theta; and theta = 0 gives M = 0 on every path.
TEST(McamMartingale, FamiliesHaveMeanZero) {
  for (const char *type : {"chaos", "pol", "trigo"}) {
    Param P = dual_store(type, 2, 4);
    Dual d(P);
    ASSERT_TRUE(d.ok()) << type;
    KovaRng_Workspace rng;
    // One theta is drawn and then held fixed over all paths, because the zero mean is a statement
    // about a given theta.
    KovaVect *theta = random_vector(d.martingale->freedom, rng[0]);
    KovaMat *G = kova_mat_create(4, 1);
    const int n = 4000;
    std::vector<double> s(5, 0.0), s2(5, 0.0);
    KovaVect *zero = kova_vect_create_from_zero(d.martingale->freedom);
    for (int m = 0; m < n; ++m) {
      kova_mat_rng_normal(G, 4, 1, rng[0]);
      // The model path is built from the same G before the martingale is computed, so that state
      // and draws belong to one path.
      d.model->path(G);
      d.martingale->computePath(G, theta);
      for (int k = 0; k <= 4; ++k) {
        const double x = kova_vect_get(d.martingale->values(), k);
        s[k] += x;
        s2[k] += x * x;
      }
      // This second computation overwrites the values of the martingale, so it must come after
      // they have been added to the sums.
      if (m == 0) {
        d.martingale->computePath(G, zero);
        for (int k = 0; k <= 4; ++k) EXPECT_EQ(kova_vect_get(d.martingale->values(), k), 0.0);
      }
    }
    EXPECT_EQ(s[0], 0.0) << type;
    // Step 0 is left out because M_0 is exactly 0 and its standard error would be 0 too.
    for (int k = 1; k <= 4; ++k) {
      const double mean = s[k] / n, se = std::sqrt((s2[k] / n - mean * mean) / n);
      EXPECT_NEAR(mean, 0.0, 3.5 * se) << type << " step " << k;
    }
    kova_vect_free(&zero);
    kova_vect_free(&theta);
    kova_mat_free(&G);
  }
}

TEST(McamMartingale, PolOrderZeroIsTheBrownianMotion) {
  Param P = dual_store("pol", 0, 4);
  P.set("model size", 2);
  P.set("correlation", 0.5);
  Dual d(P);
  ASSERT_TRUE(d.ok());
  // At order 0 the integrand is a constant for each Brownian component, hence two coefficients.
  EXPECT_EQ(d.martingale->freedom, 2);
  KovaMat *G = kova_mat_create_from_ptr(4, 2, std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}.data());
  KovaVect *theta = kova_vect_create_from_ptr(2, std::vector<double>{0.5, -1.0}.data());
  d.model->path(G);
  d.martingale->computePath(G, theta);
  const double sq = std::sqrt(0.25);
  // Four dates over one year give a step of 0.25 and a factor of 0.5. The columns of G sum to 16
  // and 20, so the value is 0.5 x (8 - 20) = -6. The correlation of 0.5 does not enter, as the
  // components are the independent ones.
  EXPECT_NEAR(kova_vect_get(d.martingale->values(), 4), sq * (0.5 * 16 - 1.0 * 20), 1e-12);
  // Row k of the terms holds each component's integral up to date k, before theta is applied: 0.5
  // x (2 + 4) = 3.
  EXPECT_NEAR(kova_mat_get(d.martingale->terms(), 2, 1), sq * (2 + 4), 1e-12);
  kova_vect_free(&theta);
  kova_mat_free(&G);
}

TEST(McamMartingale, RefusedAndRegisteredOnce) {
  {
    // The type name is case sensitive: "chaos" is accepted and "Chaos" is not.
    Param P = dual_store("Chaos", 1, 4);
    testing::internal::CaptureStdout();
    Dual d(P);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(d.ok());
    EXPECT_NE(out.find("No valid martingale type found. Aborting..."), std::string::npos);
  }
  {
    Param P = dual_store("pol", 1, 4);
    // One Heston asset is driven by more than one Brownian motion, and the polynomial family
    // requires the two sizes to be equal.
    P.set("model type", std::string("heston"));
    P.insert("initial volatility", T_VECTOR, std::vector<double>{0.04});
    P.insert("volatility of volatility", T_VECTOR, std::vector<double>{0.3});
    P.insert("asset vol correlation", T_DOUBLE, -0.5);
    P.insert("reverting rate", T_VECTOR, std::vector<double>{1.0});
    P.insert("long run variance", T_VECTOR, std::vector<double>{0.04});
    testing::internal::CaptureStdout();
    Dual d(P);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(d.ok());
    EXPECT_EQ(P.error(), 0);  // the copy in Dual holds the flag
    EXPECT_EQ(d.P.error(), COMPUTATION_FAILED);
    EXPECT_NE(out.find("Model size and brownian size are different. Aborting..."),
              std::string::npos);
  }
  // The trigonometric family is registered by the first construction only.
  Dual first(dual_store("trigo", 2, 4));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.martingale->freedom, 4);
  // The counter is read after one construction, so the check holds whether or not an earlier test
  // in the same process already registered the family.
  const int registered = kova_basis_type_next;
  Dual second(dual_store("trigo", 3, 4));
  ASSERT_TRUE(second.ok());
  // Another order reuses the registered family: building the second object must leave the
  // library's global counter alone.
  EXPECT_EQ(kova_basis_type_next, registered);
}

// ---- Cost and gradient ------------------------------------------------------------------------

// theta = 0: the cost is the pathwise maximum of the discounted payoffs; the
// gradient is the gradient of minus the cost (checked by finite
// differences where the maximising date does not move).
TEST(McamOptim, CostIsPathwiseMaximumAndGradientMatchesDifferences) {
  Dual d(dual_store("chaos", 2, 5));
  ASSERT_TRUE(d.ok());
  const int K = d.martingale->freedom;
  KovaRng_Workspace rng;
  KovaMat *G = kova_mat_create(5, 1);
  KovaVect *zero = kova_vect_create_from_zero(K);
  KovaVect *theta = random_vector(K, rng[0]);
  kova_vect_mult_scalar(theta, 0.3);
  KovaVect *shifted = kova_vect_create(K);
  int checked = 0;
  for (int m = 0; m < 200; ++m) {
    kova_mat_rng_normal(G, 5, 1, rng[0]);
    d.model->path(G);
    d.martingale->computePath(G, zero);
    // Starting from 0 keeps the expected cost at 0 when no date is in the money. Date 0 takes part
    // in the maximum.
    double expected = 0.0;
    for (int k = 0; k <= 5; ++k)
      expected = std::max(expected, d.model->discount(k) * d.option->payoff(d.model->getPath(), k));
    EXPECT_NEAR(d.optim->dfcost(false), expected, 1e-12);

    d.martingale->computePath(G, theta);
    const double c = d.optim->dfcost(true);
    // Asking for the gradient must not change the cost, not even in the last bit.
    EXPECT_EQ(c, d.optim->dfcost(false));
    // The gradient is copied out of the optimiser's own buffer before further cost evaluations on
    // shifted coefficients.
    std::vector<double> g(d.optim->gradient()->array, d.optim->gradient()->array + K);
    const double h = 1e-6;
    // There are C(7, 2) - 1 = 20 coefficients, and every third one is tried: 7 for each path, 1400
    // in all.
    for (int a = 0; a < K; a += 3) {
      kova_vect_clone(shifted, theta);
      shifted->array[a] += h;
      d.martingale->computePath(G, shifted);
      const double up = d.optim->dfcost(false);
      // The entry stands at theta + h, so taking off 2h brings it to theta - h.
      shifted->array[a] -= 2 * h;
      d.martingale->computePath(G, shifted);
      const double down = d.optim->dfcost(false);
      // Away from a change of the maximising date the cost is linear in theta.
      if (std::fabs((up - c) - (c - down)) < 1e-9) {
        EXPECT_NEAR((up - down) / (2 * h), -g[a], 1e-6);
        ++checked;
      }
    }
  }
  // Points where the maximising date moves are skipped, so this bound makes sure that enough
  // comparisons were really made.
  EXPECT_GT(checked, 100);
  kova_vect_free(&shifted);
  kova_vect_free(&theta);
  kova_vect_free(&zero);
  kova_mat_free(&G);
}

TEST(McamOptim, OutOfTheMoneyPathCostsNothing) {
  // With a strike of 1e-9 against a spot of 100 the put pays nothing on the simulated dates.
  Dual d(dual_store("chaos", 1, 4, 1e-9));
  ASSERT_TRUE(d.ok());
  KovaRng_Workspace rng;
  KovaMat *G = kova_mat_create(4, 1);
  kova_mat_rng_normal(G, 4, 1, rng[0]);
  KovaVect *theta = random_vector(4, rng[0]);
  d.model->path(G);
  d.martingale->computePath(G, theta);
  // Theta is not 0 here, so the martingale alone could make a date look costly. The exact 0 shows
  // that dates without a payoff are left out of the maximum, and the gradient vanishes with them.
  EXPECT_EQ(d.optim->dfcost(true), 0.0);
  EXPECT_EQ(kova_vect_norm_infty(d.optim->gradient()), 0.0);
  // No path of the optimisation sample is in the money: the dual price is 0.
  testing::internal::CaptureStdout();
  // Starting from -1 makes the test fail if saa returns success without writing its results.
  double cost = -1, variance = -1;
  LineSearchStep rule;
  EXPECT_EQ(d.optim->saa(rng, theta, cost, variance, &rule, true), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(cost, 0.0);
  EXPECT_EQ(variance, 0.0);
  kova_vect_free(&theta);
  kova_mat_free(&G);
}

TEST(McamOptim, EstimateWithAndWithoutGradient) {
  Dual d(dual_store("chaos", 1, 4));
  ASSERT_TRUE(d.ok());
  // Without its own setting, the number of optimisation draws falls back on "MC iterations", which
  // dual_store sets to 2000.
  EXPECT_EQ(d.optim->saa_iterations, 2000);  // "SAA iterations" absent
  EXPECT_EQ(d.optim->sa_block_size, 1);
  KovaVect *theta = kova_vect_create_from_scalar(4, 0.5);
  double gn1, m1, v1, gn2, m2, v2;
  {
    // Each estimate gets a fresh workspace, so both run on the same draws and their means and
    // variances can be compared exactly.
    KovaRng_Workspace rng;
    d.optim->EGradCost(rng, theta, gn1, m1, v1, false);
  }
  {
    KovaRng_Workspace rng;
    d.optim->EGradCost(rng, theta, gn2, m2, v2, true);
  }
  EXPECT_EQ(gn1, 0.0);
  EXPECT_EQ(m1, m2);
  EXPECT_EQ(v1, v2);
  // The same mean gradient by hand.
  KovaRng_Workspace rng;
  KovaMat *G = kova_mat_create(4, 1);
  std::vector<double> acc(4, 0.0);
  // The count must equal saa_iterations, and the new workspace replays the draws used by the two
  // estimates above.
  for (int i = 0; i < 2000; ++i) {
    kova_mat_rng_normal(G, 4, 1, rng[0]);
    d.model->path(G);
    d.martingale->computePath(G, theta);
    d.optim->dfcost(true);
    // Signed gradients are added before any absolute value is taken: the reported number is the
    // largest entry of the mean gradient, not the mean of the pathwise maxima.
    for (int a = 0; a < 4; ++a) acc[a] += d.optim->gradient()->array[a];
  }
  double top = 0.0;
  for (double x : acc) top = std::max(top, std::fabs(x / 2000));
  EXPECT_NEAR(gn2, top, 1e-12);
  EXPECT_GT(gn2, 0.0);
  kova_mat_free(&G);
  kova_vect_free(&theta);
}

// ---- Step rules and stochastic approximation -------------------------------------------------

TEST(McamOptim, LineSearchAndExploreSteps) {
  LineSearchStep rule;
  double step = 1.0, best = 100.0;
  // The rule returns 0 to go on, 1 for a rejected move and 2 to stop. A fall from 100 to 99.95 is
  // too small to go on, yet the lower cost is still recorded as the best.
  EXPECT_EQ(rule.Step(99.95, step, best), 2);
  EXPECT_EQ(best, 99.95);
  best = 100.0;
  EXPECT_EQ(rule.Step(99.0, step, best), 0);
  EXPECT_EQ(best, 99.0);

  struct Reject {
    double step_in, step_out;
    int result;
    bool message;
  };
  // A cost equal to the best counts as no improvement. Each rejection halves the step, 1 to 0.5 to
  // 0.25 to 0.125, and at 0.125 the rule stops without a message and leaves the step as it is.
  for (const Reject &r : {Reject{1.0, 0.5, 1, true}, Reject{0.5, 0.25, 1, true},
                          Reject{0.25, 0.125, 1, true}, Reject{0.125, 0.125, 2, false}}) {
    // Both values are set afresh for each case, as Step changes them through its arguments.
    double s = r.step_in, b = 10.0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(rule.Step(10.0, s, b), r.result);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(s, r.step_out);
    EXPECT_EQ(b, 10.0);
    EXPECT_EQ(out, r.message ? "Reject move\n" : "");
  }

  ExploreStep explore;
  step = 0.3;
  best = 5.0;
  // The exploring rule goes on even after a worse cost. It sets the step back to 1 and keeps the
  // lower of the two costs as the best.
  EXPECT_EQ(explore.Step(6.0, step, best), 0);
  EXPECT_EQ(best, 5.0);
  EXPECT_EQ(step, 1.0);
  EXPECT_EQ(explore.Step(4.0, step, best), 0);
  EXPECT_EQ(best, 4.0);
}

TEST(McamOptim, GainAndFirstStochasticApproximationStep) {
  Param P = dual_store("chaos", 1, 4);
  P.insert("gamma step", T_DOUBLE, 2.0);
  P.insert("SA iterations", T_INT, 1);
  Dual d(P);
  ASSERT_TRUE(d.ok());
  EXPECT_DOUBLE_EQ(d.optim->gain_sa(0, 1, false), 0.01);
  // The flag raises the first gain from 1/100 to 1/10. The driver below is run with its flag
  // false, which matches the factor of 2/100 in its expected step.
  EXPECT_DOUBLE_EQ(d.optim->gain_sa(0, 1, true), 0.1);
  EXPECT_DOUBLE_EQ(d.optim->gain_sa(21, 2, true), 2 / 11.0);

  // One step from theta = 0 moves theta by gamma/100 times the first
  // path's gradient.
  std::vector<double> g(4);
  {
    KovaRng_Workspace rng;
    KovaMat *G = kova_mat_create(4, 1);
    KovaVect *zero = kova_vect_create_from_zero(4);
    kova_mat_rng_normal(G, 4, 1, rng[0]);  // the driver's first draws
    d.model->path(G);
    d.martingale->computePath(G, zero);
    d.optim->dfcost(true);
    for (int a = 0; a < 4; ++a) g[a] = d.optim->gradient()->array[a];
    kova_vect_free(&zero);
    kova_mat_free(&G);
  }
  // A new workspace repeats the first draws used for g, so the single iteration of the driver sees
  // the same path.
  KovaRng_Workspace rng;
  KovaVect *theta = kova_vect_create_from_zero(4);
  EXPECT_EQ(d.optim->sa(rng, theta, nullptr, false), 0);
  // The step is added, not subtracted, because the gradient is that of minus the cost: moving
  // along it lowers the cost.
  for (int a = 0; a < 4; ++a) EXPECT_DOUBLE_EQ(theta->array[a], 2.0 / 100 * g[a]);
  kova_vect_free(&theta);
}

TEST(McamOptim, RefusedSettings) {
  Param P = dual_store("chaos", 1, 4);
  // The key is already in the store, so it is changed with set. Zero iterations must be refused
  // while the objects are built, before any simulation.
  P.set("MC iterations", 0);
  testing::internal::CaptureStdout();
  Dual d(P);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(d.ok());
  // The flag is read from d.P, since the constructor worked on its own copy of the store.
  EXPECT_EQ(d.P.error(), COMPUTATION_FAILED);
}
