// Matrix exponential by scaling and squaring of the degree-6 diagonal Padé
// approximant, and cross products of three-vectors.
//
// A is scaled by 2^-s so that the scaled matrix X has an infinity norm below
// 1/2; with H2 = X·X, the even part Q = c6·H2³ + c4·H2² + c2·H2 + c0·I and the
// odd part O = (c5·H2² + c3·H2 + c1·I)·X of the approximant's numerator give
// exp(X) ≈ (Q − O)⁻¹·(Q + O) = 2·(Q − O)⁻¹·O + I, which is squared s times.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "kova/kova_linalg.h"
#include "linalg/kova_lapack_decl.h"

using namespace kova_lapack;

namespace {

inline double modulus(double x) { return std::fabs(x); }
inline double modulus(dcomplex z) { return Cabs(z); }
inline bool finite_entry(double x) { return std::isfinite(x); }
inline bool finite_entry(dcomplex z) { return std::isfinite(z.r) && std::isfinite(z.i); }
inline double times(double x, double c) { return x * c; }
inline dcomplex times(dcomplex z, double c) { return dcomplex{z.r * c, z.i * c}; }
inline void add_real(double &x, double c) { x += c; }
inline void add_real(dcomplex &z, double c) { z.r += c; }
inline double minus(double a, double b) { return a - b; }
inline dcomplex minus(dcomplex a, dcomplex b) { return dcomplex{a.r - b.r, a.i - b.i}; }
inline double nan_entry(double) { return std::numeric_limits<double>::quiet_NaN(); }
inline dcomplex nan_entry(dcomplex) {
  const double q = std::numeric_limits<double>::quiet_NaN();
  return dcomplex{q, q};
}

template <class T>
void set_identity(T *a, int n) {
  for (int k = 0; k < n * n; k++) a[k] = T{};
  for (int i = 0; i < n; i++) add_real(a[i * n + i], 1.0);
}

template <class T>
int mat_exp(typename Rec<T>::Mat *B, const typename Rec<T>::Mat *A) {
  const char *fn = "kova_mat_exp";
  const int n = A->m;
  if (A->n != n) return kova_error_soft("matrix is not square", fn);

  // Infinity norm: the largest row sum of moduli.
  double nu = 0.0;
  bool finite = true;
  for (int i = 0; i < n; i++) {
    double row = 0.0;
    for (int j = 0; j < n; j++) {
      const T a = A->array[i * n + j];
      if (!finite_entry(a)) finite = false;
      row += modulus(a);
    }
    if (row > nu) nu = row;
  }
  if (!finite || !std::isfinite(nu)) {
    if (!fit(B, n, n)) return kova_error_soft("cannot resize the result", fn);
    for (int k = 0; k < B->mn; k++) B->array[k] = nan_entry(T{});
    return kova_error_soft("matrix has non-finite entries", fn);
  }
  if (!fit(B, n, n)) return kova_error_soft("cannot resize the result", fn);
  if (nu == 0.0) {
    // exp(0) = I exactly (also for the empty matrix).
    set_identity(B->array, n);
    return 0;
  }

  // Padé coefficients: c0 = 1, c_k = c_{k-1}·(q − k + 1) / (k·(2q − k + 1)).
  constexpr int q = 6;
  double c[q + 1];
  c[0] = 1.0;
  for (int k = 1; k <= q; k++) c[k] = c[k - 1] * (q - k + 1) / (k * (2 * q - k + 1));

  // Scaling: s = t + 2 with t = trunc(log2 ν), so that ‖2^-s·A‖ < 1/2.
  const int t = static_cast<int>(std::trunc(std::log(nu) / 0.6931471805599453));
  const int s = t > -2 ? t + 2 : 0;

  // One block for every temporary: scaled A, H2 and three rotating matrices.
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  T *block = static_cast<T *>(std::malloc(sizeof(T) * 5 * nn));
  if (block == nullptr) std::abort();
  std::vector<int> piv(n);
  T *X = block, *H2 = block + nn, *P = block + 2 * nn, *Q = block + 3 * nn, *F = block + 4 * nn;
  // Scaling by a power of two is exact, even where 2^-s alone would underflow.
  for (std::size_t k = 0; k < nn; k++) {
    X[k] = A->array[k];
    if constexpr (std::is_same_v<T, double>) {
      X[k] = std::ldexp(X[k], -s);
    } else {
      X[k].r = std::ldexp(X[k].r, -s);
      X[k].i = std::ldexp(X[k].i, -s);
    }
  }
  const T one = unit<T>(), zero = T{};
  gemm_rm(n, n, n, one, X, X, zero, H2);

  // Horner: Q at k = 4, 2, 0 and P at k = 3, 1, each step M := M·H2 + c_k·I.
  for (std::size_t k = 0; k < nn; k++) P[k] = Q[k] = T{};
  for (int i = 0; i < n; i++) {
    add_real(P[i * n + i], c[5]);
    add_real(Q[i * n + i], c[6]);
  }
  for (int k = 4; k >= 0; k--) {
    T *&M = (k % 2 == 0) ? Q : P;
    gemm_rm(n, n, n, one, M, H2, zero, F);
    for (int i = 0; i < n; i++) add_real(F[i * n + i], c[k]);
    std::swap(M, F);
  }
  // Odd part O := P·X into the free matrix; denominator Q := Q − O.
  T *O = F;
  gemm_rm(n, n, n, one, P, X, zero, O);
  for (std::size_t k = 0; k < nn; k++) Q[k] = minus(Q[k], O[k]);

  // Solve Q·Y = O. The routine factorises the array as it sees it, Qᵀ; the
  // transposed solve ("T") then solves with Q, on O's columns laid out
  // column-major (O transposed in place and back).
  int info = 0;
  Routines<T>::getrf(n, n, Q, n, piv.data(), &info);
  if (info != 0) {
    // Cannot happen for a finite A (the scaled denominator is invertible);
    // reported rather than returned as a result.
    std::free(block);
    for (int k = 0; k < B->mn; k++) B->array[k] = nan_entry(T{});
    return kova_error_soft("matrix is singular", fn);
  }
  sq_transpose(O, n);
  Routines<T>::getrs("T", n, n, Q, n, piv.data(), O, n, &info);
  sq_transpose(O, n);

  // Y := 2·Y + I, then square s times.
  for (std::size_t k = 0; k < nn; k++) O[k] = times(O[k], 2.0);
  for (int i = 0; i < n; i++) add_real(O[i * n + i], 1.0);
  T *Y = O, *free_m = P;
  for (int k = 0; k < s; k++) {
    gemm_rm(n, n, n, one, Y, Y, zero, free_m);
    std::swap(Y, free_m);
  }
  std::memcpy(B->array, Y, sizeof(T) * nn);
  std::free(block);
  return 0;
}

}  // namespace

