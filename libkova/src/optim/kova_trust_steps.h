// Steps shared by the trust-region solvers of the library (the least-squares
// and the hybrid nonlinear-system solvers).
#ifndef KOVA_TRUST_STEPS_H
#define KOVA_TRUST_STEPS_H

#include <algorithm>

#include "kova/kova_minpack.h"

namespace kova_trust {

// First iteration: the scaling diag from the column norms wa2 (mode 2 keeps
// the caller's), the scaled norm of x in *xnorm (wa3 holds diag * x) and the
// first step bound *delta = factor * xnorm, or factor when that is 0.
inline void first_bound(int n, int mode, double factor, const double *wa2, const double *x,
                        double *diag, double *wa3, double *xnorm, double *delta) {
  if (mode != 2)
    for (int j = 0; j < n; j++) diag[j] = wa2[j] == 0.0 ? 1.0 : wa2[j];
  for (int j = 0; j < n; j++) wa3[j] = diag[j] * x[j];
  *xnorm = kova_minpack_enorm(n, wa3);
  *delta = factor * *xnorm;
  if (*delta == 0.0) *delta = factor;
}

// The step from the solved correction wa1: wa1 becomes the step -wa1, wa2 the
// trial point x + step, wa3 the scaled step. Returns the scaled step's norm;
// on the first iteration the bound *delta shrinks to it.
inline double take_step(int n, int iter, const double *x, const double *diag, double *wa1,
                        double *wa2, double *wa3, double *delta) {
  for (int j = 0; j < n; j++) {
    wa1[j] = -wa1[j];
    wa2[j] = x[j] + wa1[j];
    wa3[j] = diag[j] * wa1[j];
  }
  const double pnorm = kova_minpack_enorm(n, wa3);
  if (iter == 1) *delta = std::min(*delta, pnorm);
  return pnorm;
}

}  // namespace kova_trust

#endif
