/*
 * Applies permutations, stored as int vectors, to vectors and to the rows or columns of matrices.
 * The forward form puts x[p[i]] at position i and the inverse form puts x[i] at position p[i], so
 * one undoes the other. Entries serve directly as subscripts, which is why check_permutation runs
 * before data is moved; it tests size and range but not repetition. When source and result are the
 * same object, vectors are permuted cycle by cycle, while matrices and inverses read from a
 * temporary copy.
 */
#include "kova/kova_perm.h"

#include <cstring>
#include <vector>

#include "kova/kova_object.h"
#include "kova/kova_text_io.h"

namespace {

// Stops the caller when p cannot be applied to n elements.
void check_permutation(const KovaPermutation *p, int n, const char *func) {
  // The size test comes first because the loop reads n entries of p.
  if (p->size != n) kova_error_fatal("permutation size mismatch", func);
  for (int i = 0; i < n; i++)
    if (p->array[i] < 0 || p->array[i] >= n)
      kova_error_fatal("permutation entry out of range", func);
}

// Whether i is the smallest index of a cycle of p of length two or more. The
// walk is capped at n steps so that a p with repeated entries cannot hold it.
bool leads_cycle(const int *p, int n, int i) {
  // A fixed point needs no move, so it leads nothing.
  if (p[i] == i) return false;
  int k = p[i];
  // The walk ends at the first index not above i; reaching i itself means the cycle holds no
  // smaller index. For p = {2, 0, 1}, i = 0 walks 2, 1, 0 and leads, while i = 1 meets 0 at once
  // and does not.
  for (int steps = 0; k > i; steps++) {
    if (steps >= n) return false;
    k = p[k];
  }
  return k == i;
}

// Saves one element per cycle and pulls each successor into the gap. With p = {2, 0, 1}, {a, b, c}
// becomes {c, a, b}. The inner loop ends because leads_cycle has already walked from i back to i.
void permute_inplace(double *x, const int *p, int n) {
  for (int i = 0; i < n; i++) {
    if (!leads_cycle(p, n, i)) continue;
    const double t = x[i];
    int j = i;
    int k = p[i];
    do {
      x[j] = x[k];
      j = k;
      k = p[k];
    } while (k != i);
    x[j] = t;
  }
}

// Pushes each element on to its target, carrying the displaced one in t. With p = {2, 0, 1}, {a,
// b, c} becomes {b, c, a}.
void permute_inverse_inplace(double *x, const int *p, int n) {
  for (int i = 0; i < n; i++) {
    if (!leads_cycle(p, n, i)) continue;
    double t = x[i];
    int k = p[i];
    while (k != i) {
      const double s = x[k];
      x[k] = t;
      t = s;
      k = p[k];
    }
    x[i] = t;
  }
}

// Resizes a result vector and makes sure it can hold n entries.
void resize_result(KovaVect *v, int n, const char *func) {
  if (kova_vect_resize(v, n) != 0) kova_error_fatal("Allocation error", func);
  // A zero return is not taken as proof of the new size, since the callers go on to write n
  // entries.
  if (v->size != n) kova_error_fatal("owner == 0 and size mismatch", func);
}

void resize_result(KovaMat *M, int m, int n, const char *func) {
  if (kova_mat_resize(M, m, n) != 0) kova_error_fatal("Allocation error", func);
  if (M->m != m || M->n != n) kova_error_fatal("owner == 0 and size mismatch", func);
}

}  // namespace

KovaPermutation *kova_permutation_new(void) { return kova_vect_int_new(); }
KovaPermutation *kova_permutation_create(int n) { return kova_vect_int_create(n); }
void kova_permutation_free(KovaPermutation **p) { kova_vect_int_free(p); }

void kova_permutation_inverse(KovaPermutation *inv, const KovaPermutation *p) {
  const int n = p->size;
  check_permutation(p, n, "kova_permutation_inverse");
  // inv may be p itself: read from a copy then.
  std::vector<int> copy;
  const int *src = p->array;
  if (inv == p) {
    copy.assign(p->array, p->array + n);
    src = copy.data();
  }
  if (kova_vect_int_resize(inv, n) != 0)
    kova_error_fatal("Allocation error", "kova_permutation_inverse");
  if (inv->size != n) kova_error_fatal("owner == 0 and size mismatch", "kova_permutation_inverse");
  // For p = {2, 0, 1} this stores {1, 2, 0}.
  for (int i = 0; i < n; i++) inv->array[src[i]] = i;
}

void kova_vect_permute(KovaVect *px, const KovaVect *x, const KovaPermutation *p) {
  check_permutation(p, x->size, "kova_vect_permute");
  if (px == x) {
    permute_inplace(px->array, p->array, px->size);
    return;
  }
  resize_result(px, x->size, "kova_vect_permute");
  for (int i = 0; i < x->size; i++) px->array[i] = x->array[p->array[i]];
}

void kova_vect_permute_inverse(KovaVect *px, const KovaVect *x, const KovaPermutation *p) {
  check_permutation(p, x->size, "kova_vect_permute_inverse");
  if (px == x) {
    permute_inverse_inplace(px->array, p->array, px->size);
    return;
  }
  resize_result(px, x->size, "kova_vect_permute_inverse");
  for (int i = 0; i < x->size; i++) px->array[p->array[i]] = x->array[i];
}

void kova_vect_permute_inplace(KovaVect *x, const KovaPermutation *p) {
  check_permutation(p, x->size, "kova_vect_permute_inplace");
  permute_inplace(x->array, p->array, x->size);
}

void kova_vect_permute_inverse_inplace(KovaVect *x, const KovaPermutation *p) {
  check_permutation(p, x->size, "kova_vect_permute_inverse_inplace");
  permute_inverse_inplace(x->array, p->array, x->size);
}

void kova_mat_col_permute(KovaMat *PA, const KovaMat *A, const KovaPermutation *p) {
  const int m = A->m, n = A->n;
  check_permutation(p, n, "kova_mat_col_permute");
  std::vector<double> copy;
  const double *src = A->array;
  if (PA == A) {
    // The copy is taken before the result is resized and overwritten.
    copy.assign(A->array, A->array + A->mn);
    src = copy.data();
  }
  resize_result(PA, m, n, "kova_mat_col_permute");
  for (int r = 0; r < m; r++) {
    const double *row = src + static_cast<long>(r) * n;
    double *out = PA->array + static_cast<long>(r) * n;
    for (int j = 0; j < n; j++) out[j] = row[p->array[j]];
  }
}

void kova_mat_row_permute(KovaMat *PA, const KovaMat *A, const KovaPermutation *p) {
  const int m = A->m, n = A->n;
  check_permutation(p, m, "kova_mat_row_permute");
  std::vector<double> copy;
  const double *src = A->array;
  if (PA == A) {
    copy.assign(A->array, A->array + A->mn);
    src = copy.data();
  }
  resize_result(PA, m, n, "kova_mat_row_permute");
  for (int i = 0; i < m; i++)
    if (n > 0)
      std::memcpy(PA->array + static_cast<long>(i) * n, src + static_cast<long>(p->array[i]) * n,
                  sizeof(double) * n);
}

void kova_permutation_fprint(FILE *stream, const KovaPermutation *p) {
  kova_vect_int_fprint(stream, p);
}
void kova_permutation_print(const KovaPermutation *p) { kova_vect_int_print(p); }
