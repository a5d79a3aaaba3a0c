/*
 * Creates, copies, resizes, fills, compares and frees dense row-major matrices of double, int and
 * complex entries. The work is done in templates over the record type; a macro then gives each
 * kind its own named functions, some of which mat_init stores in the object header. New heap
 * records start in mat_alloc, and existing ones change size through kova_mat_object_resize, which
 * handles the three kinds through one common record. In a record, mn counts the entries in use,
 * mem_size those allocated, and owner is 0 for a view, whose entries are neither resized nor freed
 * here.
 */
#include "kova/kova_matrix.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "objects/kova_elem.h"

using kova_elem::Kind;

namespace {

// Supplies the type tag, label and lifecycle pointers that mat_init writes. The primary template
// is only declared, so a record type without a specialization fails to compile.
template <class M>
struct MatHeader;
template <>
struct MatHeader<KovaMat> {
  static constexpr int type = KOVA_MAT_TYPE;
  static constexpr const char *label = "KovaMatrixDouble";
  // A reinterpret_cast cannot appear in a constexpr initializer, so the pointers come from
  // functions while type and label are constants.
  static KovaNewFunc ctor() { return reinterpret_cast<KovaNewFunc>(&kova_mat_new); }
  static KovaCopyFunc copy() { return reinterpret_cast<KovaCopyFunc>(&kova_mat_copy); }
  static KovaCloneFunc clone() { return reinterpret_cast<KovaCloneFunc>(&kova_mat_clone); }
};
template <>
struct MatHeader<KovaMatInt> {
  static constexpr int type = KOVA_MAT_INT_TYPE;
  static constexpr const char *label = "KovaMatrixInt";
  static KovaNewFunc ctor() { return reinterpret_cast<KovaNewFunc>(&kova_mat_int_new); }
  static KovaCopyFunc copy() { return reinterpret_cast<KovaCopyFunc>(&kova_mat_int_copy); }
  static KovaCloneFunc clone() { return reinterpret_cast<KovaCloneFunc>(&kova_mat_int_clone); }
};
template <>
struct MatHeader<KovaMatComplex> {
  static constexpr int type = KOVA_MAT_COMPLEX_TYPE;
  static constexpr const char *label = "KovaMatrixComplex";
  static KovaNewFunc ctor() { return reinterpret_cast<KovaNewFunc>(&kova_mat_complex_new); }
  static KovaCopyFunc copy() { return reinterpret_cast<KovaCopyFunc>(&kova_mat_complex_copy); }
  static KovaCloneFunc clone() { return reinterpret_cast<KovaCloneFunc>(&kova_mat_complex_clone); }
};

// Makes the record an empty, owning matrix. It does not free an array the record already holds, so
// call it on fresh records. The same free function is registered for each kind and reads the
// record as a KovaMatObject, so the record layouts must stay alike.
template <class M>
void mat_init(M *mat) {
  using H = MatHeader<M>;
  kova_object_set_header(&mat->object, H::type, H::label, KOVA_MAT_OBJECT_TYPE,
                         &kova_mat_object_free, H::ctor(), H::copy(), H::clone());
  mat->m = mat->n = mat->mn = mat->mem_size = 0;
  mat->array = nullptr;
  mat->owner = 1;
}

// Entry count m*n, or -1 when an extent is negative or the product does not
// fit an int.
int entry_count(int m, int n) {
  if (m < 0 || n < 0) return -1;
  // One factor is widened first so that the product is formed in 64 bits: 50000 x 50000 gives
  // 2500000000, which is above INT_MAX and returns -1.
  const long long mn = static_cast<long long>(m) * n;
  return mn > INT_MAX ? -1 : static_cast<int>(mn);
}

// Heap m x n matrix (empty when m or n is not positive), entries not set.
template <class M>
M *mat_alloc(int m, int n) {
  using T = typename Kind<M>::T;
  M *mat = static_cast<M *>(std::malloc(sizeof(M)));
  if (mat == nullptr) return nullptr;
  mat_init(mat);
  mat->object.nref = 0;
  // A request for 0 x 5 skips this block and returns a valid 0 x 0 record. Null therefore means
  // that memory ran out or that m*n does not fit an int.
  if (m > 0 && n > 0) {
    const int mn = entry_count(m, n);
    if (mn < 0) {
      std::free(mat);
      return nullptr;
    }
    mat->array = static_cast<T *>(std::malloc(sizeof(T) * static_cast<std::size_t>(mn)));
    if (mat->array == nullptr) {
      std::free(mat);
      return nullptr;
    }
    mat->m = m;
    mat->n = n;
    mat->mn = mn;
    mat->mem_size = mn;
  }
  return mat;
}

// The loop is bounded by mat->mn, not by m * n: for -2 x -3 the product would be 6 although the
// record is empty.
template <class M>
M *mat_create_from_scalar(int m, int n, typename Kind<M>::T x) {
  M *mat = mat_alloc<M>(m, n);
  if (mat != nullptr)
    for (int k = 0; k < mat->mn; k++) mat->array[k] = x;
  return mat;
}

template <class M>
void mat_set_zero(M *mat) {
  using T = typename Kind<M>::T;
  // All bits zero is the value 0 for int and for IEEE doubles, so memset serves the three kinds.
  if (mat->mn > 0) std::memset(mat->array, 0, sizeof(T) * mat->mn);
}

template <class M>
M *mat_create_from_zero(int m, int n) {
  M *mat = mat_alloc<M>(m, n);
  if (mat != nullptr) mat_set_zero(mat);
  return mat;
}

template <class M>
M *mat_create_from_ptr(int m, int n, const typename Kind<M>::T *x) {
  using T = typename Kind<M>::T;
  M *mat = mat_alloc<M>(m, n);
  if (mat != nullptr && mat->mn > 0) std::memcpy(mat->array, x, sizeof(T) * mat->mn);
  return mat;
}

template <class M>
M *mat_create_diag_from_ptr(const typename Kind<M>::T *x, int n) {
  M *mat = mat_create_from_zero<M>(n, n);
  // Entry (i, i) lies at i * n + i, so for n = 3 the offsets are 0, 4 and 8. With n <= 0 mat->m is
  // 0 and x is not read.
  if (mat != nullptr)
    for (int i = 0; i < mat->m; i++) mat->array[i * n + i] = x[i];
  return mat;
}

// The copy owns new storage even when src is a view, and takes over none of its spare capacity.
// Null when the allocation fails.
template <class M>
M *mat_copy(const M *src) {
  return mat_create_from_ptr<M>(src->m, src->n, src->array);
}

// Sets the caller's pointer to null, so a second call does nothing. The record itself is passed to
// free and must come from the heap.
template <class M>
void mat_free(M **mat) {
  if (*mat != nullptr) {
    if ((*mat)->array != nullptr && (*mat)->owner == 1) std::free((*mat)->array);
    std::free(*mat);
  }
  *mat = nullptr;
}

// dst must be an initialized record, because its array is reused or reallocated. A view keeps its
// own shape: a 2 x 3 view that receives a 3 x 2 source takes the six entries in storage order and
// stays 2 x 3.
template <class M>
void mat_clone(M *dst, const M *src) {
  using T = typename Kind<M>::T;
  // A view cannot take another entry count: copying would write past it.
  if (dst->owner == 0 && dst->mn != src->mn)
    kova_error_fatal("owner == 0 and size mismatch", "kova_mat_clone");
  kova_mat_object_resize(dst, src->m, src->n);
  if (src->mn > 0 && dst->mn >= src->mn) std::memmove(dst->array, src->array, sizeof(T) * src->mn);
}

template <class M>
void mat_set_all(M *mat, typename Kind<M>::T x) {
  for (int k = 0; k < mat->mn; k++) mat->array[k] = x;
}

// Clears the matrix, then puts ones on the first min(m, n) diagonal places: offsets 0 and 4 for a
// 2 x 3 matrix.
template <class M>
void mat_set_id(M *mat) {
  using T = typename Kind<M>::T;
  mat_set_zero(mat);
  const int d = mat->m < mat->n ? mat->m : mat->n;
  for (int i = 0; i < d; i++) mat->array[i * mat->n + i] = kova_elem::one<T>();
}

template <class M>
void mat_set_diag(M *mat, typename Kind<M>::T x, int d) {
  const int first = d < 0 ? -d : 0;
  const int last = mat->m - (d > 0 ? d : 0);
  for (int i = first; i < last; i++) {
    const int j = i + d;
    if (j < 0 || j >= mat->n) continue;
    mat->array[i * mat->n + j] = x;
  }
}

template <class M>
void mat_set_from_ptr(M *mat, const typename Kind<M>::T *x) {
  using T = typename Kind<M>::T;
  if (mat->mn > 0) std::memmove(mat->array, x, sizeof(T) * mat->mn);
}

// Extents are compared before entries, so 2 x 3 and 3 x 2 matrices differ even when they store the
// same six values.
template <class M>
int mat_eq(const M *a, const M *b) {
  if (a->m != b->m || a->n != b->n) return 0;
  for (int k = 0; k < a->mn; k++)
    if (!kova_elem::eq(a->array[k], b->array[k])) return 0;
  return 1;
}

template <class M>
int mat_eq_all(const M *a, typename Kind<M>::T x) {
  for (int k = 0; k < a->mn; k++)
    if (!kova_elem::eq(a->array[k], x)) return 0;
  return 1;
}

// Stops at the first pair that cmp rejects. As cmp is a template parameter, one loop serves the
// real and the complex comparisons, whose argument types differ.
template <class M, class Cmp>
int mat_isequal(const M *a, const M *b, double err, Cmp cmp) {
  if (a->m != b->m || a->n != b->n) return 0;
  for (int k = 0; k < a->mn; k++)
    if (!cmp(a->array[k], b->array[k], err)) return 0;
  return 1;
}

}  // namespace

