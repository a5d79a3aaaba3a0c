// Shared helpers of the dense linear algebra tests: fixed-seed random
// matrices, plain-loop products and norms (independent of the library's own
// products), and owning wrappers that free on scope exit.
#ifndef QUORVEL_TESTS_KOVA_LINALG_LINALG_TEST_UTIL_H
#define QUORVEL_TESTS_KOVA_LINALG_LINALG_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kova/kova_complex.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_object.h"
#include "kova/kova_vector.h"

namespace lt {

// Gives the linear algebra tests their inputs, ownership and error measures. Constructors wrap
// library objects in unique_ptr types whose deleters call the matching free function, so a test
// that stops at a failed assertion still releases them. Random builders draw from a generator
// passed by reference, so a result depends on the seed and on the draws made before it. Products
// and norms are written as plain loops over row-major arrays, and max_diff turns two matrices into
// the single number that tests compare with a tolerance.
struct MatDel {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};
struct CMatDel {
  // The free function wants the address of a pointer, so it gets that of the parameter, a local
  // copy of what the unique_ptr held.
  void operator()(KovaMatComplex *m) const { kova_mat_complex_free(&m); }
};
struct VecDel {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
struct CVecDel {
  void operator()(KovaVectComplex *v) const { kova_vect_complex_free(&v); }
};
struct IVecDel {
  void operator()(KovaVectInt *v) const { kova_vect_int_free(&v); }
};
using Mat = std::unique_ptr<KovaMat, MatDel>;
using CMat = std::unique_ptr<KovaMatComplex, CMatDel>;
using Vec = std::unique_ptr<KovaVect, VecDel>;
using CVec = std::unique_ptr<KovaVectComplex, CVecDel>;
using IVec = std::unique_ptr<KovaVectInt, IVecDel>;

// x lists the entries row by row and must hold m·n of them: for 2 x 3, {1, 2, 3, 4, 5, 6} puts 4,
// 5, 6 in the second row.
inline Mat mat(int m, int n, std::vector<double> x) {
  return Mat(kova_mat_create_from_ptr(m, n, x.data()));
}
inline Mat mat_zero(int m, int n) { return Mat(kova_mat_create_from_zero(m, n)); }
inline CMat cmat(int m, int n, std::vector<dcomplex> x) {
  return CMat(kova_mat_complex_create_from_ptr(m, n, x.data()));
}
inline Vec vec(std::vector<double> x) {
  return Vec(kova_vect_create_from_ptr(static_cast<int>(x.size()), x.data()));
}
inline CVec cvec(std::vector<dcomplex> x) {
  return CVec(kova_vect_complex_create_from_ptr(static_cast<int>(x.size()), x.data()));
}

// Row-major access: (1, 2) in a 2 x 3 matrix is element 1·3 + 2 = 5. It returns a reference, so it
// can be assigned to, and does not check the indices.
inline double &at(KovaMat *M, int i, int j) { return M->array[i * M->n + j]; }
inline dcomplex &at(KovaMatComplex *M, int i, int j) { return M->array[i * M->n + j]; }

// Random entries in [-1, 1] plus `shift` on the diagonal.
inline Mat random_mat(int n, std::mt19937 &g, double shift) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Mat A(kova_mat_create(n, n));
  // One draw per entry, row by row, whatever the shift is; changing this order would change each
  // matrix a seed produces.
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) at(A.get(), i, j) = u(g) + (i == j ? shift : 0.0);
  return A;
}
inline CMat random_cmat(int n, std::mt19937 &g, double shift) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  CMat A(kova_mat_complex_create(n, n));
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      // Braces evaluate left to right, so the real part is drawn before the imaginary part.
      at(A.get(), i, j) = dcomplex{u(g), u(g)};
      // The shift moves the real part alone.
      if (i == j) at(A.get(), i, j).r += shift;
    }
  return A;
}
// Symmetric positive definite: B·Bᵀ + n·I.
inline Mat random_spd(int n, std::mt19937 &g) {
  Mat B = random_mat(n, g, 0.0);
  Mat A(kova_mat_create_from_zero(n, n));
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      // B·Bᵀ alone has eigenvalues of zero or more; starting the diagonal at n raises them to at
      // least n, which keeps the matrix well away from singular.
      double s = (i == j) ? n : 0.0;
      for (int k = 0; k < n; k++) s += at(B.get(), i, k) * at(B.get(), j, k);
      at(A.get(), i, j) = s;
    }
  return A;
}
// Hermitian positive definite: B·Bᴴ + n·I.
inline CMat random_hpd(int n, std::mt19937 &g) {
  CMat B = random_cmat(n, g, 0.0);
  CMat A(kova_mat_complex_create_from_zero(n, n));
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      dcomplex s{(i == j) ? double(n) : 0.0, 0.0};
      // Conjugating the second factor makes entry (j, i) the conjugate of entry (i, j).
      for (int k = 0; k < n; k++) s = Cadd(s, Cmul(at(B.get(), i, k), Conj(at(B.get(), j, k))));
      at(A.get(), i, j) = s;
    }
  // A Hermitian matrix has a real diagonal, so any imaginary part left by the sums is set to
  // exactly zero.
  for (int i = 0; i < n; i++) at(A.get(), i, i).i = 0.0;
  return A;
}
inline Vec random_vec(int n, std::mt19937 &g) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Vec v(kova_vect_create(n));
  for (int i = 0; i < n; i++) v->array[i] = u(g);
  return v;
}
inline CVec random_cvec(int n, std::mt19937 &g) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  CVec v(kova_vect_complex_create(n));
  for (int i = 0; i < n; i++) v->array[i] = dcomplex{u(g), u(g)};
  return v;
}

