// Models of the importance-sampling framework: the factory and its errors,
// paths from zero draws against their closed forms, path shifts, and the
// moments of simulated paths against closed forms (fixed seeds, within a few
// standard errors).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_model.h"
#include "kova/kova_rng.h"

namespace {

typedef std::vector<double> vec;

// kova_rng_free takes the address of a pointer, so the deleter hands it the address of its own
// by-value parameter.
struct RngDeleter {
  void operator()(KovaRng *g) const { kova_rng_free(&g); }
};
// Two generators made with the same seed give the same draws; the tests that compare two models
// path by path depend on it.
std::unique_ptr<KovaRng, RngDeleter> make_rng(unsigned long seed) {
  KovaRng *g = kova_rng_create(KOVA_RNG_MERSENNE);
  kova_rng_sseed(g, seed);
  return std::unique_ptr<KovaRng, RngDeleter>(g);
}

// One-element vectors stand for the same value on each asset, so one store serves any d; a test
// that needs different assets sets a vector of length d afterwards.
Param base_store(const char *model, int d, int N) {
  Param P;
  P.insert("model type", T_STRING, model);
  P.insert("option size", T_INT, d);
  P.insert("maturity", T_DOUBLE, 1.0);
  P.insert("timestep number", T_INT, N);
  P.insert("spot", T_VECTOR, vec{100.0});
  P.insert("interest rate", T_DOUBLE, 0.05);
  P.insert("dividend rate", T_VECTOR, vec{0.02});
  // A single asset gets no correlation key; the defaults test expects Rho() to be 1 in that case.
  if (d > 1) P.insert("correlation", T_DOUBLE, 0.3);
  P.insert("volatility", T_VECTOR, vec{0.2});
  return P;
}

// The Heston variance starts at its long run level, 0.04, so its mean reversion is zero at the
// start: 2.0 * (0.04 - 0.04) = 0. Tests that need a moving variance override "initial volatility".
void add_stocvol(Param &P) {
  P.insert("initial volatility", T_VECTOR, vec{0.04});
  P.insert("volatility of volatility", T_VECTOR, vec{0.3});
  P.insert("asset vol correlation", T_DOUBLE, -0.5);
  P.insert("reverting rate", T_VECTOR, vec{2.0});
  P.insert("long run variance", T_VECTOR, vec{0.04});
  P.insert("sabr exponent", T_VECTOR, vec{1.0});
}

// Holds the jump keys of merton, kou and bns together, so that a test can change the model word
// without touching the rest. An intensity of 0 keeps the model's code path but gives no jumps.
void add_jumps(Param &P, double intensity) {
  P.insert("jump intensity", T_VECTOR, vec{intensity});
  P.insert("log jump mean", T_VECTOR, vec{-0.1});
  P.insert("log jump variance", T_VECTOR, vec{0.04});
  P.insert("lambda_p", T_VECTOR, vec{10.0});
  P.insert("lambda_m", T_VECTOR, vec{8.0});
  P.insert("positive jump probability", T_VECTOR, vec{0.4});
  P.insert("kappa", T_VECTOR, vec{1.5});
  P.insert("jump size parameter", T_VECTOR, vec{10.0});
  P.insert("leverage parameter", T_VECTOR, vec{-0.5});
}

// The caller owns the model. A failed construction gives a null pointer, and its error index is
// then read from the same store with P.error(), although P is const here.
std::unique_ptr<BaseModel> build(const Param &P) {
  return std::unique_ptr<BaseModel>(instantiate_model(P));
}

// Row k is the date k * dt, with the spot in row 0 and maturity in row N; column i is the asset.
double S(const BaseModel &m, int k, int i) { return kova_mat_get(m.pathMatrix, k, i); }

// Writes Gshift and not G, because path() without arguments builds the path from Gshift as it
// stands. Jump factors are not touched: tests on jump models set them separately.
void zero_draws(BaseModel &m) {
  for (int e = 0; e < m.Gshift->mn; ++e) m.Gshift->array[e] = 0.0;
}

// ---- Factory and construction errors ------------------------------------------

struct BuildError {
  const char *name;
  // Applied to a store that is already complete and valid, so each row breaks one thing.
  void (*edit)(Param &P);
  const char *out;  // expected on the standard output
  const char *err;  // expected at the start of the standard error
  // Value that P.error() must return after the failed build.
  int index;
};

// Each row starts from a two-asset "bs" store with four steps that also holds the stochastic
// volatility and jump keys. Rows about another model therefore only switch the word and spoil one
// key.
const BuildError kBuildErrors[] = {
    {"model word in capitals", [](Param &P) { P.set("model type", std::string("BS")); },
     "BaseModel BS unknow. Abort.\n", "", COMPUTATION_FAILED},
    {"correlation 1 with two assets", [](Param &P) { P.set("correlation", 1.0); }, "",
     "Correlation matrix is not positive definite", NON_DEFINITE_MATRIX},
    {"correlation missing with two assets", [](Param &P) { P.M.erase("correlation"); }, "",
     "correlation is missing", COMPUTATION_FAILED},
    {"asset vol correlation 1",
     [](Param &P) {
       P.set("model type", std::string("heston"));
       // An asset and its own variance then have correlation 1, and their 2 x 2 block has
       // determinant 1 - 1 = 0, so the factor matrix has no Cholesky factor with a positive
       // diagonal.
       P.set("asset vol correlation", 1.0);
     },
     "", "Correlation matrix is not positive definite", NON_DEFINITE_MATRIX},
    {"poisson size 4 with two assets",
     [](Param &P) {
       P.set("model type", std::string("merton"));
       // Two assets accept 1, 2 or 3 components, so 4 is the first count that is refused.
       P.insert("poisson size", T_INT, 4);
     },
     "poissonMat size is wrong\n", "", COMPUTATION_FAILED},
    {"spot of a wrong length",
     [](Param &P) {
       // A vector may have one element or one per asset; three values for two assets fit neither.
       P.set("spot", vec{1, 2, 3});
     },
     "spot size mismatch for vector spot\n", "", COMPUTATION_FAILED},
    {"maturity missing", [](Param &P) { P.M.erase("maturity"); }, "Key maturity not found.\n", "",
     COMPUTATION_FAILED},
    {"timestep number as a double",
     [](Param &P) {
       P.M.erase("timestep number");
       // The stored type decides, not the value: 4.0 is a whole number and is still refused as a
       // step count.
       P.insert("timestep number", T_DOUBLE, 4.0);
     },
     "bad get for timestep number\n", "", COMPUTATION_FAILED},
    {"no time step", [](Param &P) { P.set("timestep number", 0); },
     "timestep number out of range: 0\n", "", COMPUTATION_FAILED},
    {"Kou rates missing",
     [](Param &P) {
       P.set("model type", std::string("kou"));
       P.M.erase("lambda_m");
     },
     "Key lambda_m not found.\n", "", COMPUTATION_FAILED},
};

TEST(ModelFactoryTest, ErrorsPrintTheirMessageAndReturnNull) {
  for (const BuildError &c : kBuildErrors) {
    SCOPED_TRACE(c.name);
    Param P = base_store("bs", 2, 4);
    add_stocvol(P);
    add_jumps(P, 1.0);
    // The edit comes last so that it can override or erase any key added above.
    c.edit(P);
    // Both streams are captured around the build alone and released before the first expectation,
    // so that failure messages of the test itself are not swallowed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::unique_ptr<BaseModel> m = build(P);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(out, c.out);
    // rfind with position 0 tests for a prefix. An empty c.err matches any text, so rows without
    // an expected error message put no condition on this stream.
    EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
    EXPECT_EQ(P.error(), c.index);
  }
}

TEST(ModelFactoryTest, BuildsEveryModelWord) {
  const char *words[] = {"bs", "local_vol", "merton", "kou", "bns", "sabr", "heston"};
  for (const char *w : words) {
    SCOPED_TRACE(w);
    Param P = base_store(w, 2, 3);
    add_stocvol(P);
    add_jumps(P, 1.0);
    std::unique_ptr<BaseModel> m = build(P);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Size(), 2);
    // These two models add one variance factor to each asset, which gives 2 * 2 = 4 factors; the
    // others have one factor per asset.
    const bool sv = std::string(w) == "sabr" || std::string(w) == "heston";
    EXPECT_EQ(m->nFactors, sv ? 4 : 2);
    // Three steps give four dates in the path, the spot included, but only three rows of draws.
    EXPECT_EQ(m->pathMatrix->m, 4);
    EXPECT_EQ(m->G->m, 3);
    EXPECT_EQ(m->G->n, m->nFactors);
    EXPECT_DOUBLE_EQ(m->Rho(), 0.3);
    // L·Lᵀ is the factor correlation matrix.
    const int D = m->nFactors;
    for (int i = 0; i < D; ++i)
      for (int j = 0; j < D; ++j) {
        double c = 0;
        for (int k = 0; k < D; ++k)
          c += kova_mat_get(m->cholCov, i, k) * kova_mat_get(m->cholCov, j, k);
        double want = i == j ? 1.0 : 0.3;
        if (sv) {
          // Factors 0 and 1 drive the assets, 2 and 3 their variances, so i % 2 is the asset a
          // factor belongs to. For i = 0, j = 3 the assets differ and one factor is a variance:
          // 0.3 * -0.5 = -0.15. For i = 0, j = 2 it is the asset's own variance: -0.5. Two
          // variances have 0.25, which is (-0.5) * (-0.5).
          const int a = i % 2, b = j % 2;
          const bool vi = i >= 2, vj = j >= 2;
          if (i != j) {
            if (!vi && !vj)
              want = 0.3;
            else if (vi && vj)
              want = 0.25;
            else
              want = (a == b) ? -0.5 : 0.3 * -0.5;
          }
        }
        EXPECT_NEAR(c, want, 1e-14) << i << " " << j;
      }
  }
}