// Makes a record without an entry kind. Its type tag is not one that kova_mat_object_resize can
// size, so resizing it to a non-empty shape ends in the unknown-type error.
KovaMatObject *kova_mat_object_new(void) {
  KovaMatObject *mat = static_cast<KovaMatObject *>(std::malloc(sizeof(KovaMatObject)));
  if (mat == nullptr) return nullptr;
  kova_object_set_header(&mat->object, KOVA_MAT_OBJECT_TYPE, "KovaMatObject", KOVA_MAT_OBJECT_TYPE,
                         &kova_mat_object_free, reinterpret_cast<KovaNewFunc>(&kova_mat_object_new),
                         nullptr, nullptr);
  mat->object.nref = 0;
  mat->m = mat->n = mat->mn = mat->mem_size = 0;
  mat->array = nullptr;
  mat->owner = 1;
  return mat;
}

// M is the address of a record pointer, passed as void * so that one function fits each kind.
// Unlike mat_free it leaves that pointer unchanged, so the caller must not use it again.
void kova_mat_object_free(void *M) {
  KovaMatObject **pm = static_cast<KovaMatObject **>(M);
  if (pm == nullptr || *pm == nullptr) return;
  if ((*pm)->array != nullptr && (*pm)->owner == 1) std::free((*pm)->array);
  std::free(*pm);
}

