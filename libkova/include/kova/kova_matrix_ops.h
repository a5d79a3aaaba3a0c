// Operations on dense matrices of real, integer and complex entries: rows,
// columns, blocks, views, transposition and trace; products with vectors and
// matrices; entry-wise arithmetic, maps and reductions; search, extrema and
// row/column sorts.
//
// Every operation exists as kova_mat_<op>, kova_mat_int_<op> and
// kova_mat_complex_<op> (unless noted), with the element type T (double, int,
// dcomplex) wherever an entry or a scalar passes. Indices count from 0; the
// destination comes first except in the BLAS-named products, which take the
// BLAS argument order. Complex operations never conjugate.
#ifndef KOVA_MATRIX_OPS_H
#define KOVA_MATRIX_OPS_H

#include "kova/kova_complex.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// Rows, columns, blocks, views, transposition and trace.
//
// Views (wrap_*) are records returned by value with owner 0 and mem_size 0
// that read and write the storage they were made from; they never free or
// resize it. Operations that resize a destination abort with "owner == 0 and
// size mismatch" when the destination is a view of another shape.
#define KOVA_MAT_ROWS_DECLARE(P, MAT, VEC, T)                                         \
  void P##set_row(MAT *M, const VEC *V, int i);                                       \
  void P##set_row_from_ptr(MAT *M, const T *x, int i);                                \
  void P##get_row(VEC *V, const MAT *M, int i);                                       \
  void P##set_col(MAT *M, const VEC *V, int j);                                       \
  void P##set_col_from_ptr(MAT *M, const T *x, int j);                                \
  void P##get_col(VEC *V, const MAT *M, int j);                                       \
  void P##swap_rows(MAT *M, int i, int k);                                            \
  void P##add_row(MAT *M, int i, const VEC *V);                                       \
  void P##del_row(MAT *M, int i);                                                     \
  void P##extract_subblock(MAT *S, const MAT *M, int i, int len_i, int j, int len_j); \
  void P##set_subblock(MAT *M, const MAT *B, int i, int j);                           \
  MAT P##wrap_array(const T *x, int m, int n);                                        \
  MAT P##wrap_mat_rows(const MAT *M, int i_start, int i_end);                         \
  MAT P##wrap_vect(const VEC *V);                                                     \
  void P##tr(MAT *dst, const MAT *src);                                               \
  MAT *P##transpose(const MAT *src);                                                  \
  void P##sq_transpose(MAT *M);                                                       \
  T P##trace(const MAT *M);

KOVA_MAT_ROWS_DECLARE(kova_mat_, KovaMat, KovaVect, double)
KOVA_MAT_ROWS_DECLARE(kova_mat_int_, KovaMatInt, KovaVectInt, int)
KOVA_MAT_ROWS_DECLARE(kova_mat_complex_, KovaMatComplex, KovaVectComplex, dcomplex)

// Vector view of row i of M (size n).
KovaVect kova_vect_wrap_mat_row(const KovaMat *M, int i);
KovaVectInt kova_vect_int_wrap_mat_row(const KovaMatInt *M, int i);
KovaVectComplex kova_vect_complex_wrap_mat_row(const KovaMatComplex *M, int i);

// Products. trans is 'N'/'n' or 'T'/'t'. The operands must have matching
// dimensions; a mismatch that would read or write outside an operand is a
// fatal error ("dimension mismatch"). A result that shares storage with an
// operand is computed from a copy of that operand.
#define KOVA_MAT_PRODUCTS_DECLARE(P, MAT, VEC, T)                                               \
  void P##dgemv(char trans, T lambda, const MAT *A, const VEC *x, T mu, VEC *y);                \
  void P##lAxpby(T lambda, const MAT *A, const VEC *x, T mu, VEC *y);                           \
  VEC *P##mult_vect(const MAT *A, const VEC *x);                                                \
  VEC *P##mult_vect_transpose(const MAT *A, const VEC *x);                                      \
  void P##mult_vect_inplace(VEC *y, const MAT *A, const VEC *x);                                \
  void P##mult_vect_transpose_inplace(VEC *y, const MAT *A, const VEC *x);                      \
  void P##axpy(T a, const MAT *X, MAT *Y);                                                      \
  void P##dger(T alpha, const VEC *x, const VEC *y, MAT *A);                                    \
  T P##scalar_prod(const MAT *A, const VEC *x, const VEC *y);                                   \
  MAT *P##mult_mat(const MAT *A, const MAT *B);                                                 \
  void P##mult_mat_inplace(MAT *C, const MAT *A, const MAT *B);                                 \
  void P##dgemm(char transA, char transB, T alpha, const MAT *A, const MAT *B, T beta, MAT *C); \
  void P##kron_inplace(MAT *R, const MAT *A, const MAT *B);                                     \
  MAT *P##kron(const MAT *A, const MAT *B);

