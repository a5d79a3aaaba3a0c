/*
 * Implements the double, int and complex vectors once as templates and exposes them under plain
 * function names through a macro. A record holds an array, its size, the capacity mem_size and
 * owner: with owner 1 the record frees its array, with owner 0 it is a view of storage held
 * elsewhere. New heap vectors come from vect_alloc; functions that extract into an existing vector
 * first call kova_vect_object_resize, which finds the entry size from the header type. That call
 * leaves a view as it is, so a view used as a destination must already have the needed size.
 */
#include "kova/kova_vector.h"

#include <cstdlib>
#include <cstring>

#include "kova/kova_matrix.h"
#include "objects/kova_elem.h"

using kova_elem::Kind;

namespace {

// Header values of each vector kind.
template <class V>
struct VectHeader;
template <>
struct VectHeader<KovaVect> {
  static constexpr int type = KOVA_VECT_TYPE;
  static constexpr const char *label = "KovaVectorDouble";
  static KovaNewFunc ctor() { return reinterpret_cast<KovaNewFunc>(&kova_vect_new); }
  static KovaCopyFunc copy() { return reinterpret_cast<KovaCopyFunc>(&kova_vect_copy); }
  static KovaCloneFunc clone() { return reinterpret_cast<KovaCloneFunc>(&kova_vect_clone); }
};
template <>
struct VectHeader<KovaVectInt> {
  static constexpr int type = KOVA_VECT_INT_TYPE;
  static constexpr const char *label = "KovaVectorInt";
  static KovaNewFunc ctor() { return reinterpret_cast<KovaNewFunc>(&kova_vect_int_new); }
  static KovaCopyFunc copy() { return reinterpret_cast<KovaCopyFunc>(&kova_vect_int_copy); }
  static KovaCloneFunc clone() { return reinterpret_cast<KovaCloneFunc>(&kova_vect_int_clone); }
};
template <>
struct VectHeader<KovaVectComplex> {
  static constexpr int type = KOVA_VECT_COMPLEX_TYPE;
  static constexpr const char *label = "KovaVectorComplex";
  static KovaNewFunc ctor() { return reinterpret_cast<KovaNewFunc>(&kova_vect_complex_new); }
  static KovaCopyFunc copy() { return reinterpret_cast<KovaCopyFunc>(&kova_vect_complex_copy); }
  static KovaCloneFunc clone() { return reinterpret_cast<KovaCloneFunc>(&kova_vect_complex_clone); }
};

// The three kinds share one free function, which reads them as KovaVectObject, so their records
// must keep the same leading fields in the same order as that type.
template <class V>
void fill_header(V *v) {
  using H = VectHeader<V>;
  kova_object_set_header(&v->object, H::type, H::label, KOVA_VECT_OBJECT_TYPE,
                         &kova_vect_object_free, H::ctor(), H::copy(), H::clone());
}

// Expects a record that holds no storage: an array already in it would be dropped without being
// freed. A record that did not come from malloc must not go to vect_free, which frees the record
// as well.
template <class V>
void vect_init(V *v) {
  fill_header(v);
  v->size = 0;
  v->mem_size = 0;
  v->owner = 1;
  v->array = nullptr;
}

// Heap record of n entries (n <= 0: empty), entries not set; null on failure.
template <class V>
V *vect_alloc(int n) {
  using T = typename Kind<V>::T;
  V *v = static_cast<V *>(std::malloc(sizeof(V)));
  if (v == nullptr) return nullptr;
  vect_init(v);
  v->object.nref = 0;
  if (n > 0) {
    v->array = static_cast<T *>(std::malloc(sizeof(T) * static_cast<std::size_t>(n)));
    if (v->array == nullptr) {
      std::free(v);
      return nullptr;
    }
    v->size = n;
    v->mem_size = n;
  }
  return v;
}

template <class V>
V *vect_create_from_scalar(int n, typename Kind<V>::T x) {
  V *v = vect_alloc<V>(n);
  if (v != nullptr)
    for (int k = 0; k < v->size; k++) v->array[k] = x;
  return v;
}

template <class V>
V *vect_create_from_zero(int n) {
  using T = typename Kind<V>::T;
  V *v = vect_alloc<V>(n);
  if (v != nullptr && v->size > 0) std::memset(v->array, 0, sizeof(T) * v->size);
  return v;
}

// x is not read when n <= 0, so it may then be null; vect_create_subvect relies on this.
template <class V>
V *vect_create_from_ptr(int n, const typename Kind<V>::T *x) {
  using T = typename Kind<V>::T;
  V *v = vect_alloc<V>(n);
  if (v != nullptr && v->size > 0) std::memcpy(v->array, x, sizeof(T) * v->size);
  return v;
}

// Matrix entries are stored row by row, so a 2 x 3 matrix gives 6 entries with the second row
// starting at index 3.
template <class V>
V *vect_create_from_mat(const typename Kind<V>::Mat *M) {
  return vect_create_from_ptr<V>(M->mn, M->array);
}

template <class V>
V *vect_copy(const V *src) {
  return vect_create_from_ptr<V>(src->size, src->array);
}

// v itself must not be null, though *v may be. For a view the record goes while the array it
// points to stays.
template <class V>
void vect_free(V **v) {
  if (*v != nullptr) {
    if ((*v)->array != nullptr && (*v)->owner == 1) std::free((*v)->array);
    std::free(*v);
  }
  *v = nullptr;
}

template <class V>
void vect_clone(V *dst, const V *src) {
  using T = typename Kind<V>::T;
  // The resize below leaves a view alone and still returns 0, so a size mismatch has to be caught
  // before copying.
  if (dst->owner == 0 && dst->size != src->size)
    kova_error_fatal("owner == 0 and size mismatch", "kova_vect_clone");
  kova_vect_object_resize(dst, src->size);
  if (src->size > 0) std::memmove(dst->array, src->array, sizeof(T) * src->size);
}

// Keeps the existing entries and writes x to the added ones: {1, 2} resized to 4 with x = 9
// becomes {1, 2, 9, 9}, and resized to 1 becomes {1}. Returns 1 for a view that has entries, for a
// negative n and when memory runs out.
template <class V>
int vect_resize_from_scalar(V *v, int n, typename Kind<V>::T x) {
  using T = typename Kind<V>::T;
  if (v->owner == 0 && v->size > 0) return 1;
  if (n < 0) return 1;
  const int old = v->size;
  // Shrinking keeps the block and mem_size. It also takes n = 0, so realloc below is not called
  // with a size of 0.
  if (old >= n) {
    v->size = n;
    return 0;
  }
  // An empty view's array belongs to someone else: take fresh storage rather
  // than reallocating it.
  T *array;
  if (v->owner == 1)
    array = static_cast<T *>(std::realloc(v->array, sizeof(T) * static_cast<std::size_t>(n)));
  else
    array = static_cast<T *>(std::malloc(sizeof(T) * static_cast<std::size_t>(n)));
  if (array == nullptr) return 1;
  v->array = array;
  // Capacity becomes exactly n even if it was larger: size 2, mem_size 10 and n = 4 end with
  // mem_size 4.
  v->mem_size = n;
  v->owner = 1;
  v->size = n;
  for (int k = old; k < n; k++) v->array[k] = x;
  return 0;
}

template <class V>
int vect_resize_from_ptr(V *v, int n, const typename Kind<V>::T *x) {
  using T = typename Kind<V>::T;
  if (kova_vect_object_resize(v, n) != 0) return 1;
  // x may overlap v's array as long as n fits in mem_size; beyond that realloc can move the block
  // and leave x pointing to freed memory.
  if (n > 0) std::memmove(v->array, x, sizeof(T) * n);
  return 0;
}

// Returns the record by value, so nothing needs freeing, but x must outlive the view. The const is
// cast away: writing through the view changes the original entries.
template <class V>
V vect_wrap_array(const typename Kind<V>::T *x, int n) {
  using T = typename Kind<V>::T;
  V v;
  fill_header(&v);
  v.object.nref = 0;
  v.size = n;
  v.array = const_cast<T *>(x);
  v.mem_size = 0;
  v.owner = 0;
  return v;
}

// Takes entries i to i + len - 1: from {10, 20, 30, 40}, i = 1 and len = 2 give {20, 30}. The
// range is not checked against v->size.
template <class V>
void vect_extract_subvect(V *sub, const V *v, int i, int len) {
  using T = typename Kind<V>::T;
  kova_vect_object_resize(sub, len);
  if (len > 0) std::memmove(sub->array, v->array + i, sizeof(T) * len);
}

template <class V>
V *vect_create_subvect(const V *v, int i, int len) {
  return vect_create_from_ptr<V>(len, len > 0 ? v->array + i : nullptr);
}

// Indices count from 0 and may repeat: {10, 20, 30} with ind {2, 0, 2} gives {30, 10, 30}. sub has
// to be a different vector from v, as entries already written could be read again as input.
template <class V>
void vect_extract_subvect_with_ind(V *sub, const V *v, const KovaVectInt *ind) {
  kova_vect_object_resize(sub, ind->size);
  for (int k = 0; k < ind->size; k++) sub->array[k] = v->array[ind->array[k]];
}

template <class V>
V *vect_create_subvect_with_ind(const V *v, const KovaVectInt *ind) {
  V *sub = vect_alloc<V>(ind->size);
  if (sub != nullptr)
    for (int k = 0; k < ind->size; k++) sub->array[k] = v->array[ind->array[k]];
  return sub;
}

// indi and indj are read in pairs, not as a block: entry k is row indi[k], column indj[k]. With
// M->n = 3, indi {0, 1} and indj {2, 0} pick offsets 2 and 3. indj needs at least indi->size
// entries.
template <class V>
void vect_extract_submat(V *v, const typename Kind<V>::Mat *M, const KovaVectInt *indi,
                         const KovaVectInt *indj) {
  kova_vect_object_resize(v, indi->size);
  for (int k = 0; k < indi->size; k++)
    v->array[k] = M->array[indi->array[k] * M->n + indj->array[k]];
}

template <class V>
V *vect_create_submat(const typename Kind<V>::Mat *M, const KovaVectInt *indi,
                      const KovaVectInt *indj) {
  V *v = vect_alloc<V>(indi->size);
  if (v != nullptr)
    for (int k = 0; k < indi->size; k++)
      v->array[k] = M->array[indi->array[k] * M->n + indj->array[k]];
  return v;
}

// v keeps its size, so i + w->size must not exceed it. memmove allows w to be a view of part of v.
template <class V>
void vect_set_subblock(V *v, const V *w, int i) {
  using T = typename Kind<V>::T;
  if (w->size > 0) std::memmove(v->array + i, w->array, sizeof(T) * w->size);
}

template <class V>
void vect_set_all(V *v, typename Kind<V>::T x) {
  for (int k = 0; k < v->size; k++) v->array[k] = x;
}

template <class V>
void vect_set_zero(V *v) {
  using T = typename Kind<V>::T;
  if (v->size > 0) std::memset(v->array, 0, sizeof(T) * v->size);
}

template <class V>
int vect_eq(const V *a, const V *b) {
  if (a->size != b->size) return 0;
  for (int k = 0; k < a->size; k++)
    if (!kova_elem::eq(a->array[k], b->array[k])) return 0;
  return 1;
}

// An empty vector gives 1, as no entry differs from x.
template <class V>
int vect_eq_all(const V *v, typename Kind<V>::T x) {
  for (int k = 0; k < v->size; k++)
    if (!kova_elem::eq(v->array[k], x)) return 0;
  return 1;
}

}  // namespace

