/*
 * Storage and linear algebra for tridiagonal matrices kept as three separate arrays: the diagonal
 * D, the superdiagonal DU and the subdiagonal DL. Matrix-vector products and linear solves are
 * handed to LAPACK, while entrywise arithmetic goes through one visitor template. A system can be
 * solved directly, which destroys the matrix, or factored once into a separate LU object that
 * leaves the matrix intact and serves repeated solves. Both object kinds follow the same scheme: a
 * record starts empty, arrays are attached by an all-or-nothing allocator, and the size field
 * governs how much of them is in use. A standalone sweep at the end solves systems whose three
 * diagonals are constant without building a matrix at all.
 */
#include "kova/kova_tridiag.h"

#include <cstdlib>
#include <cstring>

extern "C" {
// LAPACK routines are Fortran, so scalars are passed by address, and a routine taking a character
// argument also receives that string's length by value at the end.
void dlagtm_(const char *trans, const int *n, const int *nrhs, const double *alpha,
             const double *dl, const double *d, const double *du, const double *x, const int *ldx,
             const double *beta, double *b, const int *ldb, std::size_t trans_len);
void dgtsv_(const int *n, const int *nrhs, double *dl, double *d, double *du, double *b,
            const int *ldb, int *info);
void dgttrf_(const int *n, double *dl, double *d, double *du, double *du2, int *ipiv, int *info);
void dgttrs_(const char *trans, const int *n, const int *nrhs, const double *dl, const double *d,
             const double *du, const double *du2, const int *ipiv, double *b, const int *ldb,
             int *info, std::size_t trans_len);
}