TEST(ModelFactoryTest, DefaultsAndAcceptedJumpComponentCounts) {
  // One asset needs no correlation; no timestep number gives one step.
  Param P = base_store("bs", 1, 1);
  P.M.erase("timestep number");
  P.M.erase("dividend rate");
  // The key already holds 1.0 from base_store; inserting it again replaces the value, as the step
  // of 2.0 / 1 checked below shows.
  P.insert("maturity", T_DOUBLE, 2.0);
  std::unique_ptr<BaseModel> m = build(P);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nTimeSteps, 1);
  EXPECT_EQ(m->dt, 2.0);
  EXPECT_EQ(m->Rho(), 1.0);
  EXPECT_EQ(m->divid->array[0], 0.0);

  struct Count {
    int d, m;
    bool ok;
  };
  // One component is accepted for one or two assets, and two assets also take d or d + 1. A single
  // asset does not take d + 1 = 2, and counts of 0 or less are refused.
  const Count counts[] = {{2, 1, true}, {2, 2, true},  {2, 3, true},  {2, 4, false},
                          {1, 1, true}, {1, 2, false}, {3, 0, false}, {3, -1, false}};
  for (const Count &c : counts) {
    SCOPED_TRACE(std::to_string(c.d) + " assets, " + std::to_string(c.m) + " components");
    Param Q = base_store("kou", c.d, 2);
    // The jump vectors have one element, which serves whatever number of components is asked for
    // next.
    add_jumps(Q, 1.0);
    Q.insert("poisson size", T_INT, c.m);
    testing::internal::CaptureStdout();
    std::unique_ptr<BaseModel> j = build(Q);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(j != nullptr, c.ok);
    EXPECT_EQ(out, c.ok ? "" : "poissonMat size is wrong\n");
  }
}