// The generic type is one that kova_vect_object_resize refuses to allocate for, so such a record
// cannot grow: with mem_size 0, a positive n ends in the unknown type error.
KovaVectObject *kova_vect_object_new(void) {
  KovaVectObject *v = static_cast<KovaVectObject *>(std::malloc(sizeof(KovaVectObject)));
  if (v == nullptr) return nullptr;
  kova_object_set_header(&v->object, KOVA_VECT_OBJECT_TYPE, "KovaVectObject", KOVA_VECT_OBJECT_TYPE,
                         &kova_vect_object_free,
                         reinterpret_cast<KovaNewFunc>(&kova_vect_object_new), nullptr, nullptr);
  v->object.nref = 0;
  v->size = 0;
  v->array = nullptr;
  v->mem_size = 0;
  v->owner = 1;
  return v;
}

// V is the address of the record pointer, passed as void. Unlike vect_free, it accepts a null V
// and leaves the caller's pointer as it was, so that pointer must not be used afterwards.
void kova_vect_object_free(void *V) {
  KovaVectObject **pv = static_cast<KovaVectObject **>(V);
  if (pv == nullptr || *pv == nullptr) return;
  if ((*pv)->array != nullptr && (*pv)->owner == 1) std::free((*pv)->array);
  std::free(*pv);
}

