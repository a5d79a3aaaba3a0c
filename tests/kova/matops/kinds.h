// Test helpers over the three element kinds of the matrix operations.
#ifndef QUORVEL_TESTS_KOVA_MATOPS_KINDS_H
#define QUORVEL_TESTS_KOVA_MATOPS_KINDS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kova/kova_complex.h"
#include "kova/kova_matrix.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_vector.h"

namespace matops_test {

// Deterministic pseudo-random values of each kind.
class Gen {
 public:
  // Equal seeds give equal sequences, so a failing case can be repeated. Seed 0 starts from state
  // 1.
  explicit Gen(std::uint64_t seed) : s_(seed * 2654435761u + 1) {}
  // One linear congruential step modulo 2^64 by unsigned wrapping. The top 53 bits, the better
  // mixed ones, are divided by 2^53 to give [0, 1) and then stretched to [-1, 1); 1 itself is not
  // reached.
  double uniform() {
    s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s_ >> 11) / 9007199254740992.0 * 2.0 - 1.0;
  }
  void fill(double &x) { x = uniform(); }
  // The cast truncates toward zero, so values run from -5 to 5, with -6 only for a draw of exactly
  // -1. Zero comes up about twice as often as 1, since it takes everything between -1 and 1.
  void fill(int &x) { x = static_cast<int>(uniform() * 6.0); }
  // Braces fix the evaluation order, so the real part takes the first draw and the imaginary part
  // the second.
  void fill(dcomplex &z) { z = dcomplex{uniform(), uniform()}; }

 private:
  std::uint64_t s_;
};

// Exact comparison without tolerance, except that two NaNs count as equal. +0 and -0 also match.
inline bool same(double a, double b) { return a == b || (a != a && b != b); }
inline bool same(int a, int b) { return a == b; }
inline bool same(dcomplex a, dcomplex b) { return same(a.r, b.r) && same(a.i, b.i); }

