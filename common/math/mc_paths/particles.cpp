/*
 * Draws seeded Gaussian matrices and averages a value over bins of particles ranked by a key.
 * Ordering comes first: it fills the rank vector through which the averaging then reads the
 * values, so the values themselves need not move. Algo1 chains both steps but also leaves its
 * vectors sorted.
 */
#include "common/math/mc_paths/particles.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"

namespace {

struct RngFree {
  void operator()(KovaRng *r) const { kova_rng_free(&r); }
};

}  // namespace

int particle_gaussians(long long rows, int cols, unsigned long seed, ParticleMatrix &Z) {
  // cols is widened to long long, so 50000 x 50000 = 2.5e9 is refused instead of wrapping in int.
  if (rows < 0 || cols < 0 || rows * cols > INT_MAX) {
    Fprintf(0, "Too many particles times steps for one Gaussian matrix (at most %d).\n", INT_MAX);
    return MEMORY_ALLOCATION_FAILURE;
  }
  std::unique_ptr<KovaRng, RngFree> rng(kova_rng_create(KOVA_RNG_KNUTH));
  Z.reset(kova_mat_new());
  if (!rng || !Z) return MEMORY_ALLOCATION_FAILURE;
  kova_rng_sseed(rng.get(), seed);
  kova_mat_rng_normal(Z.get(), static_cast<int>(rows), cols, rng.get());
  return Z->m == rows && Z->n == cols ? 0 : MEMORY_ALLOCATION_FAILURE;
}

void particle_order(const double *keys, int size, ParticleOrder &order) {
  order.work.resize(static_cast<size_t>(size));
  for (int p = 0; p < size; p++) order.work[p] = {keys[p], p};
  // A strict weak order even with not-a-number keys (gathered last).
  std::sort(order.work.begin(), order.work.end(),
            [](const ParticleOrder::Entry &a, const ParticleOrder::Entry &b) {
              if (a.key < b.key) return true;
              if (b.key < a.key) return false;
              // Equal keys, or at least one not a number.
              const bool an = std::isnan(a.key), bn = std::isnan(b.key);
              // With one not-a-number key, a goes first only when b holds it; two such keys fall
              // through to the index, which also makes the unstable sort repeatable.
              if (an != bn) return bn;
              return a.index < b.index;
            });
  order.rank.resize(static_cast<size_t>(size));
  for (int i = 0; i < size; i++) order.rank[i] = order.work[i].index;
}

void particle_bin_means(const std::vector<int> &rank, const double *values, int B, double *means) {
  // With 11 entries and B = 3, m = 10 / 3 = 3: the bins take ranks 1-3, 4-6 and 7-9, and rank 10
  // is left out.
  const long m = (static_cast<long>(rank.size()) - 1) / B;
  for (int b = 0; b < B; b++) {
    double sum = 0;
    for (long r = b * m + 1; r <= b * m + m; r++) sum += values[rank[r]];
    means[b] = sum / static_cast<double>(m);
  }
}

int Algo1(KovaVect *means, KovaVect *keys, KovaVect *values, int B) {
  if (means == nullptr || keys == nullptr || values == nullptr || keys->size != values->size ||
      B < 1 || keys->size - 1 < B)
    return 1;
  if (kova_vect_resize(means, B) != 0) return 1;
  const int size = keys->size;
  ParticleOrder order;
  particle_order(keys->array, size, order);
  std::vector<double> sorted_values(static_cast<size_t>(size));
  for (int i = 0; i < size; i++) {
    // Gathered in a separate buffer because writing in place would overwrite values that later
    // ranks still read; the keys already have copies in order.work.
    sorted_values[i] = values->array[order.rank[i]];
    keys->array[i] = order.work[i].key;
  }
  std::copy(sorted_values.begin(), sorted_values.end(), values->array);
  std::vector<int> identity(static_cast<size_t>(size));
  for (int i = 0; i < size; i++) identity[i] = i;
  particle_bin_means(identity, values->array, B, means->array);
  return 0;
}
