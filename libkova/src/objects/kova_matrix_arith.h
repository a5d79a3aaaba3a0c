// Internal helpers of the matrix operations: scalar arithmetic over the three
// element kinds, the per-kind lifecycle functions reachable from templates,
// and the checked resizes of result containers. Not a public header.
#ifndef KOVA_MATRIX_ARITH_H
#define KOVA_MATRIX_ARITH_H

#include <climits>
#include <cstddef>
#include <cstdint>

#include "kova/kova_complex.h"
#include "kova/kova_matrix.h"
#include "kova/kova_object.h"
#include "kova/kova_vector.h"
#include "objects/kova_elem.h"

namespace kova_arith {

// Real arithmetic is IEEE double; complex arithmetic is bit for bit that of
// Cadd, Csub and Cmul; integer arithmetic wraps modulo 2^32 instead of
// overflowing into undefined behaviour.
inline double add(double a, double b) { return a + b; }
inline int add(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
inline dcomplex add(dcomplex a, dcomplex b) { return dcomplex{a.r + b.r, a.i + b.i}; }

inline double sub(double a, double b) { return a - b; }
inline int sub(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}
inline dcomplex sub(dcomplex a, dcomplex b) { return dcomplex{a.r - b.r, a.i - b.i}; }

inline double mul(double a, double b) { return a * b; }
inline int mul(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b));
}
inline dcomplex mul(dcomplex a, dcomplex b) {
  return dcomplex{a.r * b.r - a.i * b.i, a.i * b.r + a.r * b.i};
}

// Division: a true IEEE division, Cdiv, or an integer quotient truncated
// toward zero. An integer division by zero is a fatal error reported for
// func; INT_MIN / -1 wraps to INT_MIN.
inline double div(double a, double b, const char *) { return a / b; }
inline dcomplex div(dcomplex a, dcomplex b, const char *) { return Cdiv(a, b); }
inline int div(int a, int b, const char *func) {
  if (b == 0) kova_error_fatal("division by zero", func);
  if (b == -1) return static_cast<int>(0u - static_cast<unsigned>(a));
  return a / b;
}

using kova_elem::eq;
using kova_elem::one;
using kova_elem::zero;

template <class T>
inline bool is_zero(T x) {
  return eq(x, zero<T>());
}
template <class T>
inline bool is_one(T x) {
  return eq(x, one<T>());
}

// Per-kind lifecycle functions of the foundation, reachable by record type.
template <class M>
struct MatFn;
template <>
struct MatFn<KovaMat> {
  static void init(KovaMat *M) { kova_mat_init(M); }
  static KovaMat *create(int m, int n) { return kova_mat_create(m, n); }
  static KovaMat *copy(const KovaMat *M) { return kova_mat_copy(M); }
  static void clone(KovaMat *d, const KovaMat *s) { kova_mat_clone(d, s); }
  static void free(KovaMat **M) { kova_mat_free(M); }
};
template <>
struct MatFn<KovaMatInt> {
  static void init(KovaMatInt *M) { kova_mat_int_init(M); }
  static KovaMatInt *create(int m, int n) { return kova_mat_int_create(m, n); }
  static KovaMatInt *copy(const KovaMatInt *M) { return kova_mat_int_copy(M); }
  static void clone(KovaMatInt *d, const KovaMatInt *s) { kova_mat_int_clone(d, s); }
  static void free(KovaMatInt **M) { kova_mat_int_free(M); }
};
template <>
struct MatFn<KovaMatComplex> {
  static void init(KovaMatComplex *M) { kova_mat_complex_init(M); }
  static KovaMatComplex *create(int m, int n) { return kova_mat_complex_create(m, n); }
  static KovaMatComplex *copy(const KovaMatComplex *M) { return kova_mat_complex_copy(M); }
  static void clone(KovaMatComplex *d, const KovaMatComplex *s) { kova_mat_complex_clone(d, s); }
  static void free(KovaMatComplex **M) { kova_mat_complex_free(M); }
};

template <class V>
struct VecFn;
template <>
struct VecFn<KovaVect> {
  static KovaVect *create_from_zero(int n) { return kova_vect_create_from_zero(n); }
  static KovaVect *copy(const KovaVect *V) { return kova_vect_copy(V); }
  static void free(KovaVect **V) { kova_vect_free(V); }
  static KovaVect wrap_array(const double *x, int n) { return kova_vect_wrap_array(x, n); }
};
template <>
struct VecFn<KovaVectInt> {
  static KovaVectInt *create_from_zero(int n) { return kova_vect_int_create_from_zero(n); }
  static KovaVectInt *copy(const KovaVectInt *V) { return kova_vect_int_copy(V); }
  static void free(KovaVectInt **V) { kova_vect_int_free(V); }
  static KovaVectInt wrap_array(const int *x, int n) { return kova_vect_int_wrap_array(x, n); }
};
template <>
struct VecFn<KovaVectComplex> {
  static KovaVectComplex *create_from_zero(int n) { return kova_vect_complex_create_from_zero(n); }
  static KovaVectComplex *copy(const KovaVectComplex *V) { return kova_vect_complex_copy(V); }
  static void free(KovaVectComplex **V) { kova_vect_complex_free(V); }
  static KovaVectComplex wrap_array(const dcomplex *x, int n) {
    return kova_vect_complex_wrap_array(x, n);
  }
};

// Resizes a result vector to n entries. A view of another size, or storage
// that cannot grow, would make the caller write past the entries: that is
// reported as a fatal error for func instead.
template <class V>
inline void fit_vect(V *v, int n, const char *func) {
  const int rc = kova_vect_object_resize(v, n);
  if (rc == 0 && v->size == n) return;
  kova_error_fatal(v->owner == 0 ? "owner == 0 and size mismatch" : "allocation failure", func);
}

// Resizes a result matrix to m x n (a 0 x 0 record stands for any empty
// shape, as the resize gives it), with the same fatal errors as fit_vect and
// "size overflow" when m*n does not fit an int.
template <class M>
inline void fit_mat(M *a, long long m, long long n, const char *func) {
  if (m < 0 || n < 0 || m * n > INT_MAX) kova_error_fatal("size overflow", func);
  const int rc = kova_mat_object_resize(a, static_cast<int>(m), static_cast<int>(n));
  if (rc == 0 && ((a->m == m && a->n == n) || (m * n == 0 && a->mn == 0))) return;
  kova_error_fatal(a->owner == 0 ? "owner == 0 and size mismatch" : "allocation failure", func);
}

// True when the entries of two containers share storage.
template <class T>
inline bool overlap(const T *a, int na, const T *b, int nb) {
  if (na <= 0 || nb <= 0 || a == nullptr || b == nullptr) return false;
  const std::uintptr_t pa = reinterpret_cast<std::uintptr_t>(a);
  const std::uintptr_t pb = reinterpret_cast<std::uintptr_t>(b);
  return pa < pb + sizeof(T) * static_cast<std::size_t>(nb) &&
         pb < pa + sizeof(T) * static_cast<std::size_t>(na);
}

}  // namespace kova_arith

#endif
