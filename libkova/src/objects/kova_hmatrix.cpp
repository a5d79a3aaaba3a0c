/*
 * Stores arrays of any number of dimensions, with double, int or complex entries, in one
 * contiguous block whose last index varies fastest. The templates hold the logic, and macros stamp
 * out the plain functions for the three kinds. Freeing and resizing are untyped and reach all
 * three records through KovaHmatObject, so the records must share its field layout. checked_shape
 * vets a shape before storage is sized; afterwards mn is the product of the extents and pdims
 * holds the strides, on which indexing, printing and views rely.
 */
#include "kova/kova_hmatrix.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kova/kova_matrix_ops.h"
#include "objects/kova_elem.h"
#include "objects/kova_matrix_arith.h"

namespace {

// Ties a record type to its entry type, type id, label and header functions, so the templates
// below need no code per kind. The casts fit typed functions into the generic header pointers.
template <class H>
struct HmatKind;
template <>
struct HmatKind<KovaHmat> {
  using T = double;
  static constexpr int type = KOVA_HMAT_TYPE;
  static constexpr const char *label = "KovaHmatrixDouble";
  static KovaNewFunc ctor() { return reinterpret_cast<KovaNewFunc>(&kova_hmat_new); }
  static KovaCopyFunc copy() { return reinterpret_cast<KovaCopyFunc>(&kova_hmat_copy); }
  static KovaCloneFunc clone() { return reinterpret_cast<KovaCloneFunc>(&kova_hmat_clone); }
  static void print(double x) { std::printf("%f ", x); }
};
template <>
struct HmatKind<KovaHmatInt> {
  using T = int;
  static constexpr int type = KOVA_HMAT_INT_TYPE;
  static constexpr const char *label = "KovaHmatrixInt";
  static KovaNewFunc ctor() { return reinterpret_cast<KovaNewFunc>(&kova_hmat_int_new); }
  static KovaCopyFunc copy() { return reinterpret_cast<KovaCopyFunc>(&kova_hmat_int_copy); }
  static KovaCloneFunc clone() { return reinterpret_cast<KovaCloneFunc>(&kova_hmat_int_clone); }
  static void print(int x) { std::printf("%d ", x); }
};
template <>
struct HmatKind<KovaHmatComplex> {
  using T = dcomplex;
  static constexpr int type = KOVA_HMAT_COMPLEX_TYPE;
  static constexpr const char *label = "KovaHmatrixComplex";
  static KovaNewFunc ctor() { return reinterpret_cast<KovaNewFunc>(&kova_hmat_complex_new); }
  static KovaCopyFunc copy() { return reinterpret_cast<KovaCopyFunc>(&kova_hmat_complex_copy); }
  static KovaCloneFunc clone() { return reinterpret_cast<KovaCloneFunc>(&kova_hmat_complex_clone); }
  static void print(dcomplex x) { std::printf("%f + %fi ", x.r, x.i); }
};

template <class H>
using Elem = typename HmatKind<H>::T;

// Overwrites the pointers without freeing them, so blocks still owned must be freed first, as
// hmat_make_empty does. For the same reason hmat_init suits raw storage but not a filled
// hypermatrix.
template <class H>
void set_empty_fields(H *h) {
  h->ndim = 0;
  h->dims = nullptr;
  h->mn = 0;
  h->pdims = nullptr;
  h->array = nullptr;
}

template <class H>
H *hmat_init(H *h) {
  using K = HmatKind<H>;
  kova_object_set_header(&h->object, K::type, K::label, KOVA_HMAT_OBJECT_TYPE,
                         &kova_hmat_object_free, K::ctor(), K::copy(), K::clone());
  set_empty_fields(h);
  return h;
}

// Entry count and strides of the extents dims[0..ndim-1] (ndim >= 1).
// Refuses a negative extent and any stride or count beyond the int range,
// which would make indexing wrap.
bool checked_shape(int ndim, const int *dims, int *pdims, int *mn) {
  // The extents {2, 3, 4} give strides {12, 4, 1} and count 24. The running product is at most
  // INT_MAX before each multiplication by an int, so long long cannot overflow.
  long long stride = 1;
  for (int k = ndim - 1; k >= 0; k--) {
    if (dims[k] < 0) return false;
    if (pdims != nullptr) pdims[k] = static_cast<int>(stride);
    stride *= dims[k];
    // Tested at each step from the last extent back, so a leading zero does not rescue a shape:
    // {0, 70000, 70000} is refused at 4.9e9, while {70000, 70000, 0} passes with count 0.
    if (stride > INT_MAX) return false;
  }
  *mn = static_cast<int>(stride);
  return true;
}

// Returns null for a refused shape or a failed allocation, and an empty hypermatrix for ndim <= 0.
// The entries are left uninitialised; the two functions below fill them.
template <class H>
H *hmat_create(int ndim, const int *dims) {
  using T = Elem<H>;
  H *h = static_cast<H *>(std::malloc(sizeof(H)));
  if (h == nullptr) return nullptr;
  hmat_init(h);
  h->object.nref = 0;
  if (ndim <= 0) return h;
  int mn = 0;
  // This pass only checks and counts, before there is an array for the strides. The later call
  // fills pdims and cannot fail on the same extents.
  if (!checked_shape(ndim, dims, nullptr, &mn)) {
    std::free(h);
    return nullptr;
  }
  const std::size_t nd = static_cast<std::size_t>(ndim);
  h->dims = static_cast<int *>(std::malloc(sizeof(int) * nd));
  h->pdims = static_cast<int *>(std::malloc(sizeof(int) * nd));
  if (mn > 0) h->array = static_cast<T *>(std::malloc(sizeof(T) * static_cast<std::size_t>(mn)));
  // A null array is a failure only when there are entries; a shape with a zero extent keeps its
  // dims and a null array. free accepts null, so one path covers partial failures.
  if (h->dims == nullptr || h->pdims == nullptr || (mn > 0 && h->array == nullptr)) {
    std::free(h->dims);
    std::free(h->pdims);
    std::free(h->array);
    std::free(h);
    return nullptr;
  }
  std::memcpy(h->dims, dims, sizeof(int) * nd);
  checked_shape(ndim, dims, h->pdims, &mn);
  h->ndim = ndim;
  h->mn = mn;
  return h;
}

template <class H>
H *hmat_create_from_scalar(int ndim, const int *dims, Elem<H> x) {
  H *h = hmat_create<H>(ndim, dims);
  if (h != nullptr)
    for (int k = 0; k < h->mn; k++) h->array[k] = x;
  return h;
}

template <class H>
H *hmat_create_from_ptr(int ndim, const int *dims, const Elem<H> *x) {
  H *h = hmat_create<H>(ndim, dims);
  if (h != nullptr && h->mn > 0) std::memcpy(h->array, x, sizeof(Elem<H>) * h->mn);
  return h;
}

template <class H>
H *hmat_copy(const H *src) {
  return hmat_create_from_ptr<H>(src->ndim, src->dims, src->array);
}

template <class H>
void hmat_clone(H *dst, const H *src) {
  if (dst == src) return;
  // dst reuses its storage where the count allows. The function has no result to carry a failure,
  // so a refused shape is fatal as well.
  if (kova_hmat_object_resize(dst, src->ndim, src->dims) != 0)
    kova_error_fatal("allocation failure", "kova_hmat_clone");
  if (src->mn > 0) std::memcpy(dst->array, src->array, sizeof(Elem<H>) * src->mn);
}

template <class H>
int linear_index(const H *h, const int *t) {
  // Reads ndim indices from t and checks none of them. With extents {2, 3, 4}, t = {1, 2, 3} gives
  // 12 + 8 + 3 = 23, the last of 24 entries.
  int idx = 0;
  for (int k = 0; k < h->ndim; k++) idx += t[k] * h->pdims[k];
  return idx;
}

template <class H>
void hmat_print(const H *h) {
  using K = HmatKind<H>;
  if (h->ndim <= 0) return;
  // A one-dimensional hypermatrix prints as a single row.
  const int nlead = h->ndim >= 2 ? h->ndim - 2 : 0;
  const int rows = h->ndim >= 2 ? h->dims[h->ndim - 2] : 1;
  const int cols = h->dims[h->ndim - 1];
  // Asks for at least one slot, because calloc of zero bytes may return null, which would pass for
  // a failure.
  int *c =
      static_cast<int *>(std::calloc(static_cast<std::size_t>(nlead > 0 ? nlead : 1), sizeof(int)));
  if (c == nullptr) kova_error_fatal("allocation failure", "kova_hmat_print");
  int printed = 0;
  // Each pass prints one rows by cols slice in storage order. A count of 0 skips the loop, which
  // an empty slice could never advance.
  while (printed < h->mn) {
    std::printf("cell=[ ");
    for (int l = 0; l < nlead; l++) std::printf("%d ", c[l]);
    std::printf("]\n");
    for (int r = 0; r < rows; r++) {
      for (int j = 0; j < cols; j++) K::print(h->array[printed++]);
      std::printf("\n");
    }
    // Odometer over the leading indices, the last one fastest.
    for (int l = nlead - 1; l >= 0; l--) {
      // With leading extents {2, 3} the indices run (0,0), (0,1), (0,2), (1,0) and so on. They
      // only label the slices and play no part in addressing.
      if (c[l] < h->dims[l] - 1) {
        c[l]++;
        for (int q = l + 1; q < nlead; q++) c[q] = 0;
        break;
      }
    }
  }
  std::free(c);
}

template <class H>
void plus_hmat(H *a, const H *b) {
  // Only the counts are compared: entries pair up by position whatever the extents, and surplus
  // entries of b are ignored.
  if (b->mn < a->mn) kova_error_fatal("size mismatch", "kova_hmat_plus_hmat");
  for (int k = 0; k < a->mn; k++) a->array[k] = kova_arith::add(a->array[k], b->array[k]);
}

template <class H>
void mult_scalar(H *a, Elem<H> x) {
  for (int k = 0; k < a->mn; k++) a->array[k] = kova_arith::mul(a->array[k], x);
}

// Offset of the slice at the leading indices t[0..lead-1].
template <class H>
std::size_t lead_offset(const H *h, const int *t, int lead) {
  // The matrix views pass ndim - 2 as lead, the vector views ndim - 1. With extents {2, 3, 4}, t =
  // {1} starts a 3 by 4 matrix at 12, and t = {1, 2} a vector of 4 at 20. With lead 0, t is not
  // read.
  std::size_t off = 0;
  for (int k = 0; k < lead; k++) off += static_cast<std::size_t>(t[k]) * h->pdims[k];
  return off;
}

}  // namespace