// ---- Paths from zero draws -------------------------------------------------------

TEST(ModelPathTest, ZeroDrawsFollowTheDrift) {
  const int N = 5;
  const double r = 0.05, q = 0.02, sigma = 0.2, dt = 1.0 / N;
  {
    // The scheme is exact in the logarithm, so the drift carries the -sigma^2 / 2 term: 0.05 -
    // 0.02 - 0.02 = 0.01 a year, and the first asset ends at 100 * exp(0.01), about 101.005.
    Param P = base_store("bs", 2, N);
    P.set("spot", vec{100, 50});
    std::unique_ptr<BaseModel> m = build(P);
    zero_draws(*m);
    m->path();
    for (int k = 0; k <= N; ++k) {
      EXPECT_NEAR(S(*m, k, 0), 100 * std::exp(k * (r - q - sigma * sigma / 2) * dt), 1e-11);
      EXPECT_NEAR(S(*m, k, 1), 50 * std::exp(k * (r - q - sigma * sigma / 2) * dt), 1e-11);
    }
  }
  {
    // The Euler scheme multiplies by 1 + (r - q) dt at each step and has no -sigma^2 / 2 term: 100
    // * 1.006^5 is about 103.036 at maturity.
    Param P = base_store("local_vol", 2, N);
    std::unique_ptr<BaseModel> m = build(P);
    zero_draws(*m);
    m->path();
    for (int k = 0; k <= N; ++k)
      EXPECT_NEAR(S(*m, k, 1), 100 * std::pow(1 + (r - q) * dt, k), 1e-11);
  }
  {
    // Heston from a zero variance: the variance grows by kappa theta dt in
    // the first step while the asset moves by its drift only.
    Param P = base_store("heston", 1, N);
    add_stocvol(P);
    P.set("initial volatility", vec{0.0});
    std::unique_ptr<BaseModel> m = build(P);
    // The cast is not checked at run time, so it has to agree with the model word above.
    auto *h = static_cast<HestonModel *>(m.get());
    zero_draws(*m);
    m->path();
    double v = 0.0;
    // Same recursion as the scheme, each step using the variance of the previous date: 0, 0.016,
    // 0.0256 and so on. After path() currentVol holds the variance of the last date only.
    for (int k = 1; k <= N; ++k) v += 2.0 * (0.04 - v) * dt;
    EXPECT_NEAR(h->currentVol->array[0], v, 1e-15);
    for (int k = 0; k <= N; ++k)
      EXPECT_NEAR(S(*m, k, 0), 100 * std::pow(1 + (r - q) * dt, k), 1e-11);
  }
  {
    // A variance below 0 is truncated in the coefficients only.
    Param P = base_store("heston", 1, 1);
    add_stocvol(P);
    // With one step of length 1 the mean reversion sees max(-0.01, 0) = 0 and adds 2.0 * 0.04, so
    // the variance ends at 0.07. An untruncated term would add 2.0 * 0.05 and end at 0.09.
    P.set("initial volatility", vec{-0.01});
    std::unique_ptr<BaseModel> m = build(P);
    zero_draws(*m);
    // The asset draw is not zero here, so a volatility other than 0 would show in the price. The
    // asset must still end at 103, its drift alone.
    m->Gshift->array[0] = 1.0;
    m->path();
    EXPECT_NEAR(static_cast<HestonModel *>(m.get())->currentVol->array[0], -0.01 + 2.0 * 0.04,
                1e-15);
    EXPECT_NEAR(S(*m, 1, 0), 100 * (1 + r - q), 1e-11);
  }
}

