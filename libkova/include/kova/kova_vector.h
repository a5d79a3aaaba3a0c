// Vectors of real, integer and complex entries: records, lifecycle, views,
// sub-vectors and element access.
//
// Every operation exists in three members named kova_vect_<op>,
// kova_vect_int_<op> and kova_vect_complex_<op>, with the element type
// (double, int, dcomplex) wherever an entry passes and KovaMat, KovaMatInt or
// KovaMatComplex wherever a matrix passes. The declarations below are spelled
// out once per kind by KOVA_VECT_DECLARE.
#ifndef KOVA_VECTOR_H
#define KOVA_VECTOR_H

#include "kova/kova_complex.h"
#include "kova/kova_object.h"

// Defines three vector records that differ only in element type, plus a generic record with the
// same fields, and lets one macro declare the same family of operations for each kind. A record
// pairs a size with a pointer to its entries; the owner field separates records that hold their
// own storage from views on entries held elsewhere. The inline accessors at the end go straight to
// the array and test neither index nor pointer, so a record needs its storage in place before they
// are called.
typedef struct _KovaVect {
  KovaObject object;
  int size;
  double *array;
  int mem_size;
  // Zero marks a view. Cloning into a view of a different size is a fatal error, because its
  // storage belongs to something else.
  int owner;
} KovaVect;

// Besides holding integer data, this kind serves as the index list of the extract and create
// operations of all three kinds, so it must be defined before the macro is expanded.
typedef struct _KovaVectInt {
  KovaObject object;
  int size;
  int *array;
  int mem_size;
  int owner;
} KovaVectInt;

typedef struct _KovaVectComplex {
  KovaObject object;
  int size;
  dcomplex *array;
  int mem_size;
  int owner;
} KovaVectComplex;

// The generic vector object (type 2): same fields, no fixed element kind.
typedef struct _KovaVectObject {
  // Header and fields keep the order used in the typed records, since the generic operations
  // receive those records through untyped pointers. A field added or moved in one record has to
  // change in all four.
  KovaObject object;
  int size;
  void *array;
  int mem_size;
  int owner;
} KovaVectObject;

// Forward declarations are enough here because matrices are passed only by pointer; code that
// reads a matrix's fields needs the full definition.
struct _KovaMat;
struct _KovaMatInt;
struct _KovaMatComplex;
typedef struct _KovaMat KovaMat;
typedef struct _KovaMatInt KovaMatInt;
typedef struct _KovaMatComplex KovaMatComplex;

// Generic operations serving every vector kind. V is the address of a vector
// pointer for the free operation and a vector record for resize.
KovaVectObject *kova_vect_object_new(void);
// For a KovaVect *v, pass &v here but v itself to the resize below. Both parameters are void *, so
// the compiler accepts either form and cannot catch a mix-up.
void kova_vect_object_free(void *V);
int kova_vect_object_resize(void *V, int n);