KovaHmatObject *kova_hmat_object_new(void) {
  KovaHmatObject *h = static_cast<KovaHmatObject *>(std::malloc(sizeof(KovaHmatObject)));
  if (h == nullptr) return nullptr;
  // The generic type id has no entry size, so kova_hmat_object_resize refuses to give such an
  // object entries.
  kova_object_set_header(&h->object, KOVA_HMAT_OBJECT_TYPE, "KovaHmatObject", KOVA_HMAT_OBJECT_TYPE,
                         &kova_hmat_object_free,
                         reinterpret_cast<KovaNewFunc>(&kova_hmat_object_new), nullptr, nullptr);
  h->object.nref = 0;
  set_empty_fields(h);
  return h;
}

// Takes the address of the caller's pointer and nulls it, so a repeated call does nothing. The
// reference count is not consulted here.
void kova_hmat_object_free(void *H) {
  KovaHmatObject **ph = static_cast<KovaHmatObject **>(H);
  if (ph == nullptr) return;
  if (*ph != nullptr) {
    std::free((*ph)->array);
    std::free((*ph)->dims);
    std::free((*ph)->pdims);
    std::free(*ph);
  }
  *ph = nullptr;
}

static void hmat_make_empty(KovaHmatObject *h) {
  std::free(h->array);
  std::free(h->dims);
  std::free(h->pdims);
  set_empty_fields(h);
}