TEST(ModelPathTest, JumpModelsWithoutJumpsAreTheDiffusion) {
  const char *words[] = {"merton", "kou"};
  for (const char *w : words) {
    SCOPED_TRACE(w);
    Param B = base_store("bs", 2, 6);
    Param J = base_store(w, 2, 6);
    add_jumps(J, 0.0);
    std::unique_ptr<BaseModel> bs = build(B), jm = build(J);
    ASSERT_NE(jm, nullptr);
    // Equal seeds give both models the same Gaussian draws, which is why the paths can be compared
    // date by date and not only in law.
    auto g1 = make_rng(7), g2 = make_rng(7);
    bs->path(g1.get());
    jm->path(g2.get());
    auto *jump = static_cast<JumpModel *>(jm.get());
    // With no jump in a step the factor is exactly 1, so these comparisons need no tolerance.
    for (int e = 0; e < jump->jumpCounts->mn; ++e) {
      EXPECT_EQ(jump->jumpCounts->array[e], 0.0);
      EXPECT_EQ(jump->jumpFactors->array[e], 1.0);
    }
    for (int k = 0; k <= 6; ++k)
      for (int i = 0; i < 2; ++i) EXPECT_NEAR(S(*jm, k, i) / S(*bs, k, i), 1.0, 1e-13);
    // Intensities of 0 given by the engine, on a model with jumps.
    Param J2 = base_store(w, 2, 6);
    // The model is built with intensity 3, so its drift contains the compensator of those jumps.
    add_jumps(J2, 3.0);
    std::unique_ptr<BaseModel> jm2 = build(J2);
    auto *jump2 = static_cast<JumpModel *>(jm2.get());
    KovaVect *mu = kova_vect_create_from_zero(2);
    auto g3 = make_rng(7);
    // The intensities in mu replace those of the model for the draw of the counts, but the drift
    // keeps the compensator computed at construction.
    jump2->pathMu(g3.get(), mu);
    kova_vect_free(&mu);
    EXPECT_EQ(kova_mat_get(jump2->jumpCounts, 5, 1), 0.0);
    // The Gaussian parts cancel because the seed is the same, which leaves the difference of the
    // two drifts times T = 1. The diffusion drift is 0.05 - 0.02 - 0.02, the last term being 0.2^2
    // / 2.
    const double ratio = S(*jm2, 6, 0) / S(*bs, 6, 0);
    // Only the compensator of the drift differs: exp(-(drift difference) T).
    EXPECT_NEAR(std::log(ratio), (jump2->drift->array[0] - (0.05 - 0.02 - 0.02)) * 1.0, 1e-12);
  }
}

