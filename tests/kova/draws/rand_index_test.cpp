// Indexed interface over the static generators: starting state, kinds,
// forwarding and the Gaussian cache with its bounds.
#include "kova/kova_normal.h"
#include "tests/kova/draws/draws_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <vector>

namespace {

// Initialises static generators through their index and compares what they deliver with separate
// records seeded alike, or with known HALTON points. The generators in KovaRngArray and the
// Gaussian cache outlive a single test, so the tests initialise a generator before drawing from it
// instead of relying on what was left behind. Where an index and a record are compared, both
// advance in step and the order of calls is part of the check. Bad arguments are met in three
// ways: an error return from the initialisation, NaN from the cache and an abort from a plain
// draw.
TEST(RandIndex, InitMakesRunsReproducible) {
  for (int gen = 0; gen <= KOVA_RNG_MERSENNE; ++gen) {
    ASSERT_EQ(kova_rand_init(gen, 1, 1000), 0);
    const double a = kova_rand_uni(gen), b = kova_rand_normal(gen);
    kova_rand_normal(gen);  // consumes nothing: the spare
    kova_rand_normal(gen);  // leaves a spare, which init drops
    EXPECT_EQ(KovaRngArray[gen]->has_gauss, 1);
    ASSERT_EQ(kova_rand_init(gen, 1, 1000), 0);
    EXPECT_EQ(KovaRngArray[gen]->has_gauss, 0);
    EXPECT_EQ(KovaRngArray[gen]->counter, 1);
    EXPECT_EQ(kova_rand_uni(gen), a) << gen;
    EXPECT_EQ(kova_rand_normal(gen), b) << gen;
    // The same numbers as a fresh generator seeded with its default state.
    RngPtr fresh = make_pseudo(gen, 0);
    ASSERT_EQ(kova_rand_init(gen, 1, 1000), 0);
    EXPECT_EQ(kova_rng_uni(fresh.get()), kova_rand_uni(gen)) << gen;
    EXPECT_EQ(kova_rand_or_quasi(gen), KOVA_MC);
  }
  // Generator 7 is seeded from the clock: the state of a fresh twister seeded
  // with one of the seconds read around its initialisation (a loaded machine
  // can stall the process across several).
  const unsigned long t0 = static_cast<unsigned long>(std::time(nullptr));
  ASSERT_EQ(kova_rand_init(KOVA_RNG_MERSENNE_RANDOM_SEED, 1, 1000), 0);
  const unsigned long t1 = static_cast<unsigned long>(std::time(nullptr));
  const double x = kova_rand_uni(KOVA_RNG_MERSENNE_RANDOM_SEED);
  bool found = false;
  for (unsigned long t = t0; t <= t1 && !found; ++t) {
    RngPtr r = make_pseudo(KOVA_RNG_MERSENNE_RANDOM_SEED, t);
    found = kova_rng_uni(r.get()) == x;
  }
  EXPECT_TRUE(found);
}

// The kind and dimension set by the initialisation are read back, then the first point is compared
// with its known coordinates.
TEST(RandIndex, QuasiRandomInitDimensions) {
  ASSERT_EQ(kova_rand_init(KOVA_RNG_HALTON, 3, 1000), 0);
  EXPECT_EQ(kova_rand_or_quasi(KOVA_RNG_HALTON), KOVA_QMC);
  EXPECT_EQ(KovaRngArray[KOVA_RNG_HALTON]->dimension, 3);
  KovaVect *V = kova_vect_create(0);
  // The first HALTON point has coordinates 1/2, 1/3 and 1/5, from the bases 2, 3 and 5.
  kova_vect_rand_uni_d(V, 3, 0.0, 1.0, KOVA_RNG_HALTON);
  EXPECT_DOUBLE_EQ(V->array[0], 0.5);
  EXPECT_DOUBLE_EQ(V->array[1], 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(V->array[2], 0.2);
  // Re-initialising restarts the sequence.
  ASSERT_EQ(kova_rand_init(KOVA_RNG_HALTON, 3, 1000), 0);
  kova_vect_rand_normal_d(V, 3, KOVA_RNG_HALTON);
  // Normals are the inverse normal distribution function of the coordinates. Without the restart
  // this would be the second point, whose third coordinate is 2/5.
  EXPECT_DOUBLE_EQ(V->array[2], kova_inv_cdfnor(0.2));
  // Dimension 5 is accepted by every quasi-random id.
  for (int gen = KOVA_RNG_SQRT; gen <= KOVA_RNG_NIEDERREITER; ++gen) {
    EXPECT_EQ(kova_rand_init(gen, 5, 10), 0) << gen;
    EXPECT_EQ(kova_rand_or_quasi(gen), KOVA_QMC);
  }
  kova_vect_free(&V);
}

TEST(RandIndex, RefusedDimensionOrIndexIsReported) {
  // Beyond the limit of the generator no tables are built: reported, and the
  // generator then delivers not-a-number coordinates instead of garbage.
  EXPECT_EQ(kova_rand_init(KOVA_RNG_HALTON, 301, 1000), 1);
  EXPECT_EQ(kova_rand_init(KOVA_RNG_NIEDERREITER, 13, 1000), 1);
  EXPECT_EQ(kova_rand_init(KOVA_RNG_SOBOL_I8, 1112, 1000), 1);
  EXPECT_EQ(kova_rand_init(KOVA_RNG_HALTON, 0, 1000), 1);
  KovaVect *V = kova_vect_create(0);
  ASSERT_EQ(kova_rand_init(KOVA_RNG_NIEDERREITER, 13, 1000), 1);
  // The fill asks for the same 13 coordinates as the refused initialisation, so it yields NaN in
  // each place and does not abort on a change of dimension.
  kova_vect_rand_uni_d(V, 13, 0.0, 1.0, KOVA_RNG_NIEDERREITER);
  for (int i = 0; i < 13; ++i) EXPECT_TRUE(std::isnan(V->array[i]));
  // Index 14 has no static generator; negative or larger indices neither.
  EXPECT_EQ(kova_rand_init(KOVA_RNG_DCMT, 1, 1000), 1);
  // A bad index only returns 1 here, whereas drawing through one aborts.
  EXPECT_EQ(kova_rand_init(-1, 1, 1000), 1);
  EXPECT_EQ(kova_rand_init(15, 1, 1000), 1);
  EXPECT_EQ(kova_rand_init(KOVA_RNG_HALTON, 300, 1000), 0);
  kova_vect_free(&V);
}

// A second argument of 0 draws a new set of normals into the cache, and 1 reads the set already
// there.
TEST(RandIndex, GaussianCachePseudoRandom) {
  ASSERT_EQ(kova_rand_init(KOVA_RNG_MERSENNE, 4, 1000), 0);
  RngPtr ref = make_pseudo(KOVA_RNG_MERSENNE, 0);
  std::vector<double> z(4);
  for (double &v : z) v = kova_rng_normal(ref.get());
  KovaRng *g = KovaRngArray[KOVA_RNG_MERSENNE];
  EXPECT_EQ(kova_rand_gauss(4, 0, 0, KOVA_RNG_MERSENNE), z[0]);
  const int c = g->counter;
  // Reading backwards shows that j addresses the cache and not the stream. The counter check after
  // it confirms that these reads draw nothing.
  for (int j = 3; j >= 0; --j) EXPECT_EQ(kova_rand_gauss(4, 1, j, KOVA_RNG_MERSENNE), z[j]);
  EXPECT_EQ(g->counter, c);
  // An odd fill leaves a spare that the next fill takes first.
  kova_rng_normal(ref.get());
  // These two discarded normals bring ref to index 2 of the next fill, which asks for three.
  kova_rng_normal(ref.get());
  EXPECT_EQ(kova_rand_gauss(3, 0, 2, KOVA_RNG_MERSENNE), kova_rng_normal(ref.get()));
  EXPECT_EQ(g->has_gauss, 1);
  // A fill of one is served by the spare alone, which clears has_gauss.
  EXPECT_EQ(kova_rand_gauss(1, 0, 0, KOVA_RNG_MERSENNE), kova_rng_normal(ref.get()));
  EXPECT_EQ(g->has_gauss, 0);
}

TEST(RandIndex, GaussianCacheQuasiRandom) {
  ASSERT_EQ(kova_rand_init(KOVA_RNG_HALTON, 2, 1000), 0);
  // The fill takes one two-dimensional point, (1/2, 1/3), and index 1 is its second coordinate.
  EXPECT_DOUBLE_EQ(kova_rand_gauss(2, 0, 1, KOVA_RNG_HALTON), kova_inv_cdfnor(1.0 / 3.0));
  // The cached first coordinate is 1/2, whose normal quantile is exactly 0.
  EXPECT_EQ(kova_rand_gauss(2, 1, 0, KOVA_RNG_HALTON), 0.0);
  EXPECT_DOUBLE_EQ(kova_rand_gauss(2, 1, 1, KOVA_RNG_HALTON), kova_inv_cdfnor(1.0 / 3.0));
  // A second fill moves to the next point, whose first coordinate is 1/4.
  EXPECT_DOUBLE_EQ(kova_rand_gauss(2, 0, 0, KOVA_RNG_HALTON), kova_inv_cdfnor(0.25));
}

TEST(RandIndex, GaussianCacheBounds) {
  ASSERT_EQ(kova_rand_init(KOVA_RNG_MERSENNE, 1, 1000), 0);
  KovaRng *g = KovaRngArray[KOVA_RNG_MERSENNE];
  const int c = g->counter;
  // The refused cases are a size one above the cache, an index equal to the size, a negative index
  // and a size of zero.
  EXPECT_TRUE(std::isnan(kova_rand_gauss(KOVA_GAUSS_CACHE_SIZE + 1, 0, 0, KOVA_RNG_MERSENNE)));
  EXPECT_TRUE(std::isnan(kova_rand_gauss(4, 0, 4, KOVA_RNG_MERSENNE)));
  EXPECT_TRUE(std::isnan(kova_rand_gauss(4, 0, -1, KOVA_RNG_MERSENNE)));
  EXPECT_TRUE(std::isnan(kova_rand_gauss(0, 0, 0, KOVA_RNG_MERSENNE)));
  EXPECT_EQ(g->counter, c);  // refused before any draw
  // A generator index without a static generator also gives NaN here instead of aborting.
  EXPECT_TRUE(std::isnan(kova_rand_gauss(4, 0, 0, KOVA_RNG_DCMT)));
  EXPECT_TRUE(std::isnan(kova_rand_gauss(4, 0, 0, -3)));
  // The full cache is usable.
  const double last =
      kova_rand_gauss(KOVA_GAUSS_CACHE_SIZE, 0, KOVA_GAUSS_CACHE_SIZE - 1, KOVA_RNG_MERSENNE);
  EXPECT_TRUE(std::isfinite(last));
  // Box-Muller turns two uniforms into two normals, so filling the cache from a state without a
  // spare advances the counter by the cache size.
  EXPECT_EQ(g->counter - c, KOVA_GAUSS_CACHE_SIZE);
}

TEST(RandIndex, ForwardingMatchesRecordDraws) {
  ASSERT_EQ(kova_rand_init(KOVA_RNG_TAUSWORTHE, 1, 10), 0);
  RngPtr ref = make_pseudo(KOVA_RNG_TAUSWORTHE, 0);
  // g is the index of the static generator, while ref is the separate record that makes the same
  // draws. Each pair of calls must stay together, since one unmatched draw would shift everything
  // after it.
  const int g = KOVA_RNG_TAUSWORTHE;
  EXPECT_EQ(kova_rand_uni_ab(-2.0, 5.0, g), kova_rng_uni_ab(-2.0, 5.0, ref.get()));
  EXPECT_EQ(kova_rand_bernoulli(0.3, g), kova_rng_bernoulli(0.3, ref.get()));
  EXPECT_EQ(kova_rand_exp(2.0, g), kova_rng_exp(2.0, ref.get()));
  EXPECT_EQ(kova_rand_poisson(4.0, g), kova_rng_poisson(4.0, ref.get()));
  // The two arguments are multiplied into one mean, 4 * 3 = 12.
  EXPECT_EQ(kova_rand_poisson1(4.0, 3.0, g), kova_rng_poisson(12.0, ref.get()));
  EXPECT_EQ(kova_rand_gamma(2.5, 3.0, g), kova_rng_gamma(2.5, 3.0, ref.get()));
  EXPECT_EQ(kova_rand_chi2(3.0, g), kova_rng_chi2(3.0, ref.get()));
  KovaVect *V = kova_vect_create(0), *W = kova_vect_create(0);
  kova_vect_rand_uni(V, 3, 1.0, 2.0, g);
  kova_vect_rng_uni(W, 3, 1.0, 2.0, ref.get());
  EXPECT_TRUE(kova_vect_eq(V, W));
  kova_vect_rand_normal(V, 3, g);
  kova_vect_rng_normal(W, 3, ref.get());
  EXPECT_TRUE(kova_vect_eq(V, W));
  KovaMat *M = kova_mat_create(0, 0), *N = kova_mat_create(0, 0);
  kova_mat_rand_normal(M, 2, 3, g);
  kova_mat_rng_normal(N, 2, 3, ref.get());
  for (int k = 0; k < 6; ++k) EXPECT_EQ(M->array[k], N->array[k]);
  kova_mat_rand_uni2(M, 2, 2, 0.0, 3.0, g);
  kova_mat_rng_uni2(N, 2, 2, 0.0, 3.0, ref.get());
  for (int k = 0; k < 4; ++k) EXPECT_EQ(M->array[k], N->array[k]);
  kova_mat_free(&M);
  kova_mat_free(&N);
  kova_vect_free(&V);
  kova_vect_free(&W);
}

// Both statements run in child processes, so the static HALTON generator of the parent keeps its
// state.
TEST(RandIndexDeathTest, CacheDimensionMismatchAndBadIndexAbort) {
  // The generator is set to dimension 2, and a cache fill of 3 would need points of another
  // dimension.
  EXPECT_DEATH(
      {
        kova_rand_init(KOVA_RNG_HALTON, 2, 1000);
        kova_rand_gauss(3, 0, 0, KOVA_RNG_HALTON);
      },
      "dimension cannot be changed for KOVA_QMC");
  EXPECT_DEATH(kova_rand_uni(KOVA_RNG_DCMT), "generator index out of range");
}

}  // namespace