// Returns 0, or 1 with the record unchanged when the shape is refused or memory runs out. Entries
// keep their storage order, not their place: going from 2 x 3 to 3 x 2 turns entry (0, 2) into
// entry (1, 0). Entries gained by growth are not set.
int kova_mat_object_resize(void *M, int m, int n) {
  KovaMatObject *mat = static_cast<KovaMatObject *>(M);
  // A view is left as it is and still reports 0, so a caller that depends on the new shape has to
  // check it, as fit_mat does.
  if (mat->owner == 0) return 0;
  // A negative extent is refused even when the product is positive, and so
  // is a product that overflows.
  const int mn = entry_count(m, n);
  if (mn < 0) return 1;
  // A zero extent gives 0 x 0, so 0 x 5 does not keep the 5. Returning here also keeps a size of 0
  // away from realloc.
  if (mn == 0) {
    std::free(mat->array);
    mat->array = nullptr;
    mat->m = mat->n = mat->mn = mat->mem_size = 0;
    return 0;
  }
  // Storage is kept when a smaller non-empty shape is set: going from 10 entries to 4 leaves
  // mem_size at 10, and growing back needs no allocation.
  if (mat->mem_size >= mn) {
    mat->m = m;
    mat->n = n;
    mat->mn = mn;
    return 0;
  }
  // The array is untyped here, so the bytes per entry follow from the type tag. An unknown tag is
  // refused before the record changes.
  const int type = mat->object.type;
  if (type != KOVA_MAT_TYPE && type != KOVA_MAT_INT_TYPE && type != KOVA_MAT_COMPLEX_TYPE)
    return kova_error_unknown_type("kova_mat_object_resize");
  void *array =
      std::realloc(mat->array, kova_elem::entry_size(type) * static_cast<std::size_t>(mn));
  // After a failed realloc the old block is still valid, and the record still points to it because
  // the result went to a local first.
  if (array == nullptr) return 1;
  mat->array = array;
  mat->m = m;
  mat->n = n;
  mat->mn = mn;
  mat->mem_size = mn;
  return 0;
}

