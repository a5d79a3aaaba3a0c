// Internal to the dense linear algebra sources: prototypes of the LAPACK and
// BLAS routines they call (Fortran interface: every argument by address,
// 32-bit integers, one hidden length per character argument, appended at the
// end), type-generic wrappers over the real and complex twins, and small
// helpers on row-major arrays.
//
// The reference LAPACK stops the process when a routine is handed an illegal
// argument, so callers check orders and leading dimensions before every call:
// orders >= 0, leading dimensions >= 1, workspace lengths >= 1.
#ifndef KOVA_LAPACK_DECL_H
#define KOVA_LAPACK_DECL_H

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "kova/kova_complex.h"
#include "kova/kova_matrix.h"
#include "kova/kova_object.h"
#include "kova/kova_vector.h"

extern "C" {
// Cholesky, plain and pivoted.
void dpotrf_(const char *uplo, const int *n, double *a, const int *lda, int *info, std::size_t);
void zpotrf_(const char *uplo, const int *n, dcomplex *a, const int *lda, int *info, std::size_t);
void dpstrf_(const char *uplo, const int *n, double *a, const int *lda, int *piv, int *rank,
             const double *tol, double *work, int *info, std::size_t);
void zpstrf_(const char *uplo, const int *n, dcomplex *a, const int *lda, int *piv, int *rank,
             const double *tol, double *work, int *info, std::size_t);
void dpotrs_(const char *uplo, const int *n, const int *nrhs, const double *a, const int *lda,
             double *b, const int *ldb, int *info, std::size_t);
void zpotrs_(const char *uplo, const int *n, const int *nrhs, const dcomplex *a, const int *lda,
             dcomplex *b, const int *ldb, int *info, std::size_t);
void dpotri_(const char *uplo, const int *n, double *a, const int *lda, int *info, std::size_t);
void zpotri_(const char *uplo, const int *n, dcomplex *a, const int *lda, int *info, std::size_t);

// LU.
void dgetrf_(const int *m, const int *n, double *a, const int *lda, int *ipiv, int *info);
void zgetrf_(const int *m, const int *n, dcomplex *a, const int *lda, int *ipiv, int *info);
void dgetrs_(const char *trans, const int *n, const int *nrhs, const double *a, const int *lda,
             const int *ipiv, double *b, const int *ldb, int *info, std::size_t);
void zgetrs_(const char *trans, const int *n, const int *nrhs, const dcomplex *a, const int *lda,
             const int *ipiv, dcomplex *b, const int *ldb, int *info, std::size_t);
void dgetri_(const int *n, double *a, const int *lda, const int *ipiv, double *work,
             const int *lwork, int *info);
void zgetri_(const int *n, dcomplex *a, const int *lda, const int *ipiv, dcomplex *work,
             const int *lwork, int *info);

// Triangular.
void dtrtrs_(const char *uplo, const char *trans, const char *diag, const int *n, const int *nrhs,
             const double *a, const int *lda, double *b, const int *ldb, int *info, std::size_t,
             std::size_t, std::size_t);
void ztrtrs_(const char *uplo, const char *trans, const char *diag, const int *n, const int *nrhs,
             const dcomplex *a, const int *lda, dcomplex *b, const int *ldb, int *info, std::size_t,
             std::size_t, std::size_t);
void dtrtri_(const char *uplo, const char *diag, const int *n, double *a, const int *lda, int *info,
             std::size_t, std::size_t);
void ztrtri_(const char *uplo, const char *diag, const int *n, dcomplex *a, const int *lda,
             int *info, std::size_t, std::size_t);

// QR.
void dgeqrf_(const int *m, const int *n, double *a, const int *lda, double *tau, double *work,
             const int *lwork, int *info);
void dgeqp3_(const int *m, const int *n, double *a, const int *lda, int *jpvt, double *tau,
             double *work, const int *lwork, int *info);
void dorgqr_(const int *m, const int *n, const int *k, double *a, const int *lda, const double *tau,
             double *work, const int *lwork, int *info);

// Eigenproblems.
void dsyev_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
            double *work, const int *lwork, int *info, std::size_t, std::size_t);
void zheev_(const char *jobz, const char *uplo, const int *n, dcomplex *a, const int *lda,
            double *w, dcomplex *work, const int *lwork, double *rwork, int *info, std::size_t,
            std::size_t);
void dgeev_(const char *jobvl, const char *jobvr, const int *n, double *a, const int *lda,
            double *wr, double *wi, double *vl, const int *ldvl, double *vr, const int *ldvr,
            double *work, const int *lwork, int *info, std::size_t, std::size_t);
