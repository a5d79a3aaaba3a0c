/*
 * Stores a band matrix column by column in the LAPACK band layout and runs entrywise arithmetic,
 * products and direct solves on it. Entrywise work goes through band_visit, which lists the
 * positions inside the band, and pos, which turns a position into an array index; products and
 * solves pass the array to BLAS and LAPACK. Factorising first widens the storage by nl rows
 * through enlarge and then overwrites it with the factors. From then on the record serves
 * kova_band_mat_lu_syslin and its in-place form, not the entry functions.
 */
#include "kova/kova_band.h"

#include "kova/kova_text_io.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
// These Fortran routines take their arguments by address, and a character argument adds a hidden
// length at the end of the list.
void dgbmv_(const char *trans, const int *m, const int *n, const int *kl, const int *ku,
            const double *alpha, const double *a, const int *lda, const double *x, const int *incx,
            const double *beta, double *y, const int *incy, std::size_t trans_len);
// Row swaps can create up to kl extra superdiagonals, so ldab must be at least 2 * kl + ku + 1 and
// the matrix must start kl rows down. dgbmv_ needs only kl + ku + 1 rows.
void dgbtrf_(const int *m, const int *n, const int *kl, const int *ku, double *ab, const int *ldab,
             int *ipiv, int *info);
void dgbsv_(const int *n, const int *kl, const int *ku, const int *nrhs, double *ab,
            const int *ldab, int *ipiv, double *b, const int *ldb, int *info);
void dgbtrs_(const char *trans, const int *n, const int *kl, const int *ku, const int *nrhs,
             const double *ab, const int *ldab, const int *ipiv, double *b, const int *ldb,
             int *info, std::size_t trans_len);
}