// Exposes the generic implementation under the names of one matrix kind.
#define KOVA_MAT_DEFINE(P, MAT, VEC, T)                                                           \
  void P##init(MAT *M) { mat_init(M); }                                                           \
  MAT *P##new (void) { return mat_alloc<MAT>(0, 0); }                                             \
  MAT *P##create(int m, int n) { return mat_alloc<MAT>(m, n); }                                   \
  MAT *P##create_from_scalar(int m, int n, T x) { return mat_create_from_scalar<MAT>(m, n, x); }  \
  MAT *P##create_from_zero(int m, int n) { return mat_create_from_zero<MAT>(m, n); }              \
  MAT *P##create_from_ptr(int m, int n, const T *x) { return mat_create_from_ptr<MAT>(m, n, x); } \
  MAT *P##create_diag(const VEC *V) { return mat_create_diag_from_ptr<MAT>(V->array, V->size); }  \
  MAT *P##create_diag_from_ptr(const T *x, int n) { return mat_create_diag_from_ptr<MAT>(x, n); } \
  MAT *P##copy(const MAT *M) { return mat_copy(M); }                                              \
  void P##clone(MAT *dst, const MAT *src) { mat_clone(dst, src); }                                \
  void P##free(MAT **M) { mat_free(M); }                                                          \
  int P##resize(MAT *M, int m, int n) { return kova_mat_object_resize(M, m, n); }                 \
  void P##set_zero(MAT *M) { mat_set_zero(M); }                                                   \
  void P##set_all(MAT *M, T x) { mat_set_all(M, x); }                                             \
  void P##set_id(MAT *M) { mat_set_id(M); }                                                       \
  void P##set_diag(MAT *M, T x, int d) { mat_set_diag(M, x, d); }                                 \
  void P##set_from_ptr(MAT *M, const T *x) { mat_set_from_ptr(M, x); }                            \
  int P##eq(const MAT *A, const MAT *B) { return mat_eq(A, B); }                                  \
  int P##eq_all(const MAT *A, T x) { return mat_eq_all(A, x); }

// These lines define the new, copy and clone functions whose addresses MatHeader takes. The
// tolerance comparisons stay outside the macro, as they are given for real and complex entries but
// not for int.
KOVA_MAT_DEFINE(kova_mat_, KovaMat, KovaVect, double)
KOVA_MAT_DEFINE(kova_mat_int_, KovaMatInt, KovaVectInt, int)
KOVA_MAT_DEFINE(kova_mat_complex_, KovaMatComplex, KovaVectComplex, dcomplex)

KovaMatComplex *kova_mat_complex_create_from_mat(const KovaMat *R) {
  KovaMatComplex *mat = mat_alloc<KovaMatComplex>(R->m, R->n);
  if (mat != nullptr)
    for (int k = 0; k < mat->mn; k++) mat->array[k] = dcomplex{R->array[k], 0.0};
  return mat;
}

int kova_mat_isequal(const KovaMat *A, const KovaMat *B, double err) {
  return mat_isequal(A, B, err, kova_isequal);
}
int kova_mat_isequal_abs(const KovaMat *A, const KovaMat *B, double err) {
  return mat_isequal(A, B, err, kova_isequal_abs);
}
int kova_mat_isequal_rel(const KovaMat *A, const KovaMat *B, double err) {
  return mat_isequal(A, B, err, kova_isequal_rel);
}
int kova_mat_complex_isequal(const KovaMatComplex *A, const KovaMatComplex *B, double err) {
  return mat_isequal(A, B, err, kova_complex_isequal);
}
int kova_mat_complex_isequal_abs(const KovaMatComplex *A, const KovaMatComplex *B, double err) {
  return mat_isequal(A, B, err, kova_complex_isequal_abs);
}
int kova_mat_complex_isequal_rel(const KovaMatComplex *A, const KovaMatComplex *B, double err) {
  return mat_isequal(A, B, err, kova_complex_isequal_rel);
}

// Taking the addresses of the inline accessors makes the library export them.
__attribute__((used)) static const void *const kova_mat_exported_accessors[] = {
    reinterpret_cast<const void *>(&kova_mat_get),
    reinterpret_cast<const void *>(&kova_mat_set),
    reinterpret_cast<const void *>(&kova_mat_lget),
    reinterpret_cast<const void *>(&kova_mat_int_get),
    reinterpret_cast<const void *>(&kova_mat_int_set),
    reinterpret_cast<const void *>(&kova_mat_int_lget),
    reinterpret_cast<const void *>(&kova_mat_complex_get),
    reinterpret_cast<const void *>(&kova_mat_complex_set),
    reinterpret_cast<const void *>(&kova_mat_complex_lget),
    reinterpret_cast<const void *>(&kova_mat_complex_get_real),
    reinterpret_cast<const void *>(&kova_mat_complex_get_imag),
    reinterpret_cast<const void *>(&kova_mat_complex_set_real),
    reinterpret_cast<const void *>(&kova_mat_complex_set_imag),
    reinterpret_cast<const void *>(&kova_mat_complex_lget_real),
    reinterpret_cast<const void *>(&kova_mat_complex_lget_imag),
};
