// Arithmetic, maps, reductions, norms, extrema, sorting, selection and
// tolerant comparison of vectors, for real, integer and complex entries
// (kova_vect_<op>, kova_vect_int_<op>, kova_vect_complex_<op>), and the
// strided extremum searches on plain arrays used by the matrix extrema.
//
// Two-operand operations run over the first operand's size; the second must
// have at least as many entries (not tested). Results that are vectors are
// written into the first argument. Division by zero and integer overflow are
// outside the domain.
#ifndef KOVA_VECTOR_OPS_H
#define KOVA_VECTOR_OPS_H

#include "kova/kova_complex.h"
#include "kova/kova_vector.h"

// ---- Entry by entry with a scalar or a second vector (V changed in place).
// Real: minus gives 0 - x (both zeros become +0); division is a true
// division. Integer: division truncates toward zero; inv_term keeps 1, -1 and
// 0 and turns every other entry into 0. Complex: Csub(0, z), Cadd, Csub, Cmul,
// Cdiv, and inv_term is Cdiv(1, z).
#define KOVA_VECT_OPS_ARITH_DECLARE(P, VEC, T)  \
  void P##minus(VEC *V);                        \
  void P##plus_scalar(VEC *V, T x);             \
  void P##minus_scalar(VEC *V, T x);            \
  void P##mult_scalar(VEC *V, T x);             \
  void P##div_scalar(VEC *V, T x);              \
  void P##plus_vect(VEC *V, const VEC *W);      \
  void P##minus_vect(VEC *V, const VEC *W);     \
  void P##mult_vect_term(VEC *V, const VEC *W); \
  void P##div_vect_term(VEC *V, const VEC *W);  \
  void P##inv_term(VEC *V);

KOVA_VECT_OPS_ARITH_DECLARE(kova_vect_, KovaVect, double)
KOVA_VECT_OPS_ARITH_DECLARE(kova_vect_int_, KovaVectInt, int)
KOVA_VECT_OPS_ARITH_DECLARE(kova_vect_complex_, KovaVectComplex, dcomplex)

// ---- Maps. f is called once per entry, in index order. The forms with a
// destination W first make W a copy of the source exactly as the kind's clone
// does (a view W of another size is a fatal error "owner == 0 and size
// mismatch" in "kova_vect_clone").
#define KOVA_VECT_OPS_MAP_DECLARE(P, VEC, T)                      \
  void P##map_inplace(VEC *V, T (*f)(T));                         \
  void P##map(VEC *W, const VEC *V, T (*f)(T));                   \
  void P##map_vect_inplace(VEC *V1, const VEC *V2, T (*f)(T, T)); \
  void P##map_vect(VEC *W, const VEC *V1, const VEC *V2, T (*f)(T, T));

KOVA_VECT_OPS_MAP_DECLARE(kova_vect_, KovaVect, double)
KOVA_VECT_OPS_MAP_DECLARE(kova_vect_int_, KovaVectInt, int)
KOVA_VECT_OPS_MAP_DECLARE(kova_vect_complex_, KovaVectComplex, dcomplex)

// ---- y := a*x + b*y. b = 0: y is resized to x's size and zeroed; b = 1
// leaves y as it is, any other b (NaN included) scales y; a = 0 adds nothing.
// When b != 0, y is not resized and must have at least x's size.
void kova_vect_axpby(double a, const KovaVect *x, double b, KovaVect *y);
void kova_vect_int_axpby(int a, const KovaVectInt *x, int b, KovaVectInt *y);
void kova_vect_complex_axpby(dcomplex a, const KovaVectComplex *x, dcomplex b, KovaVectComplex *y);

// ---- Reductions, accumulated from index 0 upward. Sum of nothing is 0,
// product of nothing is 1. The complex scalar product does not conjugate.
double kova_vect_sum(const KovaVect *V);
double kova_vect_prod(const KovaVect *V);
void kova_vect_cumsum(KovaVect *V);
void kova_vect_cumprod(KovaVect *V);
double kova_vect_scalar_prod(const KovaVect *x, const KovaVect *y);
int kova_vect_int_sum(const KovaVectInt *V);
int kova_vect_int_prod(const KovaVectInt *V);
void kova_vect_int_cumsum(KovaVectInt *V);
void kova_vect_int_cumprod(KovaVectInt *V);
int kova_vect_int_scalar_prod(const KovaVectInt *x, const KovaVectInt *y);
dcomplex kova_vect_complex_sum(const KovaVectComplex *V);
dcomplex kova_vect_complex_prod(const KovaVectComplex *V);
void kova_vect_complex_cumsum(KovaVectComplex *V);
void kova_vect_complex_cumprod(KovaVectComplex *V);
dcomplex kova_vect_complex_scalar_prod(const KovaVectComplex *x, const KovaVectComplex *y);

// ---- Norms (0 for an empty vector, no rescaling against overflow) and the
// Euclidean distance of two real vectors over V1's size. A NaN entry makes
// every norm NaN.
double kova_vect_norm_two(const KovaVect *V);
double kova_vect_norm_one(const KovaVect *V);
double kova_vect_norm_infty(const KovaVect *V);
double kova_vect_int_norm_two(const KovaVectInt *V);
double kova_vect_int_norm_one(const KovaVectInt *V);
double kova_vect_int_norm_infty(const KovaVectInt *V);
double kova_vect_complex_norm_two(const KovaVectComplex *V);
double kova_vect_complex_norm_one(const KovaVectComplex *V);
double kova_vect_complex_norm_infty(const KovaVectComplex *V);
double kova_vect_dist(const KovaVect *V1, const KovaVect *V2);

