// Dense row-major matrices of real, integer and complex entries: records,
// lifecycle, filling, element access and comparison.
//
// Every operation exists as kova_mat_<op>, kova_mat_int_<op> and
// kova_mat_complex_<op>, spelled out once per kind by KOVA_MAT_DECLARE.
#ifndef KOVA_MATRIX_H
#define KOVA_MATRIX_H

#include "kova/kova_complex.h"
#include "kova/kova_object.h"
#include "kova/kova_vector.h"

struct _KovaMat {
  KovaObject object;
  int m;
  int n;
  int mn;
  int mem_size;
  double *array;
  int owner;
};

struct _KovaMatInt {
  KovaObject object;
  int m;
  int n;
  int mn;
  int mem_size;
  int *array;
  int owner;
};

struct _KovaMatComplex {
  KovaObject object;
  int m;
  int n;
  int mn;
  int mem_size;
  dcomplex *array;
  int owner;
};

// The generic matrix object (type 7): same fields, no element kind.
typedef struct _KovaMatObject {
  KovaObject object;
  int m;
  int n;
  int mn;
  int mem_size;
  void *array;
  int owner;
} KovaMatObject;

KovaMatObject *kova_mat_object_new(void);
// M is the address of a matrix pointer; the pointer is left as it was.
void kova_mat_object_free(void *M);
// Works on any matrix kind by its type id.
int kova_mat_object_resize(void *M, int m, int n);

#define KOVA_MAT_DECLARE(P, MAT, VEC, T)             \
  void P##init(MAT *M);                              \
  MAT *P##new (void);                                \
  MAT *P##create(int m, int n);                      \
  MAT *P##create_from_scalar(int m, int n, T x);     \
  MAT *P##create_from_zero(int m, int n);            \
  MAT *P##create_from_ptr(int m, int n, const T *x); \
  MAT *P##create_diag(const VEC *V);                 \
  MAT *P##create_diag_from_ptr(const T *x, int n);   \
  MAT *P##copy(const MAT *M);                        \
  void P##clone(MAT *dst, const MAT *src);           \
  void P##free(MAT **M);                             \
  int P##resize(MAT *M, int m, int n);               \
  void P##set_zero(MAT *M);                          \
  void P##set_all(MAT *M, T x);                      \
  void P##set_id(MAT *M);                            \
  void P##set_diag(MAT *M, T x, int d);              \
  void P##set_from_ptr(MAT *M, const T *x);          \
  int P##eq(const MAT *A, const MAT *B);             \
  int P##eq_all(const MAT *A, T x);

KOVA_MAT_DECLARE(kova_mat_, KovaMat, KovaVect, double)
KOVA_MAT_DECLARE(kova_mat_int_, KovaMatInt, KovaVectInt, int)
KOVA_MAT_DECLARE(kova_mat_complex_, KovaMatComplex, KovaVectComplex, dcomplex)

KovaMatComplex *kova_mat_complex_create_from_mat(const KovaMat *R);

// Tolerant comparisons, entry by entry (real and complex kinds only).
int kova_mat_isequal(const KovaMat *A, const KovaMat *B, double err);
int kova_mat_isequal_abs(const KovaMat *A, const KovaMat *B, double err);
int kova_mat_isequal_rel(const KovaMat *A, const KovaMat *B, double err);
int kova_mat_complex_isequal(const KovaMatComplex *A, const KovaMatComplex *B, double err);
int kova_mat_complex_isequal_abs(const KovaMatComplex *A, const KovaMatComplex *B, double err);
int kova_mat_complex_isequal_rel(const KovaMatComplex *A, const KovaMatComplex *B, double err);

// Element access: inline and unchecked; the library exports each as well.
inline double kova_mat_get(const KovaMat *M, int i, int j) { return M->array[i * M->n + j]; }
inline void kova_mat_set(KovaMat *M, int i, int j, double x) { M->array[i * M->n + j] = x; }
inline double *kova_mat_lget(const KovaMat *M, int i, int j) { return &M->array[i * M->n + j]; }
inline int kova_mat_int_get(const KovaMatInt *M, int i, int j) { return M->array[i * M->n + j]; }
inline void kova_mat_int_set(KovaMatInt *M, int i, int j, int x) { M->array[i * M->n + j] = x; }
inline int *kova_mat_int_lget(const KovaMatInt *M, int i, int j) { return &M->array[i * M->n + j]; }
inline dcomplex kova_mat_complex_get(const KovaMatComplex *M, int i, int j) {
  return M->array[i * M->n + j];
}
inline void kova_mat_complex_set(KovaMatComplex *M, int i, int j, dcomplex x) {
  M->array[i * M->n + j] = x;
}
inline dcomplex *kova_mat_complex_lget(const KovaMatComplex *M, int i, int j) {
  return &M->array[i * M->n + j];
}
inline double kova_mat_complex_get_real(const KovaMatComplex *M, int i, int j) {
  return M->array[i * M->n + j].r;
}
inline double kova_mat_complex_get_imag(const KovaMatComplex *M, int i, int j) {
  return M->array[i * M->n + j].i;
}
inline void kova_mat_complex_set_real(KovaMatComplex *M, int i, int j, double x) {
  M->array[i * M->n + j].r = x;
}
inline void kova_mat_complex_set_imag(KovaMatComplex *M, int i, int j, double x) {
  M->array[i * M->n + j].i = x;
}
inline double *kova_mat_complex_lget_real(const KovaMatComplex *M, int i, int j) {
  return &M->array[i * M->n + j].r;
}
inline double *kova_mat_complex_lget_imag(const KovaMatComplex *M, int i, int j) {
  return &M->array[i * M->n + j].i;
}

#endif