int kova_hmat_object_resize(void *H, int ndim, const int *dims) {
  KovaHmatObject *h = static_cast<KovaHmatObject *>(H);
  // Without a dimension there is no stride: the hypermatrix becomes empty.
  if (ndim <= 0) {
    hmat_make_empty(h);
    return 0;
  }
  int s = 0;
  if (!checked_shape(ndim, dims, nullptr, &s)) return 1;
  const std::size_t nd = static_cast<std::size_t>(ndim);
  // Going from {2, 6} to {3, 4} keeps all 12 entries and rewrites only extents and strides. Two
  // zero counts also meet here, so an empty object can take the extents {0, 3}, whereas dropping
  // from some entries to none clears the extents too.
  if (s == h->mn) {
    // Same entry count: the entries stay where they are.
    if (ndim > h->ndim || h->dims == nullptr || h->pdims == nullptr) {
      int *nd_dims = static_cast<int *>(std::malloc(sizeof(int) * nd));
      int *nd_pdims = static_cast<int *>(std::malloc(sizeof(int) * nd));
      if (nd_dims == nullptr || nd_pdims == nullptr) {
        std::free(nd_dims);
        std::free(nd_pdims);
        return 1;
      }
      std::free(h->dims);
      std::free(h->pdims);
      h->dims = nd_dims;
      h->pdims = nd_pdims;
    }
    std::memmove(h->dims, dims, sizeof(int) * nd);
    checked_shape(ndim, h->dims, h->pdims, &s);
    h->ndim = ndim;
    return 0;
  }
  if (s == 0) {
    hmat_make_empty(h);
    return 0;
  }
  // entry_size also knows vector and other matrix ids, so the test below must separately admit
  // just the three hypermatrix ids before the size is used.
  const std::size_t esize = kova_elem::entry_size(h->object.type);
  if (h->object.type != KOVA_HMAT_TYPE && h->object.type != KOVA_HMAT_INT_TYPE &&
      h->object.type != KOVA_HMAT_COMPLEX_TYPE)
    return kova_error_unknown_type("kova_hmat_object_resize");
  // Everything is allocated before anything changes, so a failure leaves H
  // as it was.
  int *nd_dims = static_cast<int *>(std::malloc(sizeof(int) * nd));
  int *nd_pdims = static_cast<int *>(std::malloc(sizeof(int) * nd));
  if (nd_dims == nullptr || nd_pdims == nullptr) {
    std::free(nd_dims);
    std::free(nd_pdims);
    return 1;
  }
  // Entries survive by position, not by index: from {2, 3} to {2, 4} the entry at (1,0), offset 3,
  // is found at (0,3). Added entries are uninitialised. If realloc fails, the old block is still
  // valid and owned by h.
  void *array = std::realloc(h->array, esize * static_cast<std::size_t>(s));
  if (array == nullptr) {
    std::free(nd_dims);
    std::free(nd_pdims);
    return 1;
  }
  // Copied before the old dims are freed, since the caller may have passed that very array.
  std::memcpy(nd_dims, dims, sizeof(int) * nd);
  checked_shape(ndim, nd_dims, nd_pdims, &s);
  std::free(h->dims);
  std::free(h->pdims);
  h->dims = nd_dims;
  h->pdims = nd_pdims;
  h->array = array;
  h->ndim = ndim;
  h->mn = s;
  return 0;
}