// ---- Extrema with their positions (real and integer). The first of equal
// extrema wins. Real searches stop at the first NaN after entry 0: every
// requested value becomes that NaN and every requested position its
// position. Output pointers may be null when a result is not wanted. An
// empty vector (n < 1) gives NaN (0 for ints) and position -1.
double kova_vect_max(const KovaVect *V);
double kova_vect_min(const KovaVect *V);
void kova_vect_max_index(double *max, int *imax, const KovaVect *V);
void kova_vect_min_index(double *min, int *imin, const KovaVect *V);
void kova_vect_minmax(double *min, double *max, const KovaVect *V);
void kova_vect_minmax_index(double *min, double *max, int *imin, int *imax, const KovaVect *V);
int kova_vect_int_max(const KovaVectInt *V);
int kova_vect_int_min(const KovaVectInt *V);
void kova_vect_int_max_index(int *max, int *imax, const KovaVectInt *V);
void kova_vect_int_min_index(int *min, int *imin, const KovaVectInt *V);
void kova_vect_int_minmax(int *min, int *max, const KovaVectInt *V);
void kova_vect_int_minmax_index(int *min, int *max, int *imin, int *imax, const KovaVectInt *V);

// The same searches over the n values x[0], x[incx], ..., x[(n-1)*incx];
// positions count the values (0 to n - 1).
void kova_array_max_index(const double *x, int n, int incx, double *max, int *imax);
void kova_array_min_index(const double *x, int n, int incx, double *min, int *imin);
void kova_array_minmax_index(const double *x, int n, int incx, double *min, double *max, int *imin,
                             int *imax);
void kova_array_int_max_index(const int *x, int n, int incx, int *max, int *imax);
void kova_array_int_min_index(const int *x, int n, int incx, int *min, int *imin);
void kova_array_int_minmax_index(const int *x, int n, int incx, int *min, int *max, int *imin,
                                 int *imax);

// ---- Order. Sorting uses kova_qsort: 'i' increasing, 'd' decreasing, any
// other letter is the fatal error "unknow order" in "kova_vect_qsort". NaN
// entries of real vectors go after all the numbers. The index forms first
// make t = (0, 1, ..., size - 1) and carry it along, so that t[k] is the
// position the k-th entry had before sorting.
void kova_vect_qsort(KovaVect *V, char order);
void kova_vect_qsort_index(KovaVect *V, KovaVectInt *t, char order);
void kova_vect_int_qsort(KovaVectInt *V, char order);
void kova_vect_int_qsort_index(KovaVectInt *V, KovaVectInt *t, char order);

void kova_vect_reverse(KovaVect *V);
void kova_vect_int_reverse(KovaVectInt *V);
void kova_vect_complex_reverse(KovaVectComplex *V);
void kova_vect_swap_elements(KovaVect *V, int i, int j);
void kova_vect_int_swap_elements(KovaVectInt *V, int i, int j);
void kova_vect_complex_swap_elements(KovaVectComplex *V, int i, int j);

// 1 when the sizes differ or both are empty; otherwise 0 as soon as some
// V1[i] >= V2[i] (a pair with a NaN does not count), else 1.
int kova_vect_less(const KovaVect *V1, const KovaVect *V2);
int kova_vect_int_less(const KovaVectInt *V1, const KovaVectInt *V2);

// ---- Selection. ind receives, in increasing order, every index i at which
// f returns exactly 1. type has one character per argument after f: 'v' a
// vector of the kind (pointer), 'r' a value of the kind (double, int or
// dcomplex). At index i, f receives an array holding, per character, the
// vector's entry i or the value. Indices run over the size of the first 'v'
// vector; every 'v' vector must have at least that many entries. f is called
// twice per index (count, then fill). With no 'v' in type, ind becomes empty.
// Returns 0; 1 (ind unchanged) when type holds another character or the work
// space or ind's storage cannot be allocated.
int kova_vect_find(KovaVectInt *ind, const char *type, int (*f)(const double *), ...);
int kova_vect_int_find(KovaVectInt *ind, const char *type, int (*f)(const int *), ...);
int kova_vect_complex_find(KovaVectInt *ind, const char *type, int (*f)(const dcomplex *), ...);

// ---- Tolerant comparison: 0 when the sizes differ, otherwise 1 exactly when
// every pair passes kova_isequal (V1[i], V2[i], err) (respectively _abs,
// _rel); V2 holds the reference values. The integer form compares exactly.
int kova_vect_isequal(const KovaVect *V1, const KovaVect *V2, double err);
int kova_vect_isequal_abs(const KovaVect *V1, const KovaVect *V2, double abserr);
int kova_vect_isequal_rel(const KovaVect *V1, const KovaVect *V2, double relerr);
int kova_vect_int_isequal(const KovaVectInt *V1, const KovaVectInt *V2);
int kova_vect_complex_isequal(const KovaVectComplex *V1, const KovaVectComplex *V2, double err);
int kova_vect_complex_isequal_abs(const KovaVectComplex *V1, const KovaVectComplex *V2,
                                  double abserr);
int kova_vect_complex_isequal_rel(const KovaVectComplex *V1, const KovaVectComplex *V2,
                                  double relerr);

// ---- W := V1 x V2. W is resized to 3 first; returns 1 (W's entries not set)
// when V1 or V2 does not have exactly 3 entries or W cannot hold 3 entries,
// else 0.
int kova_vect_cross(KovaVect *W, const KovaVect *V1, const KovaVect *V2);

#endif
