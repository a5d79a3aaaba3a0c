// Parts of the particle method: the Gaussian numbers of a run, and the
// binning. The particles are ordered by a key (the spot, a ratio of
// spots), the ranks 1 .. B m are cut into B bins of m consecutive ranks
// (rank 0 belongs to no bin) and a value is averaged per bin. The bin
// averages stand for conditional expectations given the key.
#ifndef QUORVEL_COMMON_MATH_MC_PATHS_PARTICLES_H
#define QUORVEL_COMMON_MATH_MC_PATHS_PARTICLES_H

#include <memory>
#include <vector>

#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

struct ParticleMatrixFree {
  void operator()(KovaMat *M) const { kova_mat_free(&M); }
};
using ParticleMatrix = std::unique_ptr<KovaMat, ParticleMatrixFree>;

// The Gaussian numbers of a run: a rows x cols matrix filled row by row
// (kova_mat_rng_normal) by a KNUTH generator created for the run and seeded
// with seed (0: its default state). Returns 0, or
// MEMORY_ALLOCATION_FAILURE when the matrix cannot be had (with a message
// when it would hold more than INT_MAX numbers).
int particle_gaussians(long long rows, int cols, unsigned long seed, ParticleMatrix &Z);

// Reusable storage of one ordering.
struct ParticleOrder {
  struct Entry {
    double key;
    int index;
  };
  std::vector<Entry> work;
  // rank[i] = index of the particle of rank i (keys increasing, equal keys
  // by index, not-a-number keys last).
  std::vector<int> rank;
};

// Orders the size particles of keys into order.rank.
void particle_order(const double *keys, int size, ParticleOrder &order);

// Bin of rank i among P + 1 particles in B bins: 0 for rank 0, otherwise
// floor((i - 1) B / P).
inline int particle_bin(long i, long P, int B) {
  return i == 0 ? 0 : static_cast<int>((i - 1) * static_cast<long long>(B) / P);
}

// means[b] = mean of values[rank[r]] over the ranks r = b m + 1 .. b m + m,
// m = floor((size - 1) / B), for b = 0 .. B - 1 (rank holds size entries).
// Needs B >= 1 and m >= 1.
void particle_bin_means(const std::vector<int> &rank, const double *values, int B, double *means);

// Sorts keys increasingly, permutes values the same way and writes in means
// (resized to B) the bin means of the permuted values. Returns 0, or 1 with
// nothing changed when keys and values differ in size, B < 1 or there are
// fewer than B + 1 entries (an empty bin).
int Algo1(KovaVect *means, KovaVect *keys, KovaVect *values, int B);

#endif