// The wrap forms return the record by value, so the result is a local record rather than a pointer
// to release. wrap_array takes a const pointer while the record's array is not const, so the
// setters can compile against entries the caller passed as read-only. Keep // comments out of the
// macro body: the trailing backslash would join the next declaration to the comment.
#define KOVA_VECT_DECLARE(P, VEC, MAT, T)                                                         \
  VEC *P##new (void);                                                                             \
  VEC *P##create(int n);                                                                          \
  VEC *P##create_from_scalar(int n, T x);                                                         \
  VEC *P##create_from_zero(int n);                                                                \
  VEC *P##create_from_ptr(int n, const T *x);                                                     \
  VEC *P##create_from_mat(const MAT *M);                                                          \
  VEC *P##copy(const VEC *V);                                                                     \
  void P##init(VEC *V);                                                                           \
  void P##clone(VEC *dst, const VEC *src);                                                        \
  void P##free(VEC **V);                                                                          \
  int P##resize(VEC *V, int n);                                                                   \
  int P##resize_from_scalar(VEC *V, int n, T x);                                                  \
  int P##resize_from_ptr(VEC *V, int n, const T *x);                                              \
  VEC P##wrap_array(const T *x, int n);                                                           \
  VEC P##wrap_subvect(const VEC *V, int i, int len);                                              \
  VEC P##wrap_subvect_with_last(const VEC *V, int i, int j);                                      \
  VEC P##wrap_mat(const MAT *M);                                                                  \
  void P##extract_subvect(VEC *V_sub, const VEC *V, int i, int len);                              \
  VEC *P##create_subvect(const VEC *V, int i, int len);                                           \
  void P##extract_subvect_with_ind(VEC *V_sub, const VEC *V, const KovaVectInt *ind);             \
  VEC *P##create_subvect_with_ind(const VEC *V, const KovaVectInt *ind);                          \
  void P##extract_submat(VEC *V, const MAT *M, const KovaVectInt *indi, const KovaVectInt *indj); \
  VEC *P##create_submat(const MAT *M, const KovaVectInt *indi, const KovaVectInt *indj);          \
  void P##set_subblock(VEC *V, const VEC *W, int i);                                              \
  void P##set_all(VEC *V, T x);                                                                   \
  void P##set_zero(VEC *V);                                                                       \
  int P##eq(const VEC *V1, const VEC *V2);                                                        \
  int P##eq_all(const VEC *V, T x);

// Pasting the prefix onto each name gives, for instance, kova_vect_new and kova_vect_free, so the
// keyword new never stands alone as an identifier.
KOVA_VECT_DECLARE(kova_vect_, KovaVect, KovaMat, double)
KOVA_VECT_DECLARE(kova_vect_int_, KovaVectInt, KovaMatInt, int)
KOVA_VECT_DECLARE(kova_vect_complex_, KovaVectComplex, KovaMatComplex, dcomplex)

// Element access: inline and unchecked; the library exports each as well.
inline double kova_vect_get(const KovaVect *V, int i) { return V->array[i]; }
// The const covers the record, not its entries: the returned pointer is writable. It stays usable
// only while the array is neither reallocated nor released.
inline double *kova_vect_lget(const KovaVect *V, int i) { return &V->array[i]; }
inline void kova_vect_set(KovaVect *V, int i, double x) { V->array[i] = x; }
inline int kova_vect_int_get(const KovaVectInt *V, int i) { return V->array[i]; }
inline int *kova_vect_int_lget(const KovaVectInt *V, int i) { return &V->array[i]; }
inline void kova_vect_int_set(KovaVectInt *V, int i, int k) { V->array[i] = k; }
// Returns a copy, so changing its r or i leaves the vector as it was; use lget or the setters to
// alter the entry.
inline dcomplex kova_vect_complex_get(const KovaVectComplex *V, int i) { return V->array[i]; }
inline dcomplex *kova_vect_complex_lget(const KovaVectComplex *V, int i) { return &V->array[i]; }
inline void kova_vect_complex_set(KovaVectComplex *V, int i, dcomplex z) { V->array[i] = z; }
inline double kova_vect_complex_get_real(const KovaVectComplex *V, int i) { return V->array[i].r; }
inline double kova_vect_complex_get_imag(const KovaVectComplex *V, int i) { return V->array[i].i; }
// Adding 1 to this pointer does not reach the next entry's real part, because an imaginary part is
// stored with each entry. Call it again with i + 1 instead.
inline double *kova_vect_complex_lget_real(const KovaVectComplex *V, int i) {
  return &V->array[i].r;
}
inline double *kova_vect_complex_lget_imag(const KovaVectComplex *V, int i) {
  return &V->array[i].i;
}
// Leaves the imaginary part alone: an entry 1 + 2i set to real part 5 becomes 5 + 2i.
inline void kova_vect_complex_set_real(KovaVectComplex *V, int i, double x) { V->array[i].r = x; }
inline void kova_vect_complex_set_imag(KovaVectComplex *V, int i, double x) { V->array[i].i = x; }

#endif