namespace {

// A null result for n <= 0 is not a failure. A matrix of order 1 has no off-diagonals, so callers
// must test n before treating null as out of memory.
template <class T>
T *alloc_array(int n) {
  if (n <= 0) return nullptr;
  return static_cast<T *>(std::malloc(sizeof(T) * static_cast<std::size_t>(n)));
}

// The n > 0 guard matters because callers pass size - 1 or size - 2: for an empty matrix that is
// negative and would turn into a huge byte count once cast to size_t.
void copy_array(double *dst, const double *src, int n) {
  if (n > 0) std::memmove(dst, src, sizeof(double) * static_cast<std::size_t>(n));
}

// The new, copy and clone hooks are registered just for the concrete matrix type; a record
// labelled with the base object type gets null there, though both share the same free hook.
void tridiag_header(KovaTridiagMat *M, int type, const char *label) {
  const bool concrete = type == KOVA_TRIDIAG_MAT_TYPE;
  kova_object_set_header(
      &M->object, type, label, KOVA_TRIDIAG_MAT_OBJECT_TYPE, &kova_tridiag_mat_object_free,
      concrete ? reinterpret_cast<KovaNewFunc>(&kova_tridiag_mat_new) : nullptr,
      concrete ? reinterpret_cast<KovaCopyFunc>(&kova_tridiag_mat_copy) : nullptr,
      concrete ? reinterpret_cast<KovaCloneFunc>(&kova_tridiag_mat_clone) : nullptr);
  M->object.nref = 0;
}

KovaTridiagMat *tridiag_record(int type, const char *label) {
  KovaTridiagMat *M = static_cast<KovaTridiagMat *>(std::malloc(sizeof(KovaTridiagMat)));
  if (M == nullptr) return nullptr;
  tridiag_header(M, type, label);
  M->size = 0;
  M->D = M->DU = M->DL = nullptr;
  return M;
}

void tridiag_release_arrays(KovaTridiagMat *M) {
  std::free(M->D);
  std::free(M->DU);
  std::free(M->DL);
  M->D = M->DU = M->DL = nullptr;
  M->size = 0;
}

// Gives M fresh arrays for order n (n > 0); on failure M is left unchanged.
int tridiag_alloc_arrays(KovaTridiagMat *M, int n) {
  double *D = alloc_array<double>(n);
  double *DU = alloc_array<double>(n - 1);
  double *DL = alloc_array<double>(n - 1);
  if (D == nullptr || (n > 1 && (DU == nullptr || DL == nullptr))) {
    std::free(D);
    std::free(DU);
    std::free(DL);
    return 1;
  }
  tridiag_release_arrays(M);
  M->D = D;
  M->DU = DU;
  M->DL = DL;
  M->size = n;
  return 0;
}

// Visits every stored entry of A (and the matching entry of B when given) in
// the map order: D[i], DL[i], DU[i] for i < n-1, then D[n-1].
template <class F>
void tridiag_visit(KovaTridiagMat *A, const KovaTridiagMat *B, F f) {
  const int n = A->size;
  if (n <= 0) return;
  for (int i = 0; i < n - 1; i++) {
    f(A->D[i], B ? B->D[i] : 0.0);
    f(A->DL[i], B ? B->DL[i] : 0.0);
    f(A->DU[i], B ? B->DU[i] : 0.0);
  }
  f(A->D[n - 1], B ? B->D[n - 1] : 0.0);
}

void vect_scale(KovaVect *y, double a) {
  for (int k = 0; k < y->size; k++) y->array[k] *= a;
}

// Same scheme as tridiag_header, with the hooks of the factor type.
void lu_header(KovaTridiagMatLU *LU, int type, const char *label) {
  const bool concrete = type == KOVA_TRIDIAG_MAT_LU_TYPE;
  kova_object_set_header(
      &LU->object, type, label, KOVA_TRIDIAG_MAT_LU_OBJECT_TYPE, &kova_tridiag_mat_lu_object_free,
      concrete ? reinterpret_cast<KovaNewFunc>(&kova_tridiag_mat_lu_new) : nullptr,
      concrete ? reinterpret_cast<KovaCopyFunc>(&kova_tridiag_mat_lu_copy) : nullptr,
      concrete ? reinterpret_cast<KovaCloneFunc>(&kova_tridiag_mat_lu_clone) : nullptr);
  LU->object.nref = 0;
}

KovaTridiagMatLU *lu_record(int type, const char *label) {
  KovaTridiagMatLU *LU = static_cast<KovaTridiagMatLU *>(std::malloc(sizeof(KovaTridiagMatLU)));
  if (LU == nullptr) return nullptr;
  lu_header(LU, type, label);
  LU->size = 0;
  LU->D = LU->DU = LU->DU2 = LU->DL = nullptr;
  LU->ipiv = nullptr;
  return LU;
}

void lu_release_arrays(KovaTridiagMatLU *LU) {
  std::free(LU->D);
  std::free(LU->DU);
  std::free(LU->DU2);
  std::free(LU->DL);
  std::free(LU->ipiv);
  LU->D = LU->DU = LU->DU2 = LU->DL = nullptr;
  LU->ipiv = nullptr;
  LU->size = 0;
}

// Works like tridiag_alloc_arrays, with a second superdiagonal DU2 of length n - 2 and n pivot
// indices added. For n = 2, DU2 is legitimately null, hence the separate n > 2 test.
int lu_alloc_arrays(KovaTridiagMatLU *LU, int n) {
  double *D = alloc_array<double>(n);
  double *DU = alloc_array<double>(n - 1);
  double *DU2 = alloc_array<double>(n - 2);
  double *DL = alloc_array<double>(n - 1);
  int *ipiv = alloc_array<int>(n);
  if (D == nullptr || ipiv == nullptr || (n > 1 && (DU == nullptr || DL == nullptr)) ||
      (n > 2 && DU2 == nullptr)) {
    std::free(D);
    std::free(DU);
    std::free(DU2);
    std::free(DL);
    std::free(ipiv);
    return 1;
  }
  lu_release_arrays(LU);
  LU->D = D;
  LU->DU = DU;
  LU->DU2 = DU2;
  LU->DL = DL;
  LU->ipiv = ipiv;
  LU->size = n;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

KovaTridiagMat *kova_tridiag_mat_object_new(void) {
  return tridiag_record(KOVA_TRIDIAG_MAT_OBJECT_TYPE, "KovaTridiagMatObject");
}

KovaTridiagMat *kova_tridiag_mat_new(void) {
  return tridiag_record(KOVA_TRIDIAG_MAT_TYPE, "KovaTridiagMat");
}

// For n <= 0 this yields a valid empty matrix, not null. For n > 0 the entries are uninitialised
// and the caller has to fill them.
KovaTridiagMat *kova_tridiag_mat_create(int n) {
  KovaTridiagMat *M = kova_tridiag_mat_new();
  if (M == nullptr) return nullptr;
  if (n > 0 && tridiag_alloc_arrays(M, n) != 0) {
    // The failed allocator attached nothing to M, so releasing the record alone is enough.
    std::free(M);
    return nullptr;
  }
  return M;
}

KovaTridiagMat *kova_tridiag_mat_create_from_scalar(int n, double x) {
  return kova_tridiag_mat_create_from_two_scalar(n, x, x);
}

KovaTridiagMat *kova_tridiag_mat_create_from_two_scalar(int n, double x, double y) {
  KovaTridiagMat *M = kova_tridiag_mat_create(n);
  if (M == nullptr) return nullptr;
  // The loops use M->size instead of n because a negative n has become size 0 here.
  for (int i = 0; i < M->size; i++) M->D[i] = x;
  for (int i = 0; i < M->size - 1; i++) M->DU[i] = M->DL[i] = y;
  return M;
}

KovaTridiagMat *kova_tridiag_mat_create_from_ptr(int n, const double *DL, const double *D,
                                                 const double *DU) {
  KovaTridiagMat *M = kova_tridiag_mat_create(n);
  if (M == nullptr) return nullptr;
  copy_array(M->D, D, M->size);
  copy_array(M->DU, DU, M->size - 1);
  copy_array(M->DL, DL, M->size - 1);
  return M;
}

// Takes the order from A's row count and drops whatever lies off the three diagonals. A needs at
// least as many columns as rows, or the reads leave the row they belong to.
KovaTridiagMat *kova_tridiag_mat_create_from_mat(const KovaMat *A) {
  KovaTridiagMat *M = kova_tridiag_mat_create(A->m);
  if (M == nullptr) return nullptr;
  const int n = M->size;
  // A is stored row by row with stride A->n. For a 3 x 3 matrix and i = 1, D comes from index 4,
  // DU from index 5 and DL from index 7.
  for (int i = 0; i < n; i++) M->D[i] = A->array[i * A->n + i];
  for (int i = 0; i < n - 1; i++) {
    M->DU[i] = A->array[i * A->n + i + 1];
    M->DL[i] = A->array[(i + 1) * A->n + i];
  }
  return M;
}

// Starts from a zero matrix, so just the three diagonals need writing.
KovaMat *kova_tridiag_mat_to_mat(const KovaTridiagMat *M) {
  const int n = M->size;
  KovaMat *A = kova_mat_create_from_zero(n, n);
  if (A == nullptr) return nullptr;
  for (int i = 0; i < n; i++) A->array[i * n + i] = M->D[i];
  for (int i = 0; i < n - 1; i++) {
    A->array[i * n + i + 1] = M->DU[i];
    A->array[(i + 1) * n + i] = M->DL[i];
  }
  return A;
}

KovaTridiagMat *kova_tridiag_mat_copy(const KovaTridiagMat *M) {
  return kova_tridiag_mat_create_from_ptr(M->size, M->DL, M->D, M->DU);
}

void kova_tridiag_mat_clone(KovaTridiagMat *dst, const KovaTridiagMat *src) {
  if (dst == src) return;
  if (kova_tridiag_mat_resize(dst, src->size) != 0)
    kova_error_fatal("Allocation error", "kova_tridiag_mat_clone");
  copy_array(dst->D, src->D, src->size);
  copy_array(dst->DU, src->DU, src->size - 1);
  copy_array(dst->DL, src->DL, src->size - 1);
}

// Shrinking keeps the buffers and the leading entries; growing replaces the buffers and loses the
// contents. The former capacity is not remembered: going from 5 to 3 and then to 4 reallocates,
// even though the old arrays would have held 4. Returns nonzero for a negative order or a failed
// allocation.
int kova_tridiag_mat_resize(KovaTridiagMat *M, int n) {
  if (n < 0) return 1;
  if (n == 0) {
    tridiag_release_arrays(M);
    return 0;
  }
  if (n <= M->size) {
    M->size = n;
    return 0;
  }
  return tridiag_alloc_arrays(M, n);
}

void kova_tridiag_mat_free(KovaTridiagMat **M) {
  if (M == nullptr || *M == nullptr) return;
  tridiag_release_arrays(*M);
  std::free(*M);
  *M = nullptr;
}

// The argument is the address of the matrix pointer, not the matrix itself, so that the caller's
// pointer can be reset to null.
void kova_tridiag_mat_object_free(void *M) {
  kova_tridiag_mat_free(static_cast<KovaTridiagMat **>(M));
}

// ---------------------------------------------------------------- entries

double kova_tridiag_mat_get(const KovaTridiagMat *M, int i, int d) {
  switch (d) {
    case 0:
      return M->D[i];
    case 1:
      return M->DU[i];
    case -1:
      return M->DL[i - 1];
    default:
      return 0.0;
  }
}

double *kova_tridiag_mat_lget(KovaTridiagMat *M, int i, int d) {
  switch (d) {
    case 0:
      return &M->D[i];
    case 1:
      return &M->DU[i];
    case -1:
      return &M->DL[i - 1];
    default:
      return nullptr;
  }
}

// Offsets outside the three diagonals have no storage, so writing to them is silently ignored.
void kova_tridiag_mat_set(KovaTridiagMat *M, int i, int d, double x) {
  double *e = kova_tridiag_mat_lget(M, i, d);
  if (e != nullptr) *e = x;
}

// ---------------------------------------------------------------- arithmetic

void kova_tridiag_mat_plus_scalar(KovaTridiagMat *M, double x) {
  tridiag_visit(M, nullptr, [x](double &e, double) { e += x; });
}
void kova_tridiag_mat_minus_scalar(KovaTridiagMat *M, double x) {
  tridiag_visit(M, nullptr, [x](double &e, double) { e -= x; });
}
void kova_tridiag_mat_mult_scalar(KovaTridiagMat *M, double x) {
  tridiag_visit(M, nullptr, [x](double &e, double) { e *= x; });
}
void kova_tridiag_mat_div_scalar(KovaTridiagMat *M, double x) {
  tridiag_visit(M, nullptr, [x](double &e, double) { e /= x; });
}
void kova_tridiag_mat_plus_tridiag_mat(KovaTridiagMat *A, const KovaTridiagMat *B) {
  tridiag_visit(A, B, [](double &a, double b) { a += b; });
}
void kova_tridiag_mat_minus_tridiag_mat(KovaTridiagMat *A, const KovaTridiagMat *B) {
  tridiag_visit(A, B, [](double &a, double b) { a -= b; });
}
// This is the entry-by-entry product, not the matrix product, which would in general have five
// diagonals.
void kova_tridiag_mat_mult_tridiag_mat_term(KovaTridiagMat *A, const KovaTridiagMat *B) {
  tridiag_visit(A, B, [](double &a, double b) { a *= b; });
}
void kova_tridiag_mat_div_tridiag_mat_term(KovaTridiagMat *A, const KovaTridiagMat *B) {
  tridiag_visit(A, B, [](double &a, double b) { a /= b; });
}
void kova_tridiag_mat_map_inplace(KovaTridiagMat *M, double (*f)(double)) {
  tridiag_visit(M, nullptr, [f](double &e, double) { e = f(e); });
}
void kova_tridiag_mat_map_tridiag_mat_inplace(KovaTridiagMat *A, const KovaTridiagMat *B,
                                              double (*f)(double, double)) {
  tridiag_visit(A, B, [f](double &a, double b) { a = f(a, b); });
}

// ---------------------------------------------------------------- products

// y := M x + beta y with beta in {0, 1}; y already has x's size.
static void tridiag_gemv(const KovaTridiagMat *M, const KovaVect *x, double beta, KovaVect *y) {
  const int n = M->size;
  if (n <= 0) {
    if (beta == 0.0) kova_vect_set_zero(y);
    return;
  }
  const int nrhs = 1;
  const double alpha = 1.0;
  // dlagtm supports just 0, 1 and -1 as alpha and beta, so other factors have to be applied to y
  // by the caller, as kova_tridiag_mat_lAxpby does.
  dlagtm_("N", &n, &nrhs, &alpha, M->DL, M->D, M->DU, x->array, &n, &beta, y->array, &n, 1);
}

void kova_tridiag_mat_mult_vect_inplace(KovaVect *y, const KovaTridiagMat *M, const KovaVect *x) {
  kova_vect_resize(y, x->size);
  tridiag_gemv(M, x, 0.0, y);
}

KovaVect *kova_tridiag_mat_mult_vect(const KovaTridiagMat *M, const KovaVect *x) {
  KovaVect *y = kova_vect_create(x->size);
  if (y == nullptr) return nullptr;
  tridiag_gemv(M, x, 0.0, y);
  return y;
}

// Computes y := l M x + mu y. When mu is 0, y is resized and overwritten without its old values
// being used; otherwise it must already have x's size.
void kova_tridiag_mat_lAxpby(double l, const KovaTridiagMat *M, const KovaVect *x, double mu,
                             KovaVect *y) {
  if (l == 0.0) {
    if (mu == 0.0) {
      kova_vect_resize(y, x->size);
      kova_vect_set_zero(y);
    } else {
      vect_scale(y, mu);
    }
    return;
  }
  double factor;
  if (mu == 0.0) {
    kova_vect_resize(y, x->size);
    factor = 0.0;
  } else {
    factor = 1.0;
    // Uses l M x + mu y = l (M x + (mu / l) y) to keep the LAPACK factors at 0 or 1. With l = 2
    // and mu = 6, y is first scaled by 3, M x is added, and the final scaling by 2 gives 2 M x + 6
    // y.
    const double mu2 = (l != 1.0) ? mu / l : mu;
    if (mu2 != 1.0) vect_scale(y, mu2);
  }
  tridiag_gemv(M, x, factor, y);
  if (l != 1.0) vect_scale(y, l);
}

// Computes the product of x transposed, M and y without a temporary vector. The order is taken
// from x, so M and y must be at least that large.
double kova_tridiag_mat_scalar_prod(const KovaTridiagMat *M, const KovaVect *x, const KovaVect *y) {
  const int n = x->size;
  if (n <= 0) return 0.0;
  const double *D = M->D, *DU = M->DU, *DL = M->DL, *X = x->array, *Y = y->array;
  // The first and last rows have one neighbour each and are handled apart from the loop. Order 1
  // has no off-diagonals, so it must return before DU[0] and DL[n - 2] are touched.
  if (n == 1) return X[0] * (D[0] * Y[0]);
  const double first = X[0] * (DU[0] * Y[1] + D[0] * Y[0]);
  const double last = X[n - 1] * (D[n - 1] * Y[n - 1] + DL[n - 2] * Y[n - 2]);
  double middle = 0.0;
  for (int i = 1; i < n - 1; i++)
    middle += X[i] * (DU[i] * Y[i + 1] + (D[i] * Y[i] + DL[i - 1] * Y[i - 1]));
  return last + (middle + first);
}

// fmt must consume exactly one double, as it is applied to one element at a time. A length of zero
// or less still prints the newline.
static void fprint_line(FILE *stream, const double *a, int len, const char *fmt) {
  for (int k = 0; k < len; k++) {
    if (k > 0) std::fputs(", ", stream);
    std::fprintf(stream, fmt, a[k]);
  }
  std::fputc('\n', stream);
}

void kova_tridiag_mat_fprint(FILE *stream, const KovaTridiagMat *M) {
  const int n = M->size;
  fprint_line(stream, M->DL, n - 1, "%f");
  fprint_line(stream, M->D, n, "%f ");
  fprint_line(stream, M->DU, n - 1, "%f ");
}

void kova_tridiag_mat_print(const KovaTridiagMat *M) { kova_tridiag_mat_fprint(stdout, M); }

// Returns 0 on success, with the solution in the first n entries of b, and 1 if b is too short or
// the solve fails, for instance on an exactly singular matrix.
int kova_tridiag_mat_syslin_inplace(KovaTridiagMat *M, KovaVect *b) {
  const int n = M->size;
  if (n <= 0) return 0;
  if (b->size < n) return 1;
  const int nrhs = 1;
  int info = 0;
  // dgtsv eliminates inside the arrays it is given, so afterwards M holds remnants of the
  // factorisation and can't be used as the original matrix. To solve again with the same matrix,
  // factor it with kova_tridiag_mat_lu_compute instead.
  dgtsv_(&n, &nrhs, M->DL, M->D, M->DU, b->array, &n, &info);
  return info != 0 ? 1 : 0;
}

// b is preserved, but M is still overwritten by the elimination. x receives a copy of b first, so
// on failure it does not hold a solution.
int kova_tridiag_mat_syslin(KovaVect *x, KovaTridiagMat *M, const KovaVect *b) {
  kova_vect_clone(x, b);
  return kova_tridiag_mat_syslin_inplace(M, x);
}

// ---------------------------------------------------------------- LU factors

KovaTridiagMatLU *kova_tridiag_mat_lu_object_new(void) {
  return lu_record(KOVA_TRIDIAG_MAT_LU_OBJECT_TYPE, "KovaTridiagMatLUObject");
}

KovaTridiagMatLU *kova_tridiag_mat_lu_new(void) {
  return lu_record(KOVA_TRIDIAG_MAT_LU_TYPE, "KovaTridiagMatLU");
}

KovaTridiagMatLU *kova_tridiag_mat_lu_create(int n) {
  KovaTridiagMatLU *LU = kova_tridiag_mat_lu_new();
  if (LU == nullptr) return nullptr;
  if (n > 0 && lu_alloc_arrays(LU, n) != 0) {
    std::free(LU);
    return nullptr;
  }
  return LU;
}

// Follows the same shrink, grow and zero rules as kova_tridiag_mat_resize.
int kova_tridiag_mat_lu_resize(KovaTridiagMatLU *LU, int n) {
  if (n < 0) return 1;
  if (n == 0) {
    lu_release_arrays(LU);
    return 0;
  }
  if (n <= LU->size) {
    LU->size = n;
    return 0;
  }
  return lu_alloc_arrays(LU, n);
}

void kova_tridiag_mat_lu_clone(KovaTridiagMatLU *dst, const KovaTridiagMatLU *src) {
  if (dst == src) return;
  if (kova_tridiag_mat_lu_resize(dst, src->size) != 0)
    kova_error_fatal("Allocation error", "kova_tridiag_mat_lu_clone");
  const int n = src->size;
  copy_array(dst->D, src->D, n);
  copy_array(dst->DU, src->DU, n - 1);
  copy_array(dst->DU2, src->DU2, n - 2);
  copy_array(dst->DL, src->DL, n - 1);
  // The pivots are integers, so copy_array, which handles doubles, can't be used for them.
  if (n > 0) std::memmove(dst->ipiv, src->ipiv, sizeof(int) * static_cast<std::size_t>(n));
}

KovaTridiagMatLU *kova_tridiag_mat_lu_copy(const KovaTridiagMatLU *src) {
  KovaTridiagMatLU *LU = kova_tridiag_mat_lu_create(src->size);
  // The new object already has src's size, so the resize inside the clone allocates nothing.
  if (LU != nullptr) kova_tridiag_mat_lu_clone(LU, src);
  return LU;
}

void kova_tridiag_mat_lu_free(KovaTridiagMatLU **LU) {
  if (LU == nullptr || *LU == nullptr) return;
  lu_release_arrays(*LU);
  std::free(*LU);
  *LU = nullptr;
}

void kova_tridiag_mat_lu_object_free(void *LU) {
  kova_tridiag_mat_lu_free(static_cast<KovaTridiagMatLU **>(LU));
}

// Factors a copy of M's diagonals, leaving M unchanged, and reuses LU's arrays when they are large
// enough. LU is modified even when the factorisation fails, so its previous factors are gone in
// that case.
int kova_tridiag_mat_lu_compute(KovaTridiagMatLU *LU, const KovaTridiagMat *M) {
  const int n = M->size;
  if (kova_tridiag_mat_lu_resize(LU, n) != 0)
    return kova_error_soft("LU decomposition cannot be computed", "kova_tridiag_mat_lu_compute");
  if (n == 0) return 0;
  copy_array(LU->D, M->D, n);
  copy_array(LU->DU, M->DU, n - 1);
  copy_array(LU->DL, M->DL, n - 1);
  int info = 0;
  // DU2 and ipiv are pure outputs: row interchanges can create a second superdiagonal in the upper
  // factor. A positive info means an exactly zero pivot, which would lead to a division by zero
  // when solving.
  dgttrf_(&n, LU->DL, LU->D, LU->DU, LU->DU2, LU->ipiv, &info);
  if (info != 0)
    return kova_error_soft("LU decomposition cannot be computed", "kova_tridiag_mat_lu_compute");
  return 0;
}

// The factors are read but not changed, so one LU object can serve any number of right-hand sides.
// It must have been filled by a successful kova_tridiag_mat_lu_compute.
int kova_tridiag_mat_lu_syslin_inplace(const KovaTridiagMatLU *LU, KovaVect *b) {
  const int n = LU->size;
  if (n <= 0) return 0;
  if (b->size < n) return 1;
  const int nrhs = 1;
  int info = 0;
  dgttrs_("N", &n, &nrhs, LU->DL, LU->D, LU->DU, LU->DU2, LU->ipiv, b->array, &n, &info, 1);
  return info != 0 ? 1 : 0;
}

int kova_tridiag_mat_lu_syslin(KovaVect *x, const KovaTridiagMatLU *LU, const KovaVect *b) {
  kova_vect_clone(x, b);
  return kova_tridiag_mat_lu_syslin_inplace(LU, x);
}

// ---------------------------------------------------------------- sweep

void kova_progonka(const KovaVect *rhs, KovaVect *x, double a, double b, double c) {
  const int n = rhs->size;
  if (n <= 0) return;
  double *w = static_cast<double *>(std::malloc(sizeof(double) * static_cast<std::size_t>(n)));
  if (w == nullptr) kova_error_fatal("Allocation error", "kova_progonka");
  double *X = x->array;
  const double *R = rhs->array;
  w[0] = b;
  if (b == 0.0) kova_error_fatal("division by zero", "kova_progonka");
  X[0] = R[0];
  // The forward pass removes the subdiagonal, leaving the modified pivots in w and the modified
  // right-hand side in X. With a = 1, b = 2, c = 1 and rhs (4, 5), w becomes (2, 1.5) and X
  // becomes (4, 3).
  for (int i = 1; i < n; i++) {
    const double r = a / w[i - 1];
    w[i] = b - r * c;
    if (w[i] == 0.0) kova_error_fatal("division by zero", "kova_progonka");
    X[i] = R[i] - r * X[i - 1];
  }
  // Back substitution has to run from the last row up, because each row needs the finished value
  // below it. In the same example X[1] = 3 / 1.5 = 2, then X[0] = (4 - 1 * 2) / 2 = 1.
  X[n - 1] /= w[n - 1];
  for (int k = n - 2; k >= 0; k--) X[k] = (X[k] - c * X[k + 1]) / w[k];
  std::free(w);
}
