// Search and row/column sorts of dense matrices; exact equality of
// integer matrices.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "kova/kova_matrix_ops.h"
#include "kova/kova_qsort.h"
#include "objects/kova_elem.h"
#include "objects/kova_matrix_arith.h"

using kova_arith::fit_mat;
using kova_arith::fit_vect;
using kova_elem::Kind;

namespace {

template <class M>
using Elem = typename Kind<M>::T;

// ---------------------------------------------------------------------------
// Search

// Reads a variadic value of the kind (an int travels as an int).
template <class T>
T next_value(va_list &ap) {
  // The list is taken by reference, so reading a value here advances the same list that find goes
  // on reading.
  return va_arg(ap, T);
}

// Evaluates f at every position and stores the positions where it returns 1. type has one letter
// per variadic argument: 'm' for a matrix, 'r' for a scalar. Returns 0 on success, and 1 on a
// failed allocation, an unknown letter or matrices of unequal shape, in which case the index
// vectors have not been touched.
template <class M>
int find(KovaVectInt *indi, KovaVectInt *indj, const char *type, int (*f)(const Elem<M> *),
         va_list &ap) {
  using T = Elem<M>;
  struct Slot {
    char c;
    const M *mat;
    T value;
  };
  const std::size_t nargs = std::strlen(type);
  // An empty type still requests one element, because malloc(0) may return null and would look
  // like a failure.
  const std::size_t nalloc = nargs > 0 ? nargs : 1;
  Slot *slots = static_cast<Slot *>(std::malloc(sizeof(Slot) * nalloc));
  T *t = static_cast<T *>(std::malloc(sizeof(T) * nalloc));
  // Called before each return from here on; free accepts null, so it also covers the case where
  // only one allocation succeeded.
  auto release = [&]() {
    std::free(slots);
    std::free(t);
  };
  if (slots == nullptr || t == nullptr) {
    release();
    return 1;
  }
  const M *shape = nullptr;
  for (std::size_t a = 0; a < nargs; a++) {
    slots[a].c = type[a];
    slots[a].mat = nullptr;
    slots[a].value = T{};
    if (type[a] == 'm') {
      slots[a].mat = va_arg(ap, const M *);
      // Every matrix is read at the positions of the first one.
      if (shape == nullptr) {
        shape = slots[a].mat;
      } else if (slots[a].mat->m != shape->m || slots[a].mat->n != shape->n) {
        release();
        return 1;
      }
    } else if (type[a] == 'r') {
      slots[a].value = next_value<T>(ap);
    } else {
      release();
      return 1;
    }
  }
  // Without a matrix there are no positions to test, so a type such as "r" gives empty index
  // vectors and counts as success.
  if (shape == nullptr) {
    fit_vect(indi, 0, "kova_mat_find");
    if (indj != nullptr) fit_vect(indj, 0, "kova_mat_find");
    release();
    return 0;
  }
  const int mn = shape->m * shape->n;
  // Fills t in the order of type: for "mr", t[0] is the matrix entry at p and t[1] the scalar.
  // Only a return value of exactly 1 selects the position.
  auto select = [&](int p) {
    for (std::size_t a = 0; a < nargs; a++)
      t[a] = slots[a].c == 'm' ? slots[a].mat->array[p] : slots[a].value;
    return f(t) == 1;
  };
  // The first pass only counts, so that the index vectors can be sized once; the second pass calls
  // f again and stores the positions.
  int count = 0;
  for (int p = 0; p < mn; p++)
    if (select(p)) count++;
  fit_vect(indi, count, "kova_mat_find");
  if (indj != nullptr) fit_vect(indj, count, "kova_mat_find");
  int k = 0;
  // The bound on k keeps the writes inside the vectors if f selects more entries the second time.
  for (int p = 0; p < mn && k < count; p++) {
    if (!select(p)) continue;
    if (indj != nullptr) {
      // Row-major position back to row and column: with 3 columns, p = 5 gives row 1, column 2.
      // The loop body runs only when there are entries, so n is not zero here. Without indj, the
      // position p itself is stored.
      indi->array[k] = p / shape->n;
      indj->array[k] = p % shape->n;
    } else {
      indi->array[k] = p;
    }
    k++;
  }
  // A predicate that selects fewer entries the second time leaves no
  // undefined index behind.
  if (k < count) {
    fit_vect(indi, k, "kova_mat_find");
    if (indj != nullptr) fit_vect(indj, k, "kova_mat_find");
  }
  release();
  return 0;
}

// ---------------------------------------------------------------------------
// Sorts

template <class M>
void qsort_aux(M *a, KovaMatInt *t, int use_index, char dir, char order) {
  constexpr bool real = std::is_same_v<M, KovaMat>;
  constexpr int es = sizeof(Elem<M>);
  // t is given the shape of A before it is filled; without an index it is neither sized nor used,
  // and may be null.
  if (use_index == 1) fit_mat(t, a->m, a->n, "kova_mat_qsort");
  KovaCmpFunc cmp = nullptr;
  if (order == 'i')
    cmp = real ? &__kova_cmp_i : &__kova_int_cmp_i;
  else if (order == 'd')
    cmp = real ? &__kova_cmp_d : &__kova_int_cmp_d;
  else
    kova_error_fatal("unknow order", "kova_mat_qsort");
  const int m = a->m, n = a->n;
  const bool with_t = use_index == 1;
  if (dir == 'c') {
    // Each index starts as the entry's own column number, so that after the sort it can tell where
    // a value came from.
    if (with_t)
      for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++) t->array[i * n + j] = j;
    // 'c' sorts within each row, across the columns: n elements with stride 1, starting at entry i
    // * n.
    for (int i = 0; i < m; i++)
      kova_qsort(a->array + static_cast<std::size_t>(i) * n, n, es, 1,
                 with_t ? t->array + static_cast<std::size_t>(i) * n : nullptr, 1, use_index, cmp);
  } else if (dir == 'r') {
    // For the sort down the columns the starting index is the row number.
    if (with_t)
      for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++) t->array[i * n + j] = i;
    // 'r' sorts within each column: m elements starting at entry j, with stride n to step from one
    // row to the next. The index matrix has the same shape and so uses the same stride.
    for (int j = 0; j < n; j++)
      kova_qsort(a->array + j, m, es, n, with_t ? t->array + j : nullptr, n, use_index, cmp);
  } else {
    kova_error_fatal("unknown direction", "kova_mat_qsort_aux");
  }
}

}  // namespace