namespace {

// Makes an empty record with zero sizes and no storage. Only KOVA_BAND_MAT_TYPE gets constructor,
// copy and clone callbacks in its header.
KovaBandMat *band_record(int type, const char *label) {
  KovaBandMat *BM = static_cast<KovaBandMat *>(std::malloc(sizeof(KovaBandMat)));
  if (BM == nullptr) return nullptr;
  const bool concrete = type == KOVA_BAND_MAT_TYPE;
  kova_object_set_header(
      &BM->object, type, label, KOVA_BAND_MAT_OBJECT_TYPE, &kova_band_mat_object_free,
      concrete ? reinterpret_cast<KovaNewFunc>(&kova_band_mat_new) : nullptr,
      concrete ? reinterpret_cast<KovaCopyFunc>(&kova_band_mat_copy) : nullptr,
      concrete ? reinterpret_cast<KovaCloneFunc>(&kova_band_mat_clone) : nullptr);
  BM->object.nref = 0;
  BM->m = BM->n = BM->nu = BM->nl = BM->m_band = BM->n_band = 0;
  BM->array = nullptr;
  return BM;
}

// Storage size in doubles, or -1 when it does not fit an int.
long long storage_size(int m_band, int n_band) {
  // The product is formed in 64 bits because two ints could overflow before the test: 70000 *
  // 40000 gives 2800000000, which is above INT_MAX and yields -1.
  const long long s = static_cast<long long>(m_band) * n_band;
  return s > INT_MAX ? -1 : s;
}

// Null also answers a zero or negative count, so a caller must look at the size before it reads
// null as a failed allocation.
double *alloc_doubles(long long n) {
  if (n <= 0) return nullptr;
  return static_cast<double *>(std::malloc(sizeof(double) * static_cast<std::size_t>(n)));
}

// Entry (i, j) lies in row nu + i - j of storage column j, which puts the main diagonal in row nu.
// With nu = 1 and m_band = 3, entry (2, 1) is at 2 + 1 * 3 = 5. Nothing is checked: a position
// outside the band can land on another entry.
inline std::size_t pos(const KovaBandMat *BM, int i, int j) {
  return static_cast<std::size_t>(BM->nu + i - j) +
         static_cast<std::size_t>(j) * static_cast<std::size_t>(BM->m_band);
}

// Visits every band entry (i, j): columns j < n, rows
// max(0, j - nu) <= i < min(m, j + nl + 1).
template <class F>
void band_visit(const KovaBandMat *BM, F f) {
  for (int j = 0; j < BM->n; j++) {
    // For a 4 x 4 matrix with nl = nu = 1, column 0 has rows 0 and 1, column 1 has rows 0 to 2,
    // and column 3 has rows 2 and 3. The clipping skips the unused corner slots of the storage.
    const int i0 = j - BM->nu > 0 ? j - BM->nu : 0;
    const int i1 = j + BM->nl + 1 < BM->m ? j + BM->nl + 1 : BM->m;
    for (int i = i0; i < i1; i++) f(i, j);
  }
}

template <class F>
void band_apply(KovaBandMat *BM, F f) {
  band_visit(BM, [&](int i, int j) { f(BM->array[pos(BM, i, j)]); });
}

// Walks the band of A and reads B at the same positions through B's own layout. nl, nu and m_band
// may differ, but the band of B has to cover that of A.
template <class F>
void band_apply2(KovaBandMat *A, const KovaBandMat *B, F f) {
  band_visit(A, [&](int i, int j) { f(A->array[pos(A, i, j)], B->array[pos(B, i, j)]); });
}

// Re-lays the storage with nl extra rows on top; 1 when allocation fails.
int enlarge(KovaBandMat *BM) {
  if (BM->array == nullptr) return 0;
  // With nl = nu = 1, m_band grows from 3 to 4 and entry (2, 1) moves from index 5 to 3 + 1 * 4 =
  // 7. nu keeps its value, since LAPACK adds the nl offset itself.
  const int new_mband = BM->m_band + BM->nl;
  const long long size = storage_size(new_mband, BM->n_band);
  if (size < 0) return 1;
  // calloc clears the new rows and the corner slots, which the copy below does not write.
  double *array =
      static_cast<double *>(std::calloc(static_cast<std::size_t>(size), sizeof(double)));
  if (array == nullptr) return 1;
  // The copy must finish before m_band changes, because pos still has to read the old layout.
  band_visit(BM, [&](int i, int j) {
    const std::size_t r = static_cast<std::size_t>(BM->nu + i - j);
    array[r + BM->nl + static_cast<std::size_t>(j) * new_mband] = BM->array[pos(BM, i, j)];
  });
  std::free(BM->array);
  BM->array = array;
  BM->m_band = new_mband;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

KovaBandMat *kova_band_mat_object_new(void) {
  return band_record(KOVA_BAND_MAT_OBJECT_TYPE, "KovaBandMatObject");
}

KovaBandMat *kova_band_mat_new(void) { return band_record(KOVA_BAND_MAT_TYPE, "KovaBandMat"); }

// A zero or negative m or n gives an empty record in which nl and nu are zero too. Otherwise the
// entries are left uninitialised for the caller to fill.
KovaBandMat *kova_band_mat_create(int m, int n, int nl, int nu) {
  if (nl < 0 || nu < 0) return nullptr;
  KovaBandMat *BM = kova_band_mat_new();
  if (BM == nullptr) return nullptr;
  if (m > 0 && n > 0 && kova_band_mat_resize(BM, m, n, nl, nu) != 0) {
    std::free(BM);
    return nullptr;
  }
  return BM;
}

KovaBandMat *kova_band_mat_create_from_mat(const KovaMat *A, int nl, int nu) {
  KovaBandMat *BM = kova_band_mat_create(A->m, A->n, nl, nu);
  if (BM == nullptr) return nullptr;
  // The dense matrix is row-major. Its entries outside the requested band are dropped.
  band_visit(BM, [&](int i, int j) { BM->array[pos(BM, i, j)] = A->array[i * A->n + j]; });
  return BM;
}

KovaBandMat *kova_band_mat_copy(const KovaBandMat *BM) {
  KovaBandMat *C = kova_band_mat_new();
  if (C == nullptr) return nullptr;
  // The whole storage block is copied rather than the band entries, so a widened or factorised
  // matrix keeps its extra rows.
  const long long size = storage_size(BM->m_band, BM->n_band);
  if (size > 0) {
    C->array = alloc_doubles(size);
    if (C->array == nullptr) {
      std::free(C);
      return nullptr;
    }
    std::memcpy(C->array, BM->array, sizeof(double) * static_cast<std::size_t>(size));
  }
  C->m = BM->m;
  C->n = BM->n;
  C->nu = BM->nu;
  C->nl = BM->nl;
  C->m_band = BM->m_band;
  C->n_band = BM->n_band;
  return C;
}

// Reuses the storage of dst when it is large enough; otherwise the new array is obtained before
// the old one is released. An empty source leaves dst without storage.
void kova_band_mat_clone(KovaBandMat *dst, const KovaBandMat *src) {
  if (dst == src) return;
  const long long need = storage_size(src->m_band, src->n_band);
  const long long have = storage_size(dst->m_band, dst->n_band);
  if (need > have || (need > 0 && dst->array == nullptr)) {
    double *array = alloc_doubles(need);
    // The lines below install and fill the array, so they depend on this call not returning.
    if (array == nullptr) kova_error_fatal("Allocation error", "kova_band_mat_clone");
    std::free(dst->array);
    dst->array = array;
  }
  if (need > 0)
    std::memcpy(dst->array, src->array, sizeof(double) * static_cast<std::size_t>(need));
  if (need == 0) {
    std::free(dst->array);
    dst->array = nullptr;
  }
  dst->m = src->m;
  dst->n = src->n;
  dst->nu = src->nu;
  dst->nl = src->nl;
  dst->m_band = src->m_band;
  dst->n_band = src->n_band;
}

// Sets a new shape without carrying entries over: a kept array still holds old numbers at
// positions that now mean something else. When 1 is returned the record is unchanged.
int kova_band_mat_resize(KovaBandMat *BM, int m, int n, int nl, int nu) {
  if (m < 0 || n < 0 || nl < 0 || nu < 0) return 1;
  if (m == 0 || n == 0) {
    std::free(BM->array);
    BM->array = nullptr;
    BM->m = BM->n = BM->nu = BM->nl = BM->m_band = BM->n_band = 0;
    return 0;
  }
  const long long need = storage_size(nl + 1 + nu, n);
  if (need < 0 || nl + 1 + nu <= 0) return 1;
  // Capacity is taken from the current sizes, so shrinking and then growing again allocates anew
  // even if the block was once large enough.
  const long long have = BM->array ? storage_size(BM->m_band, BM->n_band) : 0;
  if (have < need) {
    double *array = alloc_doubles(need);
    if (array == nullptr) return 1;
    std::free(BM->array);
    BM->array = array;
  }
  BM->m = m;
  BM->n = n;
  BM->nl = nl;
  BM->nu = nu;
  BM->m_band = nl + nu + 1;
  BM->n_band = n;
  return 0;
}

void kova_band_mat_free(KovaBandMat **BM) {
  if (BM == nullptr || *BM == nullptr) return;
  std::free((*BM)->array);
  std::free(*BM);
  *BM = nullptr;
}

// The argument is the address of the caller's pointer, not the record, so that the pointer can be
// cleared.
void kova_band_mat_object_free(void *BM) { kova_band_mat_free(static_cast<KovaBandMat **>(BM)); }

KovaMat *kova_band_mat_to_mat(const KovaBandMat *BM) {
  KovaMat *A = kova_mat_create_from_scalar(BM->m, BM->n, 0.0);
  if (A == nullptr) return nullptr;
  band_visit(BM, [&](int i, int j) { A->array[i * A->n + j] = BM->array[pos(BM, i, j)]; });
  return A;
}

void kova_band_mat_print_as_full(const KovaBandMat *BM) {
  KovaMat *A = kova_band_mat_to_mat(BM);
  if (A == nullptr) return;
  kova_mat_print_ivra(A);
  kova_mat_free(&A);
}

// ---------------------------------------------------------------- entries

double kova_band_mat_get(const KovaBandMat *BM, int i, int j) {
  // These are the row limits of band_visit, so a row outside the band reads as 0.0 without
  // touching the storage. j is not tested and must lie in 0 to n - 1.
  const int i0 = j - BM->nu > 0 ? j - BM->nu : 0;
  const int i1 = j + BM->nl + 1 < BM->m ? j + BM->nl + 1 : BM->m;
  if (i < i0 || i >= i1) return 0.0;
  return BM->array[pos(BM, i, j)];
}

// Makes no range test, so (i, j) must be inside the band. The pointer is invalid once the storage
// is replaced by a resize, a clone or a factorisation.
double *kova_band_mat_lget(KovaBandMat *BM, int i, int j) { return &BM->array[pos(BM, i, j)]; }

void kova_band_mat_set(KovaBandMat *BM, int i, int j, double x) { BM->array[pos(BM, i, j)] = x; }

void kova_band_mat_set_all(KovaBandMat *BM, double x) {
  band_apply(BM, [x](double &e) { e = x; });
}

// ---------------------------------------------------------------- arithmetic

void kova_band_mat_plus_scalar(KovaBandMat *BM, double x) {
  // Only band entries change; the implied zeros outside the band stay zero, here and in the other
  // scalar operations.
  band_apply(BM, [x](double &e) { e += x; });
}
void kova_band_mat_minus_scalar(KovaBandMat *BM, double x) {
  band_apply(BM, [x](double &e) { e -= x; });
}
void kova_band_mat_mult_scalar(KovaBandMat *BM, double x) {
  band_apply(BM, [x](double &e) { e *= x; });
}
void kova_band_mat_div_scalar(KovaBandMat *BM, double x) {
  band_apply(BM, [x](double &e) { e /= x; });
}
void kova_band_mat_plus_band_mat(KovaBandMat *A, const KovaBandMat *B) {
  band_apply2(A, B, [](double &a, double b) { a += b; });
}
void kova_band_mat_minus_band_mat(KovaBandMat *A, const KovaBandMat *B) {
  band_apply2(A, B, [](double &a, double b) { a -= b; });
}
void kova_band_mat_mult_band_mat_term(KovaBandMat *A, const KovaBandMat *B) {
  band_apply2(A, B, [](double &a, double b) { a *= b; });
}
void kova_band_mat_div_band_mat_term(KovaBandMat *A, const KovaBandMat *B) {
  band_apply2(A, B, [](double &a, double b) { a /= b; });
}
void kova_band_mat_map_inplace(KovaBandMat *BM, double (*f)(double)) {
  band_apply(BM, [f](double &e) { e = f(e); });
}
void kova_band_mat_map(KovaBandMat *dst, const KovaBandMat *src, double (*f)(double)) {
  // Cloning first gives dst the shape of src and leaves src untouched. If both are the same
  // record, the clone does nothing and this becomes the in-place map.
  kova_band_mat_clone(dst, src);
  kova_band_mat_map_inplace(dst, f);
}
void kova_band_mat_map_band_mat_inplace(KovaBandMat *A, const KovaBandMat *B,
                                        double (*f)(double, double)) {
  band_apply2(A, B, [f](double &a, double b) { a = f(a, b); });
}

// ---------------------------------------------------------------- products

void kova_band_mat_mult_vect_inplace(KovaVect *y, const KovaBandMat *BM, const KovaVect *x) {
  kova_vect_resize(y, BM->m);
  if (BM->m <= 0 || BM->n <= 0) return;
  const double one = 1.0, zero = 0.0;
  const int inc = 1;
  // With a zero beta, dgbmv_ overwrites y without reading it, so what the resize left there does
  // not matter.
  dgbmv_("N", &BM->m, &BM->n, &BM->nl, &BM->nu, &one, BM->array, &BM->m_band, x->array, &inc, &zero,
         y->array, &inc, 1);
}

void kova_band_mat_lAxpby(double l, const KovaBandMat *BM, const KovaVect *x, double mu,
                          KovaVect *y) {
  // Computes y = l * BM * x + mu * y. Only when mu is zero may y arrive with another size;
  // otherwise its old entries are used and it must already hold m of them.
  if (mu == 0.0) kova_vect_resize(y, BM->m);
  if (BM->m <= 0 || BM->n <= 0) return;
  const int inc = 1;
  dgbmv_("N", &BM->m, &BM->n, &BM->nl, &BM->nu, &l, BM->array, &BM->m_band, x->array, &inc, &mu,
         y->array, &inc, 1);
}

// ---------------------------------------------------------------- solves

void kova_band_mat_enlarge_for_lu(KovaBandMat *BM) {
  if (enlarge(BM) != 0) kova_error_fatal("Allocation error", "kova_band_mat_enlarge_for_lu");
}

void kova_band_mat_lu(KovaBandMat *BM, KovaVectInt *p) {
  if (BM->m != BM->n) kova_error_fatal("LU decomposition cannot be computed", "band_mat_lu");
  // Resizing p before the empty test gives an empty matrix an empty pivot list.
  if (kova_vect_int_resize(p, BM->m) != 0) kova_error_fatal("Allocation error", "band_mat_lu");
  if (BM->m == 0) return;
  if (enlarge(BM) != 0) kova_error_fatal("Allocation error", "band_mat_lu");
  int info = 0;
  dgbtrf_(&BM->m, &BM->m, &BM->nl, &BM->nu, BM->array, &BM->m_band, p->array, &info);
  // A positive info means an exactly zero pivot in U, so the matrix is singular.
  if (info != 0) kova_error_fatal("LU decomposition cannot be computed", "band_mat_lu");
}

// Replaces b by the solution and BM by its factors, and discards the pivots. For several
// right-hand sides, kova_band_mat_lu followed by kova_band_mat_lu_syslin factorises only once.
void kova_band_mat_syslin_inplace(KovaBandMat *BM, KovaVect *b) {
  if (BM->m != BM->n || b->size < BM->m) kova_error_fatal("Error code", "band_mat_lu");
  if (BM->m == 0) return;
  if (enlarge(BM) != 0) kova_error_fatal("Allocation error", "band_mat_lu");
  int *piv = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(BM->m)));
  if (piv == nullptr) kova_error_fatal("Allocation error", "band_mat_lu");
  const int nrhs = 1;
  int info = 0;
  // The size of b serves as its leading dimension, which LAPACK requires to be at least the order;
  // the first test ensures that.
  dgbsv_(&BM->m, &BM->nl, &BM->nu, &nrhs, BM->array, &BM->m_band, piv, b->array, &b->size, &info);
  std::free(piv);
  if (info != 0) kova_error_fatal("Error code", "band_mat_lu");
}

