// A KovaVect that views the storage of a std::vector (no copy, no
// ownership), for handing test values to the pricing entry points.
#ifndef QUORVEL_TESTS_MOD_VECTOR_VIEW_H
#define QUORVEL_TESTS_MOD_VECTOR_VIEW_H

#include <vector>

#include "kova/kova_vector.h"

inline KovaVect vector_view(std::vector<double> &v) {
  KovaVect k{};
  k.size = static_cast<int>(v.size());
  k.array = v.data();
  return k;
}

#endif