// Grows, shrinks or empties a vector of the kind its header names. Returns 0 for a view without
// changing it, so callers that accept views have to compare sizes themselves. Entries gained by
// growing are not set.
int kova_vect_object_resize(void *V, int n) {
  KovaVectObject *v = static_cast<KovaVectObject *>(V);
  if (v->owner == 0) return 0;
  if (n < 0) return 1;
  if (n == 0) {
    if (v->mem_size > 0) std::free(v->array);
    v->array = nullptr;
    v->size = 0;
    v->mem_size = 0;
    return 0;
  }
  // Capacity is reused: going from 8 to 3 keeps mem_size at 8, so a later 6 needs no allocation.
  if (n <= v->mem_size) {
    v->size = n;
    return 0;
  }
  const std::size_t esize = kova_elem::entry_size(v->object.type);
  if (esize == 0 || v->object.type == KOVA_VECT_OBJECT_TYPE ||
      (v->object.type != KOVA_VECT_TYPE && v->object.type != KOVA_VECT_INT_TYPE &&
       v->object.type != KOVA_VECT_COMPLEX_TYPE))
    return kova_error_unknown_type("kova_vect_object_resize");
  // The result goes to a separate variable because a failed realloc leaves the old block valid,
  // and the record must still point to it.
  void *array = std::realloc(v->array, esize * static_cast<std::size_t>(n));
  if (array == nullptr) return 1;
  v->array = array;
  v->size = n;
  v->mem_size = n;
  return 0;
}

