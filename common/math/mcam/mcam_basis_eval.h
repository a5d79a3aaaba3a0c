// Values of every tensor function of a regression basis at one point, from a
// table of the one-variable family values: each function is then a product
// of table entries instead of a family call per factor. The products are
// formed in the order of the basis's compressed tensor, as the library's
// single-function evaluation forms them, so the values are the same.
#ifndef QUORVEL_COMMON_MATH_MCAM_MCAM_BASIS_EVAL_H
#define QUORVEL_COMMON_MATH_MCAM_MCAM_BASIS_EVAL_H

#include <vector>

#include "kova/kova_basis.h"
#include "kova/kova_sparse.h"

namespace mcam {

// Largest degree of any variable in the tensor of B.
inline int basis_max_degree(const KovaBasis *B) {
  int top = 0;
  const KovaSpMatInt *S = B->SpT;
  for (int p = 0; p < S->I[B->len_T]; ++p) top = S->array[p] > top ? S->array[p] : top;
  return top;
}

// out[a] = tensor function a of B at x, a = 0..len_T-1; table is scratch.
inline void basis_values(const KovaBasis *B, const double *x, int max_degree,
                         std::vector<double> &table, double *out) {
  const int nv = B->nb_variates, w = max_degree + 1;
  table.resize(static_cast<std::size_t>(nv) * w);
  for (int v = 0; v < nv; ++v) {
    const double a = B->isreduced == 1 ? (x[v] - B->center[v]) * B->scale[v] : x[v];
    for (int t = 0; t < w; ++t) table[static_cast<std::size_t>(v) * w + t] = B->f(a, t);
  }
  const KovaSpMatInt *S = B->SpT;
  for (int i = 0; i < B->len_T; ++i) {
    double prod = 1.0;
    for (int p = S->I[i]; p < S->I[i + 1]; ++p)
      prod *= table[static_cast<std::size_t>(S->J[p]) * w + S->array[p]];
    out[i] = prod;
  }
}

}  // namespace mcam

#endif