void zgeev_(const char *jobvl, const char *jobvr, const int *n, dcomplex *a, const int *lda,
            dcomplex *w, dcomplex *vl, const int *ldvl, dcomplex *vr, const int *ldvr,
            dcomplex *work, const int *lwork, double *rwork, int *info, std::size_t, std::size_t);

// Least squares by complete orthogonal factorisation.
void dgelsy_(const int *m, const int *n, const int *nrhs, double *a, const int *lda, double *b,
             const int *ldb, int *jpvt, const double *rcond, int *rank, double *work,
             const int *lwork, int *info);

double dlamch_(const char *cmach, std::size_t);

// BLAS products.
void dgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k,
            const double *alpha, const double *a, const int *lda, const double *b, const int *ldb,
            const double *beta, double *c, const int *ldc, std::size_t, std::size_t);
void zgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k,
            const dcomplex *alpha, const dcomplex *a, const int *lda, const dcomplex *b,
            const int *ldb, const dcomplex *beta, dcomplex *c, const int *ldc, std::size_t,
            std::size_t);
void dgemv_(const char *trans, const int *m, const int *n, const double *alpha, const double *a,
            const int *lda, const double *x, const int *incx, const double *beta, double *y,
            const int *incy, std::size_t);
}

namespace kova_lapack {

// Leading dimension for an order n: LAPACK refuses 0 even for empty arrays.
inline int ld(int n) { return n > 1 ? n : 1; }

// Workspace length from the first element a query returned (complex: its
// real part), truncated to an int and never below `least`.
inline int work_length(double w, int least) {
  int len = (w > 2147483647.0) ? 2147483647 : static_cast<int>(w);
  if (len < least) len = least;
  if (len < 1) len = 1;
  return len;
}
inline int work_length(dcomplex w, int least) { return work_length(w.r, least); }

// Real and complex twins of the routines, selected by the entry type.
template <class T>
struct Routines;

template <>
struct Routines<double> {
  static void potrf(const char *u, int n, double *a, int lda, int *info) {
    dpotrf_(u, &n, a, &lda, info, 1);
  }
  static void pstrf(const char *u, int n, double *a, int lda, int *piv, int *rank, double tol,
                    double *work, int *info) {
    dpstrf_(u, &n, a, &lda, piv, rank, &tol, work, info, 1);
  }
  static void potrs(const char *u, int n, int nrhs, const double *a, int lda, double *b, int ldb,
                    int *info) {
    dpotrs_(u, &n, &nrhs, a, &lda, b, &ldb, info, 1);
  }
  static void potri(const char *u, int n, double *a, int lda, int *info) {
    dpotri_(u, &n, a, &lda, info, 1);
  }
  static void getrf(int m, int n, double *a, int lda, int *ipiv, int *info) {
    dgetrf_(&m, &n, a, &lda, ipiv, info);
  }
  static void getrs(const char *t, int n, int nrhs, const double *a, int lda, const int *ipiv,
                    double *b, int ldb, int *info) {
    dgetrs_(t, &n, &nrhs, a, &lda, ipiv, b, &ldb, info, 1);
  }
  static void getri(int n, double *a, int lda, const int *ipiv, double *work, int lwork,
                    int *info) {
    dgetri_(&n, a, &lda, ipiv, work, &lwork, info);
  }
  static void trtrs(const char *u, const char *t, const char *d, int n, int nrhs, const double *a,
                    int lda, double *b, int ldb, int *info) {
    dtrtrs_(u, t, d, &n, &nrhs, a, &lda, b, &ldb, info, 1, 1, 1);
  }
  static void trtri(const char *u, const char *d, int n, double *a, int lda, int *info) {
    dtrtri_(u, d, &n, a, &lda, info, 1, 1);
  }
  static void gemm(const char *ta, const char *tb, int m, int n, int k, double alpha,
                   const double *a, int lda, const double *b, int ldb, double beta, double *c,
                   int ldc) {
    dgemm_(ta, tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
  }
};

template <>
struct Routines<dcomplex> {
  static void potrf(const char *u, int n, dcomplex *a, int lda, int *info) {
    zpotrf_(u, &n, a, &lda, info, 1);
  }
  static void pstrf(const char *u, int n, dcomplex *a, int lda, int *piv, int *rank, double tol,
                    double *work, int *info) {
    zpstrf_(u, &n, a, &lda, piv, rank, &tol, work, info, 1);
  }
  static void potrs(const char *u, int n, int nrhs, const dcomplex *a, int lda, dcomplex *b,
                    int ldb, int *info) {
    zpotrs_(u, &n, &nrhs, a, &lda, b, &ldb, info, 1);
  }
  static void potri(const char *u, int n, dcomplex *a, int lda, int *info) {
    zpotri_(u, &n, a, &lda, info, 1);
  }
  static void getrf(int m, int n, dcomplex *a, int lda, int *ipiv, int *info) {
    zgetrf_(&m, &n, a, &lda, ipiv, info);
  }
  static void getrs(const char *t, int n, int nrhs, const dcomplex *a, int lda, const int *ipiv,
                    dcomplex *b, int ldb, int *info) {
    zgetrs_(t, &n, &nrhs, a, &lda, ipiv, b, &ldb, info, 1);
  }
  static void getri(int n, dcomplex *a, int lda, const int *ipiv, dcomplex *work, int lwork,
                    int *info) {
    zgetri_(&n, a, &lda, ipiv, work, &lwork, info);
  }
  static void trtrs(const char *u, const char *t, const char *d, int n, int nrhs, const dcomplex *a,
                    int lda, dcomplex *b, int ldb, int *info) {
    ztrtrs_(u, t, d, &n, &nrhs, a, &lda, b, &ldb, info, 1, 1, 1);
  }
  static void trtri(const char *u, const char *d, int n, dcomplex *a, int lda, int *info) {
    ztrtri_(u, d, &n, a, &lda, info, 1, 1);
  }
  static void gemm(const char *ta, const char *tb, int m, int n, int k, dcomplex alpha,
                   const dcomplex *a, int lda, const dcomplex *b, int ldb, dcomplex beta,
                   dcomplex *c, int ldc) {
    zgemm_(ta, tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
  }
};

// Records of each entry type.
template <class T>
struct Rec;
template <>
struct Rec<double> {
  using Mat = KovaMat;
  using Vec = KovaVect;
};
template <>
struct Rec<dcomplex> {
  using Mat = KovaMatComplex;
  using Vec = KovaVectComplex;
};

inline double conj_of(double x) { return x; }
inline dcomplex conj_of(dcomplex z) { return dcomplex{z.r, -z.i}; }
template <class T>
inline T zero() {
  return T{};
}
template <class T>
inline T unit();
template <>
inline double unit<double>() {
  return 1.0;
}
template <>
inline dcomplex unit<dcomplex>() {
  return dcomplex{1.0, 0.0};
}

template <class T>
inline void conjugate(T *a, std::size_t len) {
  for (std::size_t k = 0; k < len; k++) a[k] = conj_of(a[k]);
}

// In-place transposition of a square row-major n x n array.
template <class T>
inline void sq_transpose(T *a, int n) {
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      T t = a[i * n + j];
      a[i * n + j] = a[j * n + i];
      a[j * n + i] = t;
    }
}

// dst (n x m) := transpose of src (m x n), both row-major.
template <class T>
inline void transpose_into(T *dst, const T *src, int m, int n) {
  for (int i = 0; i < m; i++)
    for (int j = 0; j < n; j++) dst[j * m + i] = src[i * n + j];
}

// Row-major C (m x n) := alpha * A (m x k) * B (k x n) + beta * C. Column-major
// routines see the transposes, so they compute Cᵀ = Bᵀ·Aᵀ.
template <class T>
inline void gemm_rm(int m, int n, int k, T alpha, const T *a, const T *b, T beta, T *c) {
  if (m <= 0 || n <= 0) return;
  if (k <= 0) {
    for (int q = 0; q < m * n; q++) c[q] = T{};
    return;
  }
  Routines<T>::gemm("N", "N", n, m, k, alpha, b, ld(n), a, ld(k), beta, c, ld(n));
}

// Resizes a matrix to m x n and reports whether it now has that shape (a view
// cannot change its size, and an allocation may fail).
template <class M>
inline bool fit(M *mat, int m, int n) {
  kova_mat_object_resize(mat, m, n);
  if (m <= 0 || n <= 0) return mat->mn == 0;
  return mat->m == m && mat->n == n;
}
inline bool fit_vect(void *v, int n) {
  kova_vect_object_resize(v, n);
  return static_cast<KovaVectObject *>(v)->size == (n > 0 ? n : 0);
}

// Owned scratch array of len entries, released on scope exit.
template <class T>
struct Buffer {
  T *p = nullptr;
  explicit Buffer(std::size_t len) {
    p = static_cast<T *>(std::malloc(sizeof(T) * (len > 0 ? len : 1)));
  }
  ~Buffer() { std::free(p); }
  Buffer(const Buffer &) = delete;
  Buffer &operator=(const Buffer &) = delete;
  bool ok() const { return p != nullptr; }
};

}  // namespace kova_lapack

#endif