// Exposes the generic implementation under the names of one vector kind.
#define KOVA_VECT_DEFINE(P, VEC, MAT, T)                                                           \
  VEC *P##new (void) { return vect_alloc<VEC>(0); }                                                \
  VEC *P##create(int n) { return vect_alloc<VEC>(n); }                                             \
  VEC *P##create_from_scalar(int n, T x) { return vect_create_from_scalar<VEC>(n, x); }            \
  VEC *P##create_from_zero(int n) { return vect_create_from_zero<VEC>(n); }                        \
  VEC *P##create_from_ptr(int n, const T *x) { return vect_create_from_ptr<VEC>(n, x); }           \
  VEC *P##create_from_mat(const MAT *M) { return vect_create_from_mat<VEC>(M); }                   \
  VEC *P##copy(const VEC *V) { return vect_copy(V); }                                              \
  void P##init(VEC *V) { vect_init(V); }                                                           \
  void P##clone(VEC *dst, const VEC *src) { vect_clone(dst, src); }                                \
  void P##free(VEC **V) { vect_free(V); }                                                          \
  int P##resize(VEC *V, int n) { return kova_vect_object_resize(V, n); }                           \
  int P##resize_from_scalar(VEC *V, int n, T x) { return vect_resize_from_scalar(V, n, x); }       \
  int P##resize_from_ptr(VEC *V, int n, const T *x) { return vect_resize_from_ptr(V, n, x); }      \
  VEC P##wrap_array(const T *x, int n) { return vect_wrap_array<VEC>(x, n); }                      \
  VEC P##wrap_subvect(const VEC *V, int i, int len) {                                              \
    return vect_wrap_array<VEC>(V->array + i, len);                                                \
  }                                                                                                \
  VEC P##wrap_subvect_with_last(const VEC *V, int i, int j) {                                      \
    return vect_wrap_array<VEC>(V->array + i, j - i + 1);                                          \
  }                                                                                                \
  VEC P##wrap_mat(const MAT *M) { return vect_wrap_array<VEC>(M->array, M->mn); }                  \
  void P##extract_subvect(VEC *V_sub, const VEC *V, int i, int len) {                              \
    vect_extract_subvect(V_sub, V, i, len);                                                        \
  }                                                                                                \
  VEC *P##create_subvect(const VEC *V, int i, int len) { return vect_create_subvect(V, i, len); }  \
  void P##extract_subvect_with_ind(VEC *V_sub, const VEC *V, const KovaVectInt *ind) {             \
    vect_extract_subvect_with_ind(V_sub, V, ind);                                                  \
  }                                                                                                \
  VEC *P##create_subvect_with_ind(const VEC *V, const KovaVectInt *ind) {                          \
    return vect_create_subvect_with_ind(V, ind);                                                   \
  }                                                                                                \
  void P##extract_submat(VEC *V, const MAT *M, const KovaVectInt *indi, const KovaVectInt *indj) { \
    vect_extract_submat(V, M, indi, indj);                                                         \
  }                                                                                                \
  VEC *P##create_submat(const MAT *M, const KovaVectInt *indi, const KovaVectInt *indj) {          \
    return vect_create_submat<VEC>(M, indi, indj);                                                 \
  }                                                                                                \
  void P##set_subblock(VEC *V, const VEC *W, int i) { vect_set_subblock(V, W, i); }                \
  void P##set_all(VEC *V, T x) { vect_set_all(V, x); }                                             \
  void P##set_zero(VEC *V) { vect_set_zero(V); }                                                   \
  int P##eq(const VEC *V1, const VEC *V2) { return vect_eq(V1, V2); }                              \
  int P##eq_all(const VEC *V, T x) { return vect_eq_all(V, x); }

