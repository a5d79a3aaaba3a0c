// Sparse matrices in compressed-row form with real, integer and complex
// entries: records, lifecycle, entry access, rows, conversions, the sparse
// text format, arithmetic, products and comparison.
//
// Entries are stored row by row, within a row by increasing column; the
// entries of row i are at positions I[i] .. I[i+1]-1 and I[m] = nz. Every
// operation exists as kova_sp_mat_<op>, kova_sp_mat_int_<op> and
// kova_sp_mat_complex_<op>, spelled out once per kind by KOVA_SP_MAT_DECLARE.
#ifndef KOVA_SPARSE_H
#define KOVA_SPARSE_H

#include <cstdio>

#include "kova/kova_complex.h"
#include "kova/kova_matrix.h"
#include "kova/kova_object.h"
#include "kova/kova_vector.h"

typedef struct _KovaSpMat {
  KovaObject object;
  int m;
  int n;
  int nz;
  int *J;         // column of each stored entry, capacity nzmax
  int *I;         // row starts, m + 1 entries
  double *array;  // value of each stored entry, capacity nzmax
  int nzmax;
} KovaSpMat;

typedef struct _KovaSpMatInt {
  KovaObject object;
  int m;
  int n;
  int nz;
  int *J;
  int *I;
  int *array;
  int nzmax;
} KovaSpMatInt;

typedef struct _KovaSpMatComplex {
  KovaObject object;
  int m;
  int n;
  int nz;
  int *J;
  int *I;
  dcomplex *array;
  int nzmax;
} KovaSpMatComplex;

// The generic sparse object (type 21): same fields, no element kind.
typedef struct _KovaSpMatObject {
  KovaObject object;
  int m;
  int n;
  int nz;
  int *J;
  int *I;
  void *array;
  int nzmax;
} KovaSpMatObject;

KovaSpMatObject *kova_sp_mat_object_new(void);
// Header destroy operation of every sparse kind: M is the address of a
// sparse matrix pointer; releases the matrix and sets the pointer to null.
void kova_sp_mat_object_free(void *M);
// Resizes any sparse kind to m x n with a capacity of at least nzmax entries.
// 0, or 1 on a negative argument, an unknown type or an allocation failure.
int kova_sp_mat_object_resize(void *M, int m, int n, int nzmax);

#define KOVA_SP_MAT_DECLARE(P, SP, MAT, VEC, T)                 \
  SP *P##new (void);                                            \
  SP *P##create(int m, int n, int nzmax);                       \
  void P##init(SP *M);                                          \
  void P##free(SP **M);                                         \
  int P##resize(SP *M, int m, int n, int nzmax);                \
  void P##clone(SP *dst, const SP *src);                        \
  SP *P##copy(const SP *src);                                   \
  void P##set(SP *M, int i, int j, T x);                        \
  T P##get(const SP *M, int i, int j);                          \
  void P##add_row(SP *M, int i, const VEC *d);                  \
  void P##del_row(SP *M, int i);                                \
  SP *P##create_from_mat(const MAT *A);                         \
  SP *P##create_from_file(const char *path);                    \
  void P##fprint(FILE *f, const SP *M);                         \
  void P##print(const SP *M);                                   \
  void P##print_as_full(const SP *M);                           \
  void P##plus_scalar(SP *M, T x);                              \
  void P##minus_scalar(SP *M, T x);                             \
  void P##mult_scalar(SP *M, T x);                              \
  void P##div_scalar(SP *M, T x);                               \
  void P##plus_sp_mat_inplace(SP *C, const SP *A, const SP *B); \
  SP *P##plus_sp_mat(const SP *A, const SP *B);                 \
  void P##kron_inplace(SP *C, const SP *A, const SP *B);        \
  SP *P##kron(const SP *A, const SP *B);                        \
  void P##mult_vect(VEC *y, const SP *A, const VEC *x);         \
  void P##lAxpby(T l, const SP *A, const VEC *x, T b, VEC *y);

KOVA_SP_MAT_DECLARE(kova_sp_mat_, KovaSpMat, KovaMat, KovaVect, double)
KOVA_SP_MAT_DECLARE(kova_sp_mat_int_, KovaSpMatInt, KovaMatInt, KovaVectInt, int)
KOVA_SP_MAT_DECLARE(kova_sp_mat_complex_, KovaSpMatComplex, KovaMatComplex, KovaVectComplex,
                    dcomplex)

// Dense copies of sparse matrices.
KovaMat *kova_mat_create_from_sp_mat(const KovaSpMat *S);
KovaMatInt *kova_mat_int_create_from_sp_mat(const KovaSpMatInt *S);
KovaMatComplex *kova_mat_complex_create_from_sp_mat(const KovaSpMatComplex *S);

// Comparison as stored (same shape, row starts, columns; values within the
// tolerance, A's value tested against B's).
int kova_sp_mat_isequal(const KovaSpMat *A, const KovaSpMat *B, double err);
int kova_sp_mat_isequal_abs(const KovaSpMat *A, const KovaSpMat *B, double abserr);
int kova_sp_mat_isequal_rel(const KovaSpMat *A, const KovaSpMat *B, double relerr);
int kova_sp_mat_int_isequal(const KovaSpMatInt *A, const KovaSpMatInt *B);
int kova_sp_mat_complex_isequal(const KovaSpMatComplex *A, const KovaSpMatComplex *B, double err);
int kova_sp_mat_complex_isequal_abs(const KovaSpMatComplex *A, const KovaSpMatComplex *B,
                                    double abserr);
int kova_sp_mat_complex_isequal_rel(const KovaSpMatComplex *A, const KovaSpMatComplex *B,
                                    double relerr);

#endif