void kova_band_mat_syslin(KovaVect *x, KovaBandMat *BM, const KovaVect *b) {
  kova_vect_clone(x, b);
  kova_band_mat_syslin_inplace(BM, x);
}

void kova_band_mat_lu_syslin_inplace(const KovaBandMat *LU, const KovaVectInt *p, KovaVect *b) {
  if (LU->m == 0) return;
  // The m_band test rejects storage that was not widened for factors: with nl = nu = 1 they need 4
  // rows, while a plain band has 3.
  if (LU->m != LU->n || LU->m_band < 2 * LU->nl + LU->nu + 1 || p->size < LU->m || b->size < LU->m)
    kova_error_fatal("Error code", "band_mat_lu_syslin");
  const int nrhs = 1;
  int info = 0;
  dgbtrs_("N", &LU->m, &LU->nl, &LU->nu, &nrhs, LU->array, &LU->m_band, p->array, b->array,
          &b->size, &info, 1);
  if (info != 0) kova_error_fatal("Error code", "band_mat_lu_syslin");
}

void kova_band_mat_lu_syslin(KovaVect *x, const KovaBandMat *LU, const KovaVectInt *p,
                             const KovaVect *b) {
  // The solve overwrites its right-hand side, so it runs on a copy and b survives.
  kova_vect_clone(x, b);
  kova_band_mat_lu_syslin_inplace(LU, p, x);
}
