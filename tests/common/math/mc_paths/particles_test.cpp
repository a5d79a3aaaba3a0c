// The particle binning kit against a brute-force sort-and-average.
#include "common/math/mc_paths/particles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

// Checks the equal-count binning of particles: Algo1 sorts the keys, carries the values along and
// averages the values bin by bin, leaving the smallest key out of the averages. The first test
// compares it with std::sort and direct sums; the second pins down the index order of
// particle_order, the rank to bin rule of particle_bin and the inputs Algo1 refuses.
TEST(ParticleBins, Algo1MatchesSortAndAverage) {
  std::mt19937 gen(7);
  std::normal_distribution<double> normal;
  struct Case {
    int bins, per_bin;
  };
  for (const Case &c : {Case{1, 5}, Case{3, 7}, Case{10, 2}, Case{25, 4}}) {
    // The extra pair is the one at rank 0, which no mean includes.
    const int size = c.bins * c.per_bin + 1;
    std::vector<std::pair<double, double>> pairs(size);
    for (auto &p : pairs) p = {normal(gen), normal(gen)};
    KovaVect *keys = kova_vect_create(size), *values = kova_vect_create(size),
             *means = kova_vect_new();
    for (int i = 0; i < size; i++) {
      keys->array[i] = pairs[i].first;
      values->array[i] = pairs[i].second;
    }
    ASSERT_EQ(Algo1(means, keys, values, c.bins), 0);
    std::sort(pairs.begin(), pairs.end());
    ASSERT_EQ(means->size, c.bins);
    for (int b = 0; b < c.bins; b++) {
      double sum = 0;
      // With 3 bins of 7, bin 1 averages ranks 8 to 14.
      for (int r = b * c.per_bin + 1; r <= (b + 1) * c.per_bin; r++) sum += pairs[r].second;
      EXPECT_NEAR(means->array[b], sum / c.per_bin, 1e-14) << "bins " << c.bins << " bin " << b;
    }
    for (int i = 0; i < size; i++) {
      // Algo1 reorders both input vectors in place, so a caller that needs the original order must
      // keep a copy.
      EXPECT_EQ(keys->array[i], pairs[i].first);
      EXPECT_EQ(values->array[i], pairs[i].second);
    }
    kova_vect_free(&keys);
    kova_vect_free(&values);
    kova_vect_free(&means);
  }
}

TEST(ParticleBins, RanksAndBinsOfTiedAndUnorderedKeys) {
  // Equal keys keep their index order; not-a-number keys come last.
  const double keys[] = {3, 1, NAN, 1, 2};
  ParticleOrder order;
  particle_order(keys, 5, order);
  // Entry r is the index of the key at rank r, not the rank of key r: the two keys equal to 1 sit
  // at indices 1 and 3 and therefore come first.
  EXPECT_EQ(order.rank, (std::vector<int>{1, 3, 4, 0, 2}));
  // P = 6 particles after rank 0 in B = 3 bins of 2 ranks.
  const int expected[] = {0, 0, 0, 1, 1, 2, 2};
  for (int i = 0; i <= 6; i++) EXPECT_EQ(particle_bin(i, 6, 3), expected[i]) << i;

  KovaVect *k = kova_vect_create(4), *v = kova_vect_create(3), *m = kova_vect_new();
  EXPECT_EQ(Algo1(m, k, v, 2), 1);  // sizes differ
  // Four particles leave three after rank 0, too few to fill four bins.
  EXPECT_EQ(Algo1(m, k, k, 4), 1);  // an empty bin
  kova_vect_free(&k);
  kova_vect_free(&v);
  kova_vect_free(&m);
}

}  // namespace