TEST(ModelPathTest, JumpComponentsActOnTheirAssets) {
  // m = d + 1: each asset gets its own factor and the common one, and its
  // drift carries both compensators.
  Param P = base_store("merton", 2, 2);
  add_jumps(P, 1.0);
  P.insert("poisson size", T_INT, 3);
  // One value per component: the first two belong to assets 0 and 1, the third is the common
  // component.
  P.set("jump intensity", vec{1.0, 2.0, 0.5});
  P.set("log jump mean", vec{-0.1, 0.05, -0.2});
  P.set("log jump variance", vec{0.04, 0.01, 0.09});
  std::unique_ptr<BaseModel> m = build(P);
  ASSERT_NE(m, nullptr);
  auto *j = static_cast<JumpModel *>(m.get());
  // Mean relative size of a lognormal jump, exp(a + v / 2) - 1: about -0.0769, 0.0565 and -0.1436.
  const double k0 = std::exp(-0.1 + 0.02) - 1, k1 = std::exp(0.05 + 0.005) - 1,
               k2 = std::exp(-0.2 + 0.045) - 1;
  // Rate, own compensator, dividend, half variance, common compensator. Asset 0 gets 0.05 + 0.0769
  // - 0.02 - 0.02 + 0.0718, about 0.1587.
  EXPECT_NEAR(j->drift->array[0], 0.05 - 1.0 * k0 - 0.02 - 0.02 - 0.5 * k2, 1e-15);
  EXPECT_NEAR(j->drift->array[1], 0.05 - 2.0 * k1 - 0.02 - 0.02 - 0.5 * k2, 1e-15);
  zero_draws(*m);
  // Rows are steps and columns are components, the layout of jumpFactors.
  const double J[2][3] = {{1.5, 0.8, 1.1}, {0.9, 1.2, 0.7}};
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 3; ++c) kova_mat_set(j->jumpFactors, k, c, J[k][c]);
  // path() without a generator uses the factors just written and draws none.
  m->path();
  const double dt = 0.5;
  for (int i = 0; i < 2; ++i) {
    double s = 100;
    for (int k = 0; k < 2; ++k) {
      // Asset i takes its own column and column 2. In the first step asset 0 is multiplied by 1.5
      // * 1.1 = 1.65 and by exp(0.1587 * 0.5), which gives about 178.6.
      s *= J[k][i] * J[k][2] * std::exp(j->drift->array[i] * dt);
      EXPECT_NEAR(S(*m, k + 1, i), s, 1e-11);
    }
  }
  // m = 1: one component moves both assets by the same factor.
  Param Q = base_store("kou", 2, 1);
  add_jumps(Q, 1.0);
  Q.insert("poisson size", T_INT, 1);
  std::unique_ptr<BaseModel> one = build(Q);
  auto *jo = static_cast<JumpModel *>(one.get());
  // With a single component the compensator is the same for both assets, and so are their rates,
  // dividends and volatilities.
  EXPECT_DOUBLE_EQ(jo->drift->array[0], jo->drift->array[1]);
  zero_draws(*one);
  kova_mat_set(jo->jumpFactors, 0, 0, 1.3);
  one->path();
  EXPECT_NEAR(S(*one, 1, 0), S(*one, 1, 1), 1e-12);
  EXPECT_NEAR(S(*one, 1, 0), 100 * 1.3 * std::exp(jo->drift->array[0]), 1e-11);
}