KOVA_MAT_PRODUCTS_DECLARE(kova_mat_, KovaMat, KovaVect, double)
KOVA_MAT_PRODUCTS_DECLARE(kova_mat_int_, KovaMatInt, KovaVectInt, int)
KOVA_MAT_PRODUCTS_DECLARE(kova_mat_complex_, KovaMatComplex, KovaVectComplex, dcomplex)

// Entry-wise arithmetic, maps and reductions. The second operand of the
// term-wise forms must hold at least as many entries as the first. dir is
// 'r' (down each column: one value per column) or 'c' (along each row: one
// value per row); any other character is fatal. Integer division truncates
// toward zero; an integer division by zero is fatal.
#define KOVA_MAT_ENTRYWISE_DECLARE(P, MAT, VEC, T)                           \
  void P##plus_scalar(MAT *A, T x);                                          \
  void P##minus_scalar(MAT *A, T x);                                         \
  void P##mult_scalar(MAT *A, T x);                                          \
  void P##div_scalar(MAT *A, T x);                                           \
  void P##plus_mat(MAT *A, const MAT *B);                                    \
  void P##minus_mat(MAT *A, const MAT *B);                                   \
  void P##mult_mat_term(MAT *A, const MAT *B);                               \
  void P##div_mat_term(MAT *A, const MAT *B);                                \
  void P##map_inplace(MAT *A, T (*f)(T));                                    \
  void P##map(MAT *lhs, const MAT *rhs, T (*f)(T));                          \
  void P##map_mat_inplace(MAT *lhs, const MAT *rhs, T (*f)(T, T));           \
  void P##map_mat(MAT *lhs, const MAT *rhs1, const MAT *rhs2, T (*f)(T, T)); \
  T P##sum(const MAT *A);                                                    \
  T P##prod(const MAT *A);                                                   \
  void P##sum_vect(VEC *y, const MAT *A, char dir);                          \
  void P##prod_vect(VEC *y, const MAT *A, char dir);                         \
  void P##cumsum(MAT *A, char dir);                                          \
  void P##cumprod(MAT *A, char dir);

KOVA_MAT_ENTRYWISE_DECLARE(kova_mat_, KovaMat, KovaVect, double)
KOVA_MAT_ENTRYWISE_DECLARE(kova_mat_int_, KovaMatInt, KovaVectInt, int)
KOVA_MAT_ENTRYWISE_DECLARE(kova_mat_complex_, KovaMatComplex, KovaVectComplex, dcomplex)

// Search, extrema, sorting and exact comparison.
//
// kova_mat_find (indi, indj or null, type, f, ...): type holds one character
// per argument after f, 'm' for a matrix of the kind and 'r' for a value of
// the kind (double, dcomplex or int). f receives the array of the current
// values (entry (i, j) of each matrix, the values themselves) and selects an
// entry by returning exactly 1. indi and indj receive the row and column of
// every selected entry in row-major order; with indj null, indi receives
// storage positions. Returns 0, or 1 (indi and indj untouched) for a type
// character other than 'm' and 'r', matrices of different shapes, or work
// space that cannot be allocated.
int kova_mat_find(KovaVectInt *indi, KovaVectInt *indj, const char *type, int (*f)(const double *),
                  ...);
int kova_mat_int_find(KovaVectInt *indi, KovaVectInt *indj, const char *type, int (*f)(const int *),
                      ...);
int kova_mat_complex_find(KovaVectInt *indi, KovaVectInt *indj, const char *type,
                          int (*f)(const dcomplex *), ...);

// Extrema over all entries ('*': one value, its storage position), per
// column ('r': row numbers) or per row ('c': column numbers); the first of
// equal extrema wins, and a NaN met in a group is that group's result. Every
// group must hold an entry. Real and integer kinds.
#define KOVA_MAT_EXTREMA_DECLARE(P, MAT, VEC, T)                                               \
  void P##max_index(VEC *out, KovaVectInt *index, const MAT *A, char dir);                     \
  void P##min_index(VEC *out, KovaVectInt *index, const MAT *A, char dir);                     \
  void P##minmax_index(VEC *min, VEC *max, KovaVectInt *imin, KovaVectInt *imax, const MAT *A, \
                       char dir);                                                              \
  void P##max(VEC *out, const MAT *A, char dir);                                               \
  void P##min(VEC *out, const MAT *A, char dir);                                               \
  void P##minmax(VEC *min, VEC *max, const MAT *A, char dir);                                  \
  void P##qsort(MAT *A, char dir, char order);                                                 \
  void P##qsort_index(MAT *A, KovaMatInt *t, char dir, char order);

// qsort sorts every row ('c') or every column ('r') in increasing ('i') or
// decreasing ('d') order; qsort_index also leaves in t(i, j) the column
// ('c') or row ('r') that the entry now at (i, j) had before.
KOVA_MAT_EXTREMA_DECLARE(kova_mat_, KovaMat, KovaVect, double)
KOVA_MAT_EXTREMA_DECLARE(kova_mat_int_, KovaMatInt, KovaVectInt, int)

// 1 when A and B have the same shape and entries, else 0.
int kova_mat_int_isequal(const KovaMatInt *A, const KovaMatInt *B);

#endif
