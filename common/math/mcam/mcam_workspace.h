// Working storage of the regression and dual Monte Carlo framework: small
// owning arrays of matrices or vectors, and the random workspace that every
// operation which draws is handed.
#ifndef QUORVEL_COMMON_MATH_MCAM_MCAM_WORKSPACE_H
#define QUORVEL_COMMON_MATH_MCAM_MCAM_WORKSPACE_H

#include <cstdlib>
#include <new>

#include "kova/kova_matrix.h"
#include "kova/kova_rng.h"
#include "kova/kova_vector.h"

namespace mcam {

// Allocator policies of Workspace: make an empty object, free one.
struct AllocKovaMat {
  static KovaMat *make() { return kova_mat_new(); }
  static void release(KovaMat *&m) { kova_mat_free(&m); }
};
struct AllocKovaVect {
  static KovaVect *make() { return kova_vect_new(); }
  static void release(KovaVect *&v) { kova_vect_free(&v); }
};

// count objects made by the allocator policy; built counts the objects made
// so far, so that a construction failing half-way frees exactly those.
template <class T, class Alloc>
class Workspace {
 public:
  T *items = nullptr;
  int count = 0;
  int built = 0;

  explicit Workspace(int n = 1) : count(n) {
    items = new T[n];
    for (built = 0; built < count; ++built) {
      items[built] = Alloc::make();
      if (items[built] == nullptr) {
        release_built();
        throw std::bad_alloc();
      }
    }
  }
  Workspace(const Workspace &) = delete;
  Workspace &operator=(const Workspace &) = delete;
  ~Workspace() { release_built(); }

  T &operator[](int i) { return items[i]; }
  T operator[](int i) const { return items[i]; }

 private:
  void release_built() {
    for (int i = 0; i < built; ++i) Alloc::release(items[i]);
    delete[] items;
    items = nullptr;
    built = 0;
  }
};

typedef Workspace<KovaMat *, AllocKovaMat> MatWorkspace;
typedef Workspace<KovaVect *, AllocKovaVect> VectWorkspace;

// The generators of one computation. Generator i is a dynamically created
// Mersenne twister of index i and creation seed 3128, seeded with 0; the
// framework draws only from the first, whose stream continues from call to
// call. The destructor frees every generator.
class KovaRng_Workspace {
 public:
  KovaRng **rngs = nullptr;
  int count = 0;
  int built = 0;

  explicit KovaRng_Workspace(int n = 1);
  KovaRng_Workspace(const KovaRng_Workspace &) = delete;
  KovaRng_Workspace &operator=(const KovaRng_Workspace &) = delete;
  ~KovaRng_Workspace();

  KovaRng *operator[](int i) const { return rngs[i]; }
  // Seeds every generator with seed.
  void seed(unsigned long seed);
};

}  // namespace mcam

#endif