TEST(ModelPathTest, ShiftsAndRedrawnPaths) {
  Param P = base_store("bs", 3, 4);
  P.set("spot", vec{100, 90, 80});
  std::unique_ptr<BaseModel> m = build(P);
  auto g = make_rng(3);
  m->path(g.get());
  KovaMat *before = kova_mat_copy(m->pathMatrix);
  const double h = 0.1;
  m->shiftPath(1, h);
  EXPECT_NEAR(S(*m, 4, 1), kova_mat_get(before, 4, 1) * 1.1, 1e-12);
  // Shifts are relative to the current path, not the original one: 1.1 * (1 - 0.2 / 1.1) = 0.9.
  // This goes from the up move to the down move without a return to the base.
  m->shiftPath(1, -2 * h / (1 + h));
  EXPECT_NEAR(S(*m, 4, 1), kova_mat_get(before, 4, 1) * 0.9, 1e-12);
  // Undoes a shift of -h, here the factor 0.9. The column returns to its first values up to
  // rounding, hence the relative tolerance; the other columns must not change by a single bit.
  m->unshiftPath(1, -h);
  for (int k = 0; k <= 4; ++k)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(S(*m, k, i), kova_mat_get(before, k, i), 1e-13 * kova_mat_get(before, k, i));
  EXPECT_EQ(S(*m, 2, 0), kova_mat_get(before, 2, 0));
  EXPECT_EQ(S(*m, 2, 2), kova_mat_get(before, 2, 2));

  // path (theta) keeps the raw draws; theta = 0 gives the same path again.
  KovaVect *theta = kova_vect_create_from_zero(3);
  // The path is rebuilt from G, so the rounding left in column 1 by the shifts disappears and the
  // comparison can be exact.
  m->path(theta);
  EXPECT_TRUE(kova_mat_eq(m->pathMatrix, before));
  theta->array[2] = 0.5;
  m->path(theta);
  for (int k = 0; k < 4; ++k) {
    // dt is 0.25, so a theta of 0.5 moves each draw of factor 2 by 0.5 * 0.5 = 0.25. Exact
    // equality holds only while this expression matches the one used by the model.
    EXPECT_EQ(kova_mat_get(m->Gshift, k, 2), kova_mat_get(m->G, k, 2) + m->sqrt_dt * 0.5);
    EXPECT_EQ(kova_mat_get(m->Gshift, k, 0), kova_mat_get(m->G, k, 0));
  }
  // Full shift: theta read as an N x D matrix, no sqrt(dt).
  KovaVect *full = kova_vect_create_from_zero(12);
  // Row by row storage: step 1, factor 2 is element 1 * 3 + 2 = 5 of the 4 x 3 = 12.
  full->array[1 * 3 + 2] = 0.7;
  m->pathFull(full);
  EXPECT_EQ(kova_mat_get(m->Gshift, 1, 2), kova_mat_get(m->G, 1, 2) + 0.7);
  EXPECT_EQ(kova_mat_get(m->Gshift, 2, 2), kova_mat_get(m->G, 2, 2));
  kova_vect_free(&theta);
  kova_vect_free(&full);
  kova_mat_free(&before);
}

