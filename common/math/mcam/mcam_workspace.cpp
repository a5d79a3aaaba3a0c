// The random workspace of the regression and dual framework.
#include "common/math/mcam/mcam_workspace.h"

namespace mcam {

KovaRng_Workspace::KovaRng_Workspace(int n) : count(n) {
  rngs = new KovaRng *[n];
  for (built = 0; built < count; ++built) {
    rngs[built] = kova_rng_dcmt_create_id(built, 3128);
    if (rngs[built] == nullptr) {
      // The destructor does not run when the constructor throws, so the generators already made
      // are freed here: if creation fails at built = 2, indices 0 and 1 are released.
      for (int i = 0; i < built; ++i) kova_rng_free(&rngs[i]);
      delete[] rngs;
      rngs = nullptr;
      built = 0;
      throw std::bad_alloc();
    }
    // Every generator starts from seed 0 until seed() replaces it.
    kova_rng_sseed(rngs[built], 0);
  }
}

KovaRng_Workspace::~KovaRng_Workspace() {
  for (int i = 0; i < built; ++i) kova_rng_free(&rngs[i]);
  delete[] rngs;
}

void KovaRng_Workspace::seed(unsigned long s) {
  for (int i = 0; i < built; ++i) kova_rng_sseed(rngs[i], s);
}

}  // namespace mcam