int kova_mat_exp(KovaMat *B, const KovaMat *A) { return mat_exp<double>(B, A); }

int kova_mat_complex_exp(KovaMatComplex *B, const KovaMatComplex *A) {
  return mat_exp<dcomplex>(B, A);
}

int kova_mat_cross(KovaMat *C, const KovaMat *A, const KovaMat *B) {
  // B must hold the same three-vectors as A: same shape.
  if (B->m != A->m || B->n != A->n) return 1;
  if (!fit(C, A->m, A->n)) return 1;
  if (A->n != 3 && A->m != 3) return 1;
  const double *a = A->array, *b = B->array;
  double *c = C->array;
  // Vector i is row i (3 columns) or column i (3 rows): its entry k sits at
  // offset(i) + k·step.
  const bool rows = A->n == 3;
  const int count = rows ? A->m : A->n;
  const int step = rows ? 1 : A->n;
  for (int i = 0; i < count; i++) {
    const int o = rows ? 3 * i : i, sk = step;
    const double a0 = a[o], a1 = a[o + sk], a2 = a[o + 2 * sk];
    const double b0 = b[o], b1 = b[o + sk], b2 = b[o + 2 * sk];
    c[o] = a1 * b2 - a2 * b1;
    c[o + sk] = a2 * b0 - a0 * b2;
    c[o + 2 * sk] = a0 * b1 - a1 * b0;
  }
  return 0;
}
