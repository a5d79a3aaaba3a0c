// Helpers shared by the sources of the importance-sampling models.
#ifndef QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_MODEL_UTIL_H
#define QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_MODEL_UTIL_H

#include <initializer_list>

#include "common/math/mc_framework/param.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// Reads "option size" (required) into d; a negative value is refused with a
// message and the store's error flag.
bool mc_read_size(const Param &P, int &d);

// Refuses (message and error flag) storage of the given numbers of doubles
// when one of them does not fit a matrix or their total is over the memory
// budget.
bool mc_check_storage(const Param &P, std::initializer_list<long long> counts);

// y = L·x for the lower triangular n x n matrix L and x of n entries.
inline void mc_lower_mult(double *y, const KovaMat *L, const double *x) {
  const int n = L->n;
  for (int i = 0; i < n; ++i) {
    const double *row = L->array + static_cast<long>(i) * n;
    double s = 0.0;
    for (int j = 0; j <= i; ++j) s += row[j] * x[j];
    y[i] = s;
  }
}

#endif