// Kind traits: element type, records and the operations the tests call.
struct RealKind {
  using T = double;
  using Mat = KovaMat;
  using Vec = KovaVect;
  // Turns a constant written as a double into the element type, so one templated test can serve
  // all three kinds.
  static T val(double x) { return x; }
  static Mat *create(int m, int n) { return kova_mat_create(m, n); }
  static Mat *create_zero(int m, int n) { return kova_mat_create_from_zero(m, n); }
  static Mat *mat_new() { return kova_mat_new(); }
  static void free(Mat **M) { kova_mat_free(M); }
  static Vec *vcreate(int n) { return kova_vect_create(n); }
  static Vec *vnew() { return kova_vect_new(); }
  static void vfree(Vec **V) { kova_vect_free(V); }
  static void dgemm(char ta, char tb, T al, const Mat *A, const Mat *B, T be, Mat *C) {
    kova_mat_dgemm(ta, tb, al, A, B, be, C);
  }
  static void dgemv(char t, T l, const Mat *A, const Vec *x, T mu, Vec *y) {
    kova_mat_dgemv(t, l, A, x, mu, y);
  }
  static Mat *kron(const Mat *A, const Mat *B) { return kova_mat_kron(A, B); }
  static Mat *mult_mat(const Mat *A, const Mat *B) { return kova_mat_mult_mat(A, B); }
};
// Offers the same static names as RealKind, so a template reaches the integer functions through K
// alone. A name that a template uses must exist in each kind it is instantiated with.
struct IntKind {
  using T = int;
  using Mat = KovaMatInt;
  using Vec = KovaVectInt;
  // Drops the fraction: 0.5 becomes 0 and -1.5 becomes -1, so a fractional scalar may cancel a
  // whole term here.
  static T val(double x) { return static_cast<int>(x); }
  static Mat *create(int m, int n) { return kova_mat_int_create(m, n); }
  static Mat *create_zero(int m, int n) { return kova_mat_int_create_from_zero(m, n); }
  static Mat *mat_new() { return kova_mat_int_new(); }
  static void free(Mat **M) { kova_mat_int_free(M); }
  static Vec *vcreate(int n) { return kova_vect_int_create(n); }
  static Vec *vnew() { return kova_vect_int_new(); }
  static void vfree(Vec **V) { kova_vect_int_free(V); }
  static void dgemm(char ta, char tb, T al, const Mat *A, const Mat *B, T be, Mat *C) {
    kova_mat_int_dgemm(ta, tb, al, A, B, be, C);
  }
  static void dgemv(char t, T l, const Mat *A, const Vec *x, T mu, Vec *y) {
    kova_mat_int_dgemv(t, l, A, x, mu, y);
  }
  static Mat *kron(const Mat *A, const Mat *B) { return kova_mat_int_kron(A, B); }
  static Mat *mult_mat(const Mat *A, const Mat *B) { return kova_mat_int_mult_mat(A, B); }
};
struct ComplexKind {
  using T = dcomplex;
  using Mat = KovaMatComplex;
  using Vec = KovaVectComplex;
  // 0 and 1 stay real and so remain the neutral elements of addition and multiplication. Other
  // values get an imaginary part, for example 2 becomes 2 - i, which makes a missing or extra
  // conjugation show in the result.
  static T val(double x) { return dcomplex{x, x == 0.0 || x == 1.0 ? 0.0 : -0.5 * x}; }
  static Mat *create(int m, int n) { return kova_mat_complex_create(m, n); }
  static Mat *create_zero(int m, int n) { return kova_mat_complex_create_from_zero(m, n); }
  static Mat *mat_new() { return kova_mat_complex_new(); }
  static void free(Mat **M) { kova_mat_complex_free(M); }
  static Vec *vcreate(int n) { return kova_vect_complex_create(n); }
  static Vec *vnew() { return kova_vect_complex_new(); }
  static void vfree(Vec **V) { kova_vect_complex_free(V); }
  static void dgemm(char ta, char tb, T al, const Mat *A, const Mat *B, T be, Mat *C) {
    kova_mat_complex_dgemm(ta, tb, al, A, B, be, C);
  }
  static void dgemv(char t, T l, const Mat *A, const Vec *x, T mu, Vec *y) {
    kova_mat_complex_dgemv(t, l, A, x, mu, y);
  }
  static Mat *kron(const Mat *A, const Mat *B) { return kova_mat_complex_kron(A, B); }
  static Mat *mult_mat(const Mat *A, const Mat *B) { return kova_mat_complex_mult_mat(A, B); }
};

// Plain scalar arithmetic for the reference loops.
inline double radd(double a, double b) { return a + b; }
// Signed overflow is undefined here, so operands must stay small, as the generated values between
// -6 and 5 do.
inline int radd(int a, int b) { return a + b; }
inline dcomplex radd(dcomplex a, dcomplex b) { return Cadd(a, b); }
inline double rmul(double a, double b) { return a * b; }
inline int rmul(int a, int b) { return a * b; }
// Plain product without conjugation; a reference loop for a conjugated operand must conjugate the
// entry first.
inline dcomplex rmul(dcomplex a, dcomplex b) { return Cmul(a, b); }

// K appears only in the return type and cannot be deduced, so a call must name it, as in
// random_mat<IntKind>(2, 3, g). The caller owns the matrix and releases it with K::free.
template <class K>
typename K::Mat *random_mat(int m, int n, Gen &g) {
  typename K::Mat *M = K::create(m, n);
  // Draws in storage order and advances the shared generator, so the order in which a test builds
  // its operands decides their values.
  for (int k = 0; k < M->mn; k++) g.fill(M->array[k]);
  return M;
}

// The vector counterpart: K must be named here too, and the result is released with K::vfree.
template <class K>
typename K::Vec *random_vec(int n, Gen &g) {
  typename K::Vec *V = K::vcreate(n);
  for (int k = 0; k < V->size; k++) g.fill(V->array[k]);
  return V;
}

}  // namespace matops_test

#endif
