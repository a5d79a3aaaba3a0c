// Hypermatrices: dense arrays of any number of dimensions of real, integer
// and complex entries, stored flat in row-major order (the last index runs
// fastest). The entry at the multi-index t is array[sum_k t[k] * pdims[k]],
// with pdims[ndim-1] = 1 and pdims[k] = pdims[k+1] * dims[k+1].
//
// Every operation exists as kova_hmat_<op>, kova_hmat_int_<op> and
// kova_hmat_complex_<op>. A hypermatrix always owns its storage; two- and
// one-dimensional slices are viewed as matrices and vectors without copying
// (kova_mat_wrap_hmat, kova_vect_wrap_hmat and their twins).
#ifndef KOVA_HMATRIX_H
#define KOVA_HMATRIX_H

#include "kova/kova_complex.h"
#include "kova/kova_matrix.h"
#include "kova/kova_object.h"
#include "kova/kova_vector.h"

typedef struct _KovaHmat {
  KovaObject object;
  int ndim;
  int *dims;
  int mn;
  int *pdims;
  double *array;
} KovaHmat;

typedef struct _KovaHmatInt {
  KovaObject object;
  int ndim;
  int *dims;
  int mn;
  int *pdims;
  int *array;
} KovaHmatInt;

typedef struct _KovaHmatComplex {
  KovaObject object;
  int ndim;
  int *dims;
  int mn;
  int *pdims;
  dcomplex *array;
} KovaHmatComplex;

// The generic hypermatrix object (type 17): same fields, no element kind.
typedef struct _KovaHmatObject {
  KovaObject object;
  int ndim;
  int *dims;
  int mn;
  int *pdims;
  void *array;
} KovaHmatObject;

KovaHmatObject *kova_hmat_object_new(void);
// H is the address of a hypermatrix pointer of any kind; sets it to null.
void kova_hmat_object_free(void *H);
// Reshapes any kind to ndim extents dims. Returns 1 (nothing changed) for a
// negative extent, an entry count or stride beyond the int range, a failed
// allocation or the generic object; 0 otherwise. ndim <= 0 empties H.
int kova_hmat_object_resize(void *H, int ndim, const int *dims);

// Strides of the extents dims into the caller's array pdims.
void kova_hmat_compute_pdims(int *pdims, int ndim, const int *dims);

#define KOVA_HMAT_DECLARE(P, HMAT, T)                              \
  HMAT *P##init(HMAT *H);                                          \
  HMAT *P##new (void);                                             \
  HMAT *P##create(int ndim, const int *dims);                      \
  HMAT *P##create_from_scalar(int ndim, const int *dims, T x);     \
  HMAT *P##create_from_ptr(int ndim, const int *dims, const T *x); \
  HMAT *P##copy(const HMAT *H);                                    \
  void P##clone(HMAT *dst, const HMAT *src);                       \
  void P##free(HMAT **H);                                          \
  int P##resize(HMAT *H, int ndim, const int *dims);               \
  void P##set(HMAT *H, const int *t, T x);                         \
  T P##get(const HMAT *H, const int *t);                           \
  T *P##lget(const HMAT *H, const int *t);                         \
  int P##compute_linear_index(const HMAT *H, const int *t);        \
  void P##print(const HMAT *H);                                    \
  void P##plus_hmat(HMAT *A, const HMAT *B);                       \
  void P##mult_scalar(HMAT *A, T x);

KOVA_HMAT_DECLARE(kova_hmat_, KovaHmat, double)
KOVA_HMAT_DECLARE(kova_hmat_int_, KovaHmatInt, int)
KOVA_HMAT_DECLARE(kova_hmat_complex_, KovaHmatComplex, dcomplex)

// Views of a hypermatrix. The matrix view is the slice over the last two
// dimensions at the leading indices t[0..ndim-3] (for ndim = 2, the whole
// hypermatrix; for ndim = 1, a 1 x dims[0] row; for ndim <= 0, an empty
// view). The vector view is the fibre along the last dimension at the
// leading indices t[0..ndim-2] (for ndim <= 0, an empty view).
KovaMat kova_mat_wrap_hmat(const KovaHmat *H, const int *t);
KovaMatInt kova_mat_int_wrap_hmat(const KovaHmatInt *H, const int *t);
KovaMatComplex kova_mat_complex_wrap_hmat(const KovaHmatComplex *H, const int *t);
KovaVect kova_vect_wrap_hmat(const KovaHmat *H, const int *t);
KovaVectInt kova_vect_int_wrap_hmat(const KovaHmatInt *H, const int *t);
KovaVectComplex kova_vect_complex_wrap_hmat(const KovaHmatComplex *H, const int *t);

#endif