// Leaves out the range test of checked_shape, so the extents must have a count that fits an int.
void kova_hmat_compute_pdims(int *pdims, int ndim, const int *dims) {
  long long stride = 1;
  for (int k = ndim - 1; k >= 0; k--) {
    pdims[k] = static_cast<int>(stride);
    stride *= dims[k];
  }
}

// P is the function prefix, HMAT the record and T the entry type. set, get and lget go through
// linear_index and so need indices in range; a pointer from lget goes stale when a resize moves or
// frees the block.
#define KOVA_HMAT_DEFINE(P, HMAT, T)                                                      \
  HMAT *P##init(HMAT *H) { return hmat_init(H); }                                         \
  HMAT *P##new (void) { return hmat_create<HMAT>(0, nullptr); }                           \
  HMAT *P##create(int ndim, const int *dims) { return hmat_create<HMAT>(ndim, dims); }    \
  HMAT *P##create_from_scalar(int ndim, const int *dims, T x) {                           \
    return hmat_create_from_scalar<HMAT>(ndim, dims, x);                                  \
  }                                                                                       \
  HMAT *P##create_from_ptr(int ndim, const int *dims, const T *x) {                       \
    return hmat_create_from_ptr<HMAT>(ndim, dims, x);                                     \
  }                                                                                       \
  HMAT *P##copy(const HMAT *H) { return hmat_copy(H); }                                   \
  void P##clone(HMAT *dst, const HMAT *src) { hmat_clone(dst, src); }                     \
  void P##free(HMAT **H) { kova_hmat_object_free(H); }                                    \
  int P##resize(HMAT *H, int ndim, const int *dims) {                                     \
    return kova_hmat_object_resize(H, ndim, dims);                                        \
  }                                                                                       \
  void P##set(HMAT *H, const int *t, T x) { H->array[linear_index(H, t)] = x; }           \
  T P##get(const HMAT *H, const int *t) { return H->array[linear_index(H, t)]; }          \
  T *P##lget(const HMAT *H, const int *t) { return H->array + linear_index(H, t); }       \
  int P##compute_linear_index(const HMAT *H, const int *t) { return linear_index(H, t); } \
  void P##print(const HMAT *H) { hmat_print(H); }                                         \
  void P##plus_hmat(HMAT *A, const HMAT *B) { plus_hmat(A, B); }                          \
  void P##mult_scalar(HMAT *A, T x) { mult_scalar(A, x); }