// In the wrap_subvect_with_last functions j is included: i = 2 and j = 5 view 4 entries. The wrap
// functions share the storage of their argument, so the view is valid while that storage is.
KOVA_VECT_DEFINE(kova_vect_, KovaVect, KovaMat, double)
KOVA_VECT_DEFINE(kova_vect_int_, KovaVectInt, KovaMatInt, int)
KOVA_VECT_DEFINE(kova_vect_complex_, KovaVectComplex, KovaMatComplex, dcomplex)

// Taking the addresses of the inline accessors makes the library export them
// for callers that do not compile the inline bodies.
__attribute__((used)) static const void *const kova_vect_exported_accessors[] = {
    reinterpret_cast<const void *>(&kova_vect_get),
    reinterpret_cast<const void *>(&kova_vect_lget),
    reinterpret_cast<const void *>(&kova_vect_set),
    reinterpret_cast<const void *>(&kova_vect_int_get),
    reinterpret_cast<const void *>(&kova_vect_int_lget),
    reinterpret_cast<const void *>(&kova_vect_int_set),
    reinterpret_cast<const void *>(&kova_vect_complex_get),
    reinterpret_cast<const void *>(&kova_vect_complex_lget),
    reinterpret_cast<const void *>(&kova_vect_complex_set),
    reinterpret_cast<const void *>(&kova_vect_complex_get_real),
    reinterpret_cast<const void *>(&kova_vect_complex_get_imag),
    reinterpret_cast<const void *>(&kova_vect_complex_lget_real),
    reinterpret_cast<const void *>(&kova_vect_complex_lget_imag),
    reinterpret_cast<const void *>(&kova_vect_complex_set_real),
    reinterpret_cast<const void *>(&kova_vect_complex_set_imag),
};