int kova_mat_find(KovaVectInt *indi, KovaVectInt *indj, const char *type, int (*f)(const double *),
                  ...) {
  va_list ap;
  va_start(ap, f);
  // find returns its error codes instead of leaving early, so va_end is reached in each of these
  // wrappers.
  const int rc = find<KovaMat>(indi, indj, type, f, ap);
  va_end(ap);
  return rc;
}

int kova_mat_int_find(KovaVectInt *indi, KovaVectInt *indj, const char *type, int (*f)(const int *),
                      ...) {
  va_list ap;
  va_start(ap, f);
  const int rc = find<KovaMatInt>(indi, indj, type, f, ap);
  va_end(ap);
  return rc;
}

int kova_mat_complex_find(KovaVectInt *indi, KovaVectInt *indj, const char *type,
                          int (*f)(const dcomplex *), ...) {
  va_list ap;
  va_start(ap, f);
  const int rc = find<KovaMatComplex>(indi, indj, type, f, ap);
  va_end(ap);
  return rc;
}

// The plain sort passes a null index matrix with use_index 0; the other form fills t with the
// original positions.
#define KOVA_MAT_SORT_DEFINE(P, MAT)                                                    \
  void P##qsort(MAT *A, char dir, char order) { qsort_aux(A, nullptr, 0, dir, order); } \
  void P##qsort_index(MAT *A, KovaMatInt *t, char dir, char order) {                    \
    qsort_aux(A, t, 1, dir, order);                                                     \
  }

KOVA_MAT_SORT_DEFINE(kova_mat_, KovaMat)
KOVA_MAT_SORT_DEFINE(kova_mat_int_, KovaMatInt)

int kova_mat_int_isequal(const KovaMatInt *A, const KovaMatInt *B) {
  // Shapes are compared before entries, so a 2 by 3 and a 3 by 2 matrix differ even with identical
  // storage. Two empty matrices of the same shape are equal.
  if (A->m != B->m || A->n != B->n) return 0;
  for (int k = 0; k < A->mn; k++)
    if (A->array[k] != B->array[k]) return 0;
  return 1;
}