// Plain products and norms.
inline std::vector<double> mul(const KovaMat *A, const double *x) {
  // x must have A->n entries; the result has A->m.
  std::vector<double> y(A->m, 0.0);
  for (int i = 0; i < A->m; i++)
    for (int j = 0; j < A->n; j++) y[i] += A->array[i * A->n + j] * x[j];
  return y;
}
// No conjugation takes place here: callers wanting Aᴴ·x have to form the adjoint first.
inline std::vector<dcomplex> mul(const KovaMatComplex *A, const dcomplex *x) {
  std::vector<dcomplex> y(A->m, dcomplex{0.0, 0.0});
  for (int i = 0; i < A->m; i++)
    for (int j = 0; j < A->n; j++) y[i] = Cadd(y[i], Cmul(A->array[i * A->n + j], x[j]));
  return y;
}
inline Mat mul(const KovaMat *A, const KovaMat *B) {
  // The product is accumulated with +=, so C has to start at zero. The inner sizes must agree:
  // A->n equals B->m.
  Mat C(kova_mat_create_from_zero(A->m, B->n));
  for (int i = 0; i < A->m; i++)
    for (int k = 0; k < A->n; k++)
      for (int j = 0; j < B->n; j++)
        C->array[i * B->n + j] += A->array[i * A->n + k] * B->array[k * B->n + j];
  return C;
}
inline CMat mul(const KovaMatComplex *A, const KovaMatComplex *B) {
  CMat C(kova_mat_complex_create_from_zero(A->m, B->n));
  for (int i = 0; i < A->m; i++)
    for (int k = 0; k < A->n; k++)
      for (int j = 0; j < B->n; j++)
        C->array[i * B->n + j] =
            Cadd(C->array[i * B->n + j], Cmul(A->array[i * A->n + k], B->array[k * B->n + j]));
  return C;
}
inline Mat transpose(const KovaMat *A) {
  Mat T(kova_mat_create(A->n, A->m));
  // The result has A->m columns, hence the stride: in a 2 x 3 matrix entry (0, 2) moves from index
  // 2 to 2·2 + 0 = 4.
  for (int i = 0; i < A->m; i++)
    for (int j = 0; j < A->n; j++) T->array[j * A->m + i] = A->array[i * A->n + j];
  return T;
}
inline CMat adjoint(const KovaMatComplex *A) {
  CMat T(kova_mat_complex_create(A->n, A->m));
  for (int i = 0; i < A->m; i++)
    for (int j = 0; j < A->n; j++) T->array[j * A->m + i] = Conj(A->array[i * A->n + j]);
  return T;
}
// The largest absolute row sum: for rows (−20, 10) and (3, −8) it is max(30, 11) = 30. An empty
// matrix gives 0.
inline double norm_inf(const KovaMat *A) {
  double nu = 0.0;
  for (int i = 0; i < A->m; i++) {
    double s = 0.0;
    for (int j = 0; j < A->n; j++) s += std::fabs(A->array[i * A->n + j]);
    nu = std::max(nu, s);
  }
  return nu;
}
inline double norm_inf(const KovaMatComplex *A) {
  double nu = 0.0;
  for (int i = 0; i < A->m; i++) {
    double s = 0.0;
    for (int j = 0; j < A->n; j++) s += Cabs(A->array[i * A->n + j]);
    nu = std::max(nu, s);
  }
  return nu;
}
// For a vector this is the largest absolute entry, which fits the row-sum norm of matrices: ‖A·x‖
// is at most ‖A‖·‖x‖.
inline double norm_inf(const std::vector<double> &x) {
  double s = 0.0;
  for (double v : x) s = std::max(s, std::fabs(v));
  return s;
}
inline double norm_inf(const double *x, int n) { return norm_inf(std::vector<double>(x, x + n)); }
inline double norm_inf(const dcomplex *x, int n) {
  double s = 0.0;
  for (int i = 0; i < n; i++) s = std::max(s, Cabs(x[i]));
  return s;
}
// Largest entry difference.
inline double max_diff(const KovaMat *A, const KovaMat *B) {
  // Different shapes give infinity, so a test for a small difference fails and the loop never
  // reads past the shorter array.
  if (A->m != B->m || A->n != B->n) return INFINITY;
  double d = 0.0;
  for (int k = 0; k < A->mn; k++) d = std::max(d, std::fabs(A->array[k] - B->array[k]));
  return d;
}
inline double max_diff(const KovaMatComplex *A, const KovaMatComplex *B) {
  if (A->m != B->m || A->n != B->n) return INFINITY;
  double d = 0.0;
  for (int k = 0; k < A->mn; k++) d = std::max(d, Cabs(Csub(A->array[k], B->array[k])));
  return d;
}
inline Mat identity(int n) {
  Mat I(kova_mat_create_from_zero(n, n));
  for (int i = 0; i < n; i++) at(I.get(), i, i) = 1.0;
  return I;
}
inline CMat cidentity(int n) {
  CMat I(kova_mat_complex_create_from_zero(n, n));
  for (int i = 0; i < n; i++) at(I.get(), i, i) = dcomplex{1.0, 0.0};
  return I;
}

// Runs f with messages switched on and returns what it wrote to stderr.
template <class F>
std::string stderr_of(F f) {
  // Messages have to be on before f runs, or there would be nothing to capture.
  kova_message_on();
  testing::internal::CaptureStderr();
  f();
  // Fetching the text also ends the capture, which must happen before another one can start.
  std::string s = testing::internal::GetCapturedStderr();
  // Messages end up off whatever their state was before the call.
  kova_message_off();
  return s;
}

// The order of the random systems used throughout.
inline const std::vector<int> &orders() {
  // Built once and returned by reference. Order 1 has no off-diagonal entries, 2 can be followed
  // by hand, and 50 gives rounding errors room to build up.
  static const std::vector<int> n = {1, 2, 7, 50};
  return n;
}

}  // namespace lt

#endif
