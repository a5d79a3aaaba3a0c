/*
 * Sorts particles by key and averages a second quantity over B consecutive groups of equal size in
 * that order. The sort yields a rank table, which the averaging reads instead of moving the data;
 * Algo1 instead reorders its two vectors in place and then averages through an identity table.
 */
#include "common/math/particle_bins.h"

#include <algorithm>
#include <cmath>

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
              // Exactly one key is not a number: the ordinary number goes first. Ties then fall to
              // the index, which makes the order deterministic.
              if (an != bn) return bn;
              return a.index < b.index;
            });
  order.rank.resize(static_cast<size_t>(size));
  for (int i = 0; i < size; i++) order.rank[i] = order.work[i].index;
}

void particle_bin_means(const std::vector<int> &rank, const double *values, int B, double *means) {
  // Rank 0 and the remainder at the top enter no mean: 11 particles with B = 3 give m = 3 and
  // ranks 1-3, 4-6 and 7-9. Fewer than B + 1 particles would make m zero, which Algo1 rejects
  // beforehand.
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
  // The values are gathered in scratch storage because permuting in place would overwrite entries
  // that later ranks still read; the keys already have copies in order.work.
  std::vector<double> sorted_values(static_cast<size_t>(size));
  for (int i = 0; i < size; i++) {
    sorted_values[i] = values->array[order.rank[i]];
    keys->array[i] = order.work[i].key;
  }
  std::copy(sorted_values.begin(), sorted_values.end(), values->array);
  std::vector<int> identity(static_cast<size_t>(size));
  for (int i = 0; i < size; i++) identity[i] = i;
  particle_bin_means(identity, values->array, B, means->array);
  return 0;
}