KOVA_HMAT_DEFINE(kova_hmat_, KovaHmat, double)
KOVA_HMAT_DEFINE(kova_hmat_int_, KovaHmatInt, int)
KOVA_HMAT_DEFINE(kova_hmat_complex_, KovaHmatComplex, dcomplex)

#define KOVA_HMAT_VIEWS_DEFINE(MP, VP, HMAT, MAT, VEC)                                      \
  MAT MP##wrap_hmat(const HMAT *H, const int *t) {                                          \
    if (H->ndim <= 0) return MP##wrap_array(H->array, 0, 0);                                \
    if (H->ndim == 1) return MP##wrap_array(H->array, 1, H->dims[0]);                       \
    return MP##wrap_array(H->array + lead_offset(H, t, H->ndim - 2), H->dims[H->ndim - 2],  \
                          H->dims[H->ndim - 1]);                                            \
  }                                                                                         \
  VEC VP##wrap_hmat(const HMAT *H, const int *t) {                                          \
    if (H->ndim <= 0) return VP##wrap_array(H->array, 0);                                   \
    return VP##wrap_array(H->array + lead_offset(H, t, H->ndim - 1), H->dims[H->ndim - 1]); \
  }

KOVA_HMAT_VIEWS_DEFINE(kova_mat_, kova_vect_, KovaHmat, KovaMat, KovaVect)
KOVA_HMAT_VIEWS_DEFINE(kova_mat_int_, kova_vect_int_, KovaHmatInt, KovaMatInt, KovaVectInt)
KOVA_HMAT_VIEWS_DEFINE(kova_mat_complex_, kova_vect_complex_, KovaHmatComplex, KovaMatComplex,
                       KovaVectComplex)
