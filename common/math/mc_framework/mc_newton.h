// The Newton solve shared by the sample-average optimisers of the engines.
#ifndef QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_NEWTON_H
#define QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_NEWTON_H

#include <cmath>

#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// y := A⁻¹·y by Cholesky factorisation (A is overwritten by its factor).
// false when A is not positive definite or the solution is not finite: the
// Newton step cannot be taken.
inline bool mc_newton_solve(KovaMat *A, KovaVect *y) {
  if (kova_mat_chol(A) != 0) return false;
  if (kova_mat_chol_syslin_inplace(A, y) != 0) return false;
  for (int i = 0; i < y->size; ++i)
    if (!std::isfinite(y->array[i])) return false;
  return true;
}

// Usable normalisation of a sample-average criterion: finite and positive.
inline bool mc_usable_sum(double E) { return std::isfinite(E) && E > 0.0; }

#endif
