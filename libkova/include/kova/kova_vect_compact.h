// Compact vectors, real vectors that are often constant, and conversions
// between complex vectors and separate real and imaginary parts.
#ifndef KOVA_VECT_COMPACT_H
#define KOVA_VECT_COMPACT_H

#include "kova/kova_complex.h"
#include "kova/kova_object.h"
#include "kova/kova_vector.h"

// A real vector of size entries kept either as one value shared by every
// entry (convert 'd', val) or as size explicit entries (convert 'a', array,
// owned by the record). Header: type 3, parent type 1, label
// "KovaVectCompact", no operations.
typedef struct _KovaVectCompact {
  KovaObject object;
  int size;
  double val;
  double *array;
  char convert;
} KovaVectCompact;

// Constant forms: size 0 and value 0, or n entries equal to x. A negative n
// counts as 0. Null when memory is not available.
KovaVectCompact *kova_vect_compact_new(void);
KovaVectCompact *kova_vect_compact_create(int n, double x);
// Explicit form with n entries copied from x; null when memory is not
// available (nothing left allocated).
KovaVectCompact *kova_vect_compact_create_from_ptr(int n, const double *x);
// Releases the explicit entries, then n entries equal to x. Returns 0.
int kova_vect_compact_resize(KovaVectCompact *v, int n, double x);
// An independent copy in the same form; null when memory is not available.
KovaVectCompact *kova_vect_compact_copy(const KovaVectCompact *v);
// Releases the record and its explicit entries, and sets *v to null.
void kova_vect_compact_free(KovaVectCompact **v);
// A new owning KovaVect holding the entries C stands for; null when memory is
// not available.
KovaVect *kova_vect_compact_to_kova_vect(const KovaVectCompact *C);
// val in the constant form (whatever i is), else entry i (unchecked).
double kova_vect_compact_get(const KovaVectCompact *C, int i);
// Constant form with value x; the explicit entries are released, size kept.
void kova_vect_compact_set_all(KovaVectCompact *C, double x);
// Explicit form with size entries copied from x (the array is allocated when
// C was constant, reused when it was explicit). When the entries cannot be
// allocated C is left as it was.
void kova_vect_compact_set_ptr(KovaVectCompact *C, const double *x);

// Complex vector of n entries re[k] + i im[k]; empty for n <= 0; null when
// memory is not available.
KovaVectComplex *kova_vect_complex_create_from_array(int n, const double *re, const double *im);
// Real and imaginary parts of V's entries into re and im (V's size each).
void kova_vect_complex_split_in_array(const KovaVectComplex *V, double *re, double *im);
// re and im resized to V's size and filled with the parts.
void kova_vect_complex_split_in_vect(const KovaVectComplex *V, KovaVect *re, KovaVect *im);
// Both parts of every entry multiplied by x.
void kova_vect_complex_mult_double(KovaVectComplex *V, double x);

#endif
