// Extrema of dense matrices over all entries, per row or per column.
#include <cstdlib>

#include "kova/kova_matrix_ops.h"
#include "kova/kova_vector_ops.h"
#include "objects/kova_elem.h"
#include "objects/kova_matrix_arith.h"

using kova_arith::fit_vect;
using kova_elem::Kind;

namespace {

template <class M>
using Elem = typename Kind<M>::T;

// ---------------------------------------------------------------------------
// Extrema

void array_max(const double *x, int n, int inc, double *v, int *i) {
  // The overloads let extrema call one name and have the element type pick the array routine.
  // There is none for dcomplex, so extrema cannot be instantiated for complex matrices.
  kova_array_max_index(x, n, inc, v, i);
}
void array_max(const int *x, int n, int inc, int *v, int *i) {
  kova_array_int_max_index(x, n, inc, v, i);
}
void array_min(const double *x, int n, int inc, double *v, int *i) {
  kova_array_min_index(x, n, inc, v, i);
}
void array_min(const int *x, int n, int inc, int *v, int *i) {
  kova_array_int_min_index(x, n, inc, v, i);
}
void array_minmax(const double *x, int n, int inc, double *lo, double *hi, int *ilo, int *ihi) {
  kova_array_minmax_index(x, n, inc, lo, hi, ilo, ihi);
}
void array_minmax(const int *x, int n, int inc, int *lo, int *hi, int *ilo, int *ihi) {
  kova_array_int_minmax_index(x, n, inc, lo, hi, ilo, ihi);
}

// Groups of a matrix for a direction character: count, length, the start of
// group g at g * gstep and the entries of a group inc apart.
struct Groups {
  int count, length, gstep, inc;
};

// Direction 'r' runs down the rows and gives one group per column; 'c' runs along the columns and
// gives one per row. For a 2 x 3 matrix, 'r' yields {3, 2, 1, 3}, 'c' yields {2, 3, 3, 1} and '*'
// yields {1, 6, 0, 1}. On a 0 x 0 matrix '*' is fatal, since its one group is empty, while 'r' and
// 'c' have no groups and pass.
template <class M>
Groups groups_of(const M *a, char dir, const char *func) {
  Groups g{};
  if (dir == '*')
    g = Groups{1, a->mn, 0, 1};
  else if (dir == 'r')
    g = Groups{a->n, a->m, 1, a->n};
  else if (dir == 'c')
    g = Groups{a->m, a->n, a->n, 1};
  else
    kova_error_fatal("unknow direction", func);
  // A group without an entry has no extremum.
  if (g.count > 0 && g.length <= 0) kova_error_fatal("empty matrix", func);
  return g;
}

enum class Ext { Max, Min, MinMax };

// Writes one result per group. Any output may be null and is then neither resized nor written. The
// choice of e is made at compile time, so just one array routine is compiled into each instance.
template <Ext e, class M, class V>
void extrema(V *lo, V *hi, KovaVectInt *ilo, KovaVectInt *ihi, const M *a, char dir,
             const char *func) {
  using T = Elem<M>;
  const Groups g = groups_of(a, dir, func);
  // The outputs are sized before the loop, so a view of the wrong size ends in a fatal error
  // before any result is stored.
  if (ilo != nullptr) fit_vect(ilo, g.count, func);
  if (ihi != nullptr) fit_vect(ihi, g.count, func);
  if (lo != nullptr) fit_vect(lo, g.count, func);
  if (hi != nullptr) fit_vect(hi, g.count, func);
  for (int k = 0; k < g.count; k++) {
    // For 'r' on a 2 x 3 matrix, group 2 starts at offset 2 and its two entries lie at offsets 2
    // and 5.
    const T *x = a->array + static_cast<std::size_t>(k) * g.gstep;
    T vlo{}, vhi{};
    int plo = 0, phi = 0;
    if constexpr (e == Ext::Max)
      array_max(x, g.length, g.inc, &vhi, &phi);
    else if constexpr (e == Ext::Min)
      array_min(x, g.length, g.inc, &vlo, &plo);
    else
      array_minmax(x, g.length, g.inc, &vlo, &vhi, &plo, &phi);
    if (lo != nullptr) lo->array[k] = vlo;
    if (hi != nullptr) hi->array[k] = vhi;
    if (ilo != nullptr) ilo->array[k] = plo;
    if (ihi != nullptr) ihi->array[k] = phi;
  }
}

}  // namespace

// A maximum goes out through hi and ihi, a minimum through lo and ilo. The unused value pointer is
// cast to VEC * because V is deduced from both arguments, and a bare nullptr would make that
// deduction fail.
#define KOVA_MAT_EXTREMA_DEFINE(P, MAT, VEC, T)                                                \
  void P##max_index(VEC *out, KovaVectInt *index, const MAT *A, char dir) {                    \
    extrema<Ext::Max>(static_cast<VEC *>(nullptr), out, nullptr, index, A, dir,                \
                      "kova_mat_max_index");                                                   \
  }                                                                                            \
  void P##min_index(VEC *out, KovaVectInt *index, const MAT *A, char dir) {                    \
    extrema<Ext::Min>(out, static_cast<VEC *>(nullptr), index, nullptr, A, dir,                \
                      "kova_mat_min_index");                                                   \
  }                                                                                            \
  void P##minmax_index(VEC *min, VEC *max, KovaVectInt *imin, KovaVectInt *imax, const MAT *A, \
                       char dir) {                                                             \
    extrema<Ext::MinMax>(min, max, imin, imax, A, dir, "kova_mat_minmax_index");               \
  }                                                                                            \
  void P##max(VEC *out, const MAT *A, char dir) { P##max_index(out, nullptr, A, dir); }        \
  void P##min(VEC *out, const MAT *A, char dir) { P##min_index(out, nullptr, A, dir); }        \
  void P##minmax(VEC *min, VEC *max, const MAT *A, char dir) {                                 \
    P##minmax_index(min, max, nullptr, nullptr, A, dir);                                       \
  }

KOVA_MAT_EXTREMA_DEFINE(kova_mat_, KovaMat, KovaVect, double)
KOVA_MAT_EXTREMA_DEFINE(kova_mat_int_, KovaMatInt, KovaVectInt, int)