TEST(ModelPathTest, BnsIgnoresCorrelationAndReadsPerAssetParameters) {
  auto run = [](double rho, int m) {
    Param P = base_store("bns", 2, 4);
    add_jumps(P, 2.0);
    P.set("correlation", rho);
    P.insert("poisson size", T_INT, m);
    P.set("kappa", vec{1.5, 3.0});
    P.set("leverage parameter", vec{-0.5, -0.2});
    std::unique_ptr<BaseModel> b = build(P);
    // ASSERT_NE returns without a value and cannot be used in a lambda that returns a vector.
    EXPECT_NE(b, nullptr);
    auto g = make_rng(11);
    b->path(g.get());
    // Copies the 5 x 2 values out, since the model and its matrix are destroyed on return.
    return std::vector<double>(b->pathMatrix->array, b->pathMatrix->array + b->pathMatrix->mn);
  };
  EXPECT_EQ(run(0.5, 2), run(0.0, 2));
  // One component for two assets: kappa and the leverage still per asset.
  const std::vector<double> one = run(0.0, 1);
  EXPECT_EQ(one.size(), 10u);
  for (double x : one) EXPECT_TRUE(std::isfinite(x));

  // Zero draws and no jumps: the variance decays by (1 - kappa dt) a step.
  Param P = base_store("bns", 1, 4);
  add_jumps(P, 0.0);
  // This model reads "volatility" as the starting variance, so 0.04 here corresponds to 0.2
  // elsewhere.
  P.set("volatility", vec{0.04});
  std::unique_ptr<BaseModel> b = build(P);
  zero_draws(*b);
  // Here a jump factor is an amount added to the variance, so "no jump" is 0 and not the 1 of
  // merton and kou.
  kova_mat_set_zero(static_cast<JumpModel *>(b.get())->jumpFactors);  // no variance jump
  b->path();
  const double dt = 0.25;
  double V = 0.04, s = 100;
  for (int k = 1; k <= 4; ++k) {
    // The asset moves with the variance of the start of the step, so it must be updated before V.
    // The first step gives 100 * exp(0.01 * 0.25), then V = 0.04 - 0.015 = 0.025.
    s *= std::exp((0.05 - 0.02 - V / 2) * dt);
    V -= 1.5 * V * dt;
    EXPECT_NEAR(S(*b, k, 0), s, 1e-11);
  }
  EXPECT_NEAR(static_cast<BNSModel *>(b.get())->variance->array[0], V, 1e-17);
}

// ---- Moments of simulated paths -----------------------------------------------------

struct Moment {
  double mean, se;
};
// Draws n paths from one running generator and applies f to each. The standard error is the root
// of the sample variance over n; n must be positive.
Moment sample(BaseModel &m, KovaRng *g, int n, double (*f)(const BaseModel &)) {
  double s = 0, s2 = 0;
  for (int i = 0; i < n; ++i) {
    m.path(g);
    const double x = f(m);
    s += x;
    s2 += x * x;
  }
  const double mean = s / n;
  return {mean, std::sqrt((s2 / n - mean * mean) / n)};
}

TEST(ModelMomentTest, SimulatedMomentsMatchClosedForms) {
  const double r = 0.05, q = 0.02, T = 1.0, fwd = 100 * std::exp((r - q) * T);
  struct Case {
    const char *model;
    int d, N;
    double (*f)(const BaseModel &);
    double expected;
  };
  const int N = 8;
  // About 103.040 against 103.045 for fwd: the Euler models have the mean of their own scheme, and
  // testing them against fwd would mix in the discretisation error.
  const double euler = 100 * std::pow(1 + (r - q) / N, N);
  // The functions read row 8, so they must change along with N. For the jump models the expected
  // mean is plain fwd, which holds only if the drift compensates the jumps exactly.
  const Case cases[] = {
      {"bs", 2, N, [](const BaseModel &m) { return S(m, 8, 1); }, fwd},
      // E[S1 S2] = S1 S2 exp(2 (r - q) T + rho sigma^2 T).
      {"bs", 2, N, [](const BaseModel &m) { return S(m, 8, 0) * S(m, 8, 1); },
       fwd * fwd * std::exp(0.3 * 0.04)},
      {"bs", 1, N, [](const BaseModel &m) { return S(m, 8, 0) * S(m, 8, 0); },
       fwd * fwd * std::exp(0.04)},
      {"local_vol", 1, N, [](const BaseModel &m) { return S(m, 8, 0); }, euler},
      // Euler local volatility: E[S^2] = S0^2 ((1 + mu dt)^2 + 0.04 dt)^N.
      {"local_vol", 1, N, [](const BaseModel &m) { return S(m, 8, 0) * S(m, 8, 0); },
       1e4 * std::pow(std::pow(1 + (r - q) / N, 2) + 0.04 / N, N)},
      {"heston", 2, N, [](const BaseModel &m) { return S(m, 8, 0); }, euler},
      {"sabr", 2, N, [](const BaseModel &m) { return S(m, 8, 1); }, euler},
      {"merton", 2, N, [](const BaseModel &m) { return S(m, 8, 0); }, fwd},
      {"kou", 2, N, [](const BaseModel &m) { return S(m, 8, 1); }, fwd},
      {"bns", 1, N, [](const BaseModel &m) { return S(m, 8, 0); }, fwd},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.model);
    Param P = base_store(c.model, c.d, c.N);
    add_stocvol(P);
    add_jumps(P, 2.0);
    std::unique_ptr<BaseModel> m = build(P);
    ASSERT_NE(m, nullptr);
    auto g = make_rng(2024);
    const Moment mo = sample(*m, g.get(), 40000, c.f);
    // The seed is fixed, so the outcome does not vary from run to run; four standard errors leave
    // room for the sampling error of that one sample.
    EXPECT_NEAR(mo.mean, c.expected, 4 * mo.se) << "se " << mo.se;
  }
}

TEST(ModelMomentTest, JumpCountsAndSizesFollowTheirLaws) {
  // Merton: counts Poisson(lambda dt); log of a one-jump factor N(a, v).
  Param P = base_store("merton", 1, 4);
  add_jumps(P, 2.0);
  std::unique_ptr<BaseModel> m = build(P);
  auto *j = static_cast<JumpModel *>(m.get());
  auto g = make_rng(5);
  double count = 0, logsum = 0, logsq = 0;
  long ones = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    m->path(g.get());
    for (int k = 0; k < 4; ++k) {
      const double c = kova_mat_get(j->jumpCounts, k, 0);
      count += c;
      // A step's factor is the product of its jumps, so its logarithm follows N(a, v) only when
      // there is one jump; two jumps would give N(2a, 2v).
      if (c == 1) {
        const double x = std::log(kova_mat_get(j->jumpFactors, k, 0));
        logsum += x;
        logsq += x * x;
        ++ones;
      }
    }
  }
  const double mean_count = count / (4.0 * n);
  // The intensity per step is 2.0 * 0.25 = 0.5, which for a Poisson law is also the variance. Over
  // 80000 steps the standard error is 0.0025 and the tolerance 0.01.
  EXPECT_NEAR(mean_count, 0.5, 4 * std::sqrt(0.5 / (4.0 * n)));
  const double lm = logsum / ones;
  EXPECT_NEAR(lm, -0.1, 4 * std::sqrt(0.04 / ones));
  // Standard error of a normal sample variance, v * sqrt(2 / n). About 0.5 * exp(-0.5) = 30% of
  // the steps have one jump, some 24000 values, so the tolerance is near 0.0015.
  EXPECT_NEAR(logsq / ones - lm * lm, 0.04, 4 * 0.04 * std::sqrt(2.0 / ones));
}

TEST(ModelPrintTest, BlackScholesPrintsItsCharacteristics) {
  Param P = base_store("bs", 2, 3);
  P.set("spot", vec{100, 90});
  std::unique_ptr<BaseModel> m = build(P);
  testing::internal::CaptureStdout();
  m->print();
  // Volatility and dividend were given as one element each and are printed once per asset. The
  // text is compared in full, so spacing and spelling count.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "**** BS Model Characteristics ****\n"
            " volatility : 0.200000 0.200000\n"
            " interest rate : 0.05\n"
            " dividend rate : 0.020000 0.020000\n"
            " correlation 0.3\n"
            " Number of nTimeStepss : 3\n"
            " Spot : 100.000000 90.000000\n");
}

}  // namespace
