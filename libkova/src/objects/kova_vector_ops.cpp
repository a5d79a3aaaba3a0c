/*
 * Implements arithmetic, mapping, reductions, norms, extrema, sorting, selection and comparison
 * for vectors of double, int and complex entries. The algorithms are templates in an unnamed
 * namespace, written against small overloads such as add, mul and is_zero, so one loop body serves
 * the different element kinds. Two macros then stamp out the public functions, which forward to
 * those templates; distance, the equality tests and the cross product are written out by hand at
 * the end. The two-vector arithmetic loops take their length from one operand and do not check the
 * other, so the caller must pass matching sizes. No state is kept between calls.
 */
#include "kova/kova_vector_ops.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "kova/kova_object.h"
#include "kova/kova_qsort.h"
#include "objects/kova_elem.h"

using kova_elem::Kind;
using kova_elem::next_value;

namespace {

// ---- Scalar arithmetic of the three element kinds.
inline double neg(double x) { return 0.0 - x; }
inline int neg(int x) { return -x; }
// Subtracting from zero, like the real overload, turns a zero part into +0.0, whereas a unary
// minus would give -0.0.
inline dcomplex neg(dcomplex z) { return Csub(dcomplex{0.0, 0.0}, z); }

inline double add(double a, double b) { return a + b; }
inline int add(int a, int b) { return a + b; }
inline dcomplex add(dcomplex a, dcomplex b) { return Cadd(a, b); }
inline double sub(double a, double b) { return a - b; }
inline int sub(int a, int b) { return a - b; }
inline dcomplex sub(dcomplex a, dcomplex b) { return Csub(a, b); }
inline double mul(double a, double b) { return a * b; }
inline int mul(int a, int b) { return a * b; }
inline dcomplex mul(dcomplex a, dcomplex b) { return Cmul(a, b); }
inline double divide(double a, double b) { return a / b; }
// Truncates toward zero, so -7 / 2 gives -3. The divisor b must not be 0, unlike in inv, which
// accepts 0.
inline int divide(int a, int b) { return a / b; }
inline dcomplex divide(dcomplex a, dcomplex b) { return Cdiv(a, b); }

inline double inv(double x) { return 1.0 / x; }
// The integer quotient 1/a: 1 and -1 stay, everything else (0 included)
// becomes 0.
inline int inv(int a) { return (a == 1 || a == -1) ? a : 0; }
inline dcomplex inv(dcomplex z) { return Cdiv(dcomplex{1.0, 0.0}, z); }

// These tests are exact, with no tolerance: -0.0 counts as zero, and a NaN is neither zero nor
// one. axpby relies on them to choose its shortcuts.
inline bool is_zero(double x) { return x == 0.0; }
inline bool is_zero(int x) { return x == 0; }
inline bool is_zero(dcomplex z) { return z.r == 0.0 && z.i == 0.0; }
inline bool is_one(double x) { return x == 1.0; }
inline bool is_one(int x) { return x == 1; }
inline bool is_one(dcomplex z) { return z.r == 1.0 && z.i == 0.0; }

// ---- Entry by entry.
template <class V>
void op_minus(V *v) {
  for (int k = 0; k < v->size; k++) v->array[k] = neg(v->array[k]);
}

// The entry is the left operand and x the right one, which matters for sub and divide: {5, 7} with
// x = 2 and sub gives {3, 5}.
template <class V, class Op>
void op_scalar(V *v, typename Kind<V>::T x, Op op) {
  for (int k = 0; k < v->size; k++) v->array[k] = op(v->array[k], x);
}

// Overwrites v with op(v[k], w[k]). w needs at least v->size entries. It may be v itself, since
// each step reads and writes index k alone.
template <class V, class Op>
void op_vect(V *v, const V *w, Op op) {
  for (int k = 0; k < v->size; k++) v->array[k] = op(v->array[k], w->array[k]);
}

// For integer vectors the entries other than 1 and -1 become 0, so {1, 2, -1, 0} turns into {1, 0,
// -1, 0} and no division by zero can occur.
template <class V>
void op_inv_term(V *v) {
  for (int k = 0; k < v->size; k++) v->array[k] = inv(v->array[k]);
}

// ---- Maps.
template <class V>
void clone_into(V *dst, const V *src);
// The clone functions have a different name for each vector type. These specialisations give them
// one name, so that map and map_vect can be written once.
template <>
void clone_into(KovaVect *dst, const KovaVect *src) {
  kova_vect_clone(dst, src);
}
template <>
void clone_into(KovaVectInt *dst, const KovaVectInt *src) {
  kova_vect_int_clone(dst, src);
}
template <>
void clone_into(KovaVectComplex *dst, const KovaVectComplex *src) {
  kova_vect_complex_clone(dst, src);
}

template <class V>
void map_inplace(V *v, typename Kind<V>::T (*f)(typename Kind<V>::T)) {
  for (int k = 0; k < v->size; k++) v->array[k] = f(v->array[k]);
}

// Clones v into w first and then applies f to w in place, so v keeps its entries as long as w is a
// different vector.
template <class V>
void map(V *w, const V *v, typename Kind<V>::T (*f)(typename Kind<V>::T)) {
  clone_into(w, v);
  map_inplace(w, f);
}

template <class V>
void map_vect_inplace(V *v1, const V *v2,
                      typename Kind<V>::T (*f)(typename Kind<V>::T, typename Kind<V>::T)) {
  for (int k = 0; k < v1->size; k++) v1->array[k] = f(v1->array[k], v2->array[k]);
}

// w receives the entries of v1 and is then combined with v2, so f gets the v1 entry first and the
// v2 entry second. w must not be v2: the clone would overwrite the second operand before f reads
// it.
template <class V>
void map_vect(V *w, const V *v1, const V *v2,
              typename Kind<V>::T (*f)(typename Kind<V>::T, typename Kind<V>::T)) {
  clone_into(w, v1);
  map_vect_inplace(w, v2, f);
}

// ---- y := a*x + b*y.
template <class V>
void axpby(typename Kind<V>::T a, const V *x, typename Kind<V>::T b, V *y) {
  using T = typename Kind<V>::T;
  // With b equal to 0 the old y is discarded rather than multiplied, so y may arrive with another
  // size, and a NaN or infinity in it does not survive as it would through 0 * y. If the resize
  // fails, the function returns without computing anything and without reporting it.
  if (is_zero(b)) {
    if (kova_vect_object_resize(y, x->size) != 0) return;
    // The last loop adds to y, so the entries must be zero before it runs.
    for (int k = 0; k < y->size; k++) y->array[k] = kova_elem::zero<T>();
  } else if (!is_one(b)) {
    // Scaling y comes before x is added, otherwise b would multiply the a*x part too. With a = 2,
    // x = {1, 3}, b = 0.5 and y = {4, 8}, y becomes {2, 4} here and {4, 10} at the end. In this
    // branch y is not resized and must already match x in size.
    for (int k = 0; k < y->size; k++) y->array[k] = mul(y->array[k], b);
  }
  // With a equal to 0 the entries of x are never read, so a NaN or infinity in x cannot reach y.
  if (is_zero(a)) return;
  for (int k = 0; k < x->size; k++) y->array[k] = add(mul(x->array[k], a), y->array[k]);
}

// ---- Reductions.
template <class V>
typename Kind<V>::T sum(const V *v) {
  using T = typename Kind<V>::T;
  // An empty vector gives zero, the neutral element of the addition.
  T s = kova_elem::zero<T>();
  for (int k = 0; k < v->size; k++) s = add(s, v->array[k]);
  return s;
}

template <class V>
typename Kind<V>::T prod(const V *v) {
  using T = typename Kind<V>::T;
  // Starting from one makes the product of an empty vector one; starting from zero would make
  // every product zero.
  T p = kova_elem::one<T>();
  for (int k = 0; k < v->size; k++) p = mul(p, v->array[k]);
  return p;
}

template <class V>
void cumsum(V *v) {
  // Must run upwards, because each step uses the total just stored in the entry before: {1, 2, 3}
  // becomes {1, 3, 3} and then {1, 3, 6}. Entry 0 is its own partial sum, so the loop starts at 1,
  // and empty or one-entry vectors stay as they are.
  for (int k = 1; k < v->size; k++) v->array[k] = add(v->array[k - 1], v->array[k]);
}

template <class V>
void cumprod(V *v) {
  // Same scheme as cumsum with products: {2, 3, 4} becomes {2, 6, 24}.
  for (int k = 1; k < v->size; k++) v->array[k] = mul(v->array[k - 1], v->array[k]);
}

// Complex entries are multiplied as they are, without conjugating either side, so {i} with itself
// gives -1 and not 1. The square of norm_two is therefore a different quantity for complex
// vectors. y needs at least x->size entries.
template <class V>
typename Kind<V>::T scalar_prod(const V *x, const V *y) {
  using T = typename Kind<V>::T;
  T s = kova_elem::zero<T>();
  for (int k = 0; k < x->size; k++) s = add(s, mul(x->array[k], y->array[k]));
  return s;
}

// ---- Norms. Squares and absolute values per kind: the integer square is an
// int product, the complex ones are Csqr_norm and Cabs.
inline double square(double x) { return x * x; }
// The product is formed in int before the conversion, so the magnitude of x must not exceed 46340,
// whose square 2147395600 still fits in a 32-bit int.
inline double square(int x) { return static_cast<double>(x * x); }
inline double square(dcomplex z) { return Csqr_norm(z); }
inline double absval(double x) { return std::fabs(x); }
// Converting before taking the absolute value lets the smallest int through: its magnitude does
// not fit in int but does fit in double.
inline double absval(int x) { return std::fabs(static_cast<double>(x)); }
inline double absval(dcomplex z) { return Cabs(z); }

// The squares are summed in double for each kind, so an integer vector also gets a real-valued
// norm: {3, 4} gives sqrt(25) = 5. An empty vector gives 0.
template <class V>
double norm_two(const V *v) {
  double s = 0.0;
  for (int k = 0; k < v->size; k++) s += square(v->array[k]);
  return std::sqrt(s);
}

template <class V>
double norm_one(const V *v) {
  double s = 0.0;
  for (int k = 0; k < v->size; k++) s += absval(v->array[k]);
  return s;
}

template <class V>
double norm_infty(const V *v) {
  double m = 0.0;
  for (int k = 0; k < v->size; k++) {
    const double a = absval(v->array[k]);
    // A NaN has to be caught explicitly: a > m is false for it, so it would be skipped and the
    // norm would look finite.
    if (std::isnan(a)) return a;
    if (a > m) m = a;
  }
  return m;
}

// ---- Strided extrema. Null outputs are not written.
template <class T>
inline bool stops_search(T) {
  return false;
}
// For doubles a NaN ends the extremum search. The general version returns false, as integers have
// no such value.
template <>
inline bool stops_search(double x) {
  return std::isnan(x);
}
// Result reported for an empty range: 0 for integers through T{}, NaN for doubles through the
// specialisation below. With integers, only the index -1 tells an empty range from a real extremum
// of 0.
template <class T>
inline T empty_value() {
  return T{};
}
template <>
inline double empty_value() {
  return std::numeric_limits<double>::quiet_NaN();
}

// Looks at n entries spaced incx apart, so n counts visited entries and not the length of the
// array. The indices returned are visit numbers k, not offsets into x. For x = {3, 9, 1, 9, 5}, n
// = 3 and incx = 2 it sees 3, 1, 5 and reports minimum 1 at index 1 and maximum 5 at index 2.
template <class T>
void array_minmax(const T *x, int n, int incx, T *min, T *max, int *imin, int *imax) {
  if (n < 1) {
    if (min) *min = empty_value<T>();
    if (max) *max = empty_value<T>();
    if (imin) *imin = -1;
    if (imax) *imax = -1;
    return;
  }
  // Starting from the first entry rather than from 0 keeps the result right when the entries are
  // all negative or all positive. If x[0] is NaN, the comparisons with it below are false, so both
  // extrema end up NaN.
  T vmin = x[0], vmax = x[0];
  int kmin = 0, kmax = 0;
  // Widened so that step * k is computed in long rather than int, which matters for large strided
  // arrays where long is the wider type.
  const long step = incx;
  for (int k = 1; k < n; k++) {
    const T v = x[step * k];
    if (stops_search(v)) {
      // Both extrema and both indices take the NaN and its position, so a caller sees it whichever
      // output was requested.
      vmin = vmax = v;
      kmin = kmax = k;
      break;
    }
    // The strict comparison keeps the first of several equal maxima, and the test for the minimum
    // below does the same: {2, 7, 7} reports index 1 for the maximum.
    if (v > vmax) {
      vmax = v;
      kmax = k;
    }
    if (v < vmin) {
      vmin = v;
      kmin = k;
    }
  }
  if (min) *min = vmin;
  if (max) *max = vmax;
  if (imin) *imin = kmin;
  if (imax) *imax = kmax;
}

// ---- Order.
template <class V>
KovaCmpFunc comparator(char order);
template <>
KovaCmpFunc comparator<KovaVect>(char order) {
  if (order == 'i') return &__kova_cmp_i;
  if (order == 'd') return &__kova_cmp_d;
  // This path has no value to return, so the function relies on kova_error_fatal not coming back.
  kova_error_fatal("unknow order", "kova_vect_qsort");
}
template <>
KovaCmpFunc comparator<KovaVectInt>(char order) {
  if (order == 'i') return &__kova_int_cmp_i;
  if (order == 'd') return &__kova_int_cmp_d;
  kova_error_fatal("unknow order", "kova_vect_qsort");
}

// Sorts the entries in place without an index array. order must be 'i' or 'd'; the comparator is
// looked up before the sort, so another value is rejected while v is still untouched.
template <class V>
void vect_qsort(V *v, char order) {
  using T = typename Kind<V>::T;
  const KovaCmpFunc cmp = comparator<V>(order);
  kova_qsort(v->array, v->size, sizeof(T), 1, nullptr, 1, 0, cmp);
}

template <class V>
void vect_qsort_index(V *v, KovaVectInt *t, char order) {
  using T = typename Kind<V>::T;
  if (kova_vect_int_resize(t, v->size) != 0)
    kova_error_fatal("Allocation error", "kova_vect_qsort");
  // A resize can report success and still leave t at its old size when t does not own its storage.
  // Without this check the loop below would write past the end of a shorter t.
  if (t->size != v->size) kova_error_fatal("owner == 0 and size mismatch", "kova_vect_qsort");
  // Labels each entry with its position before sorting. This must come before kova_qsort, which
  // receives the labels together with the entries.
  for (int k = 0; k < v->size; k++) t->array[k] = k;
  const KovaCmpFunc cmp = comparator<V>(order);
  kova_qsort(v->array, v->size, sizeof(T), 1, t->array, 1, 1, cmp);
}

template <class V>
void reverse(V *v) {
  // Stops at half the size, since each step places two entries; going further would swap them
  // back. With 5 entries it swaps 0 with 4 and 1 with 3, and the middle one stays.
  for (int k = 0; k < v->size / 2; k++) {
    const auto tmp = v->array[k];
    v->array[k] = v->array[v->size - 1 - k];
    v->array[v->size - 1 - k] = tmp;
  }
}

// i and j are not checked against the size, so the caller must keep both between 0 and size - 1.
template <class V>
void swap_elements(V *v, int i, int j) {
  if (i == j) return;
  const auto tmp = v->array[i];
  v->array[i] = v->array[j];
  v->array[j] = tmp;
}

template <class V>
int less(const V *v1, const V *v2) {
  if (v1->size != v2->size || v1->size == 0) return 1;
  // A single pair with v1[k] >= v2[k] decides the result: {1, 5} against {2, 5} gives 0 because
  // the second entries are equal.
  for (int k = 0; k < v1->size; k++)
    if (v1->array[k] >= v2->array[k]) return 0;
  return 1;
}

// ---- Selection.

template <class V>
int vect_find(KovaVectInt *ind, const char *type, int (*f)(const typename Kind<V>::T *),
              va_list &ap) {
  using T = typename Kind<V>::T;
  if (type == nullptr) return 1;
  const int len = static_cast<int>(std::strlen(type));
  // The whole string is checked before the first va_arg, because an argument can only be fetched
  // once its type is known.
  for (int c = 0; c < len; c++)
    if (type[c] != 'v' && type[c] != 'r') return 1;
  // Without arguments there is nothing to select. Returning here also keeps the allocations below
  // from being asked for zero bytes.
  if (len == 0) return kova_vect_int_resize(ind, 0);

  // One slot per character (its vector, or its value kept in vals) and the
  // array handed to f.
  const V **vecs = static_cast<const V **>(std::calloc(len, sizeof(V *)));
  T *vals = static_cast<T *>(std::malloc(sizeof(T) * len));
  if (vecs == nullptr || vals == nullptr) {
    std::free(vecs);
    std::free(vals);
    return 1;
  }
  int n = -1;
  // The arguments can be read only in the order they were passed, so they are stored once here and
  // reused for each index.
  for (int c = 0; c < len; c++) {
    if (type[c] == 'v') {
      vecs[c] = va_arg(ap, const V *);
      // The first vector sets the number of positions to test. The sizes of later vectors are not
      // compared with it, so they need at least as many entries.
      if (n < 0) n = vecs[c]->size;
    } else {
      vals[c] = next_value<T>(ap);
    }
  }
  int status = 0;
  // True when the first vector is empty and also when type holds only 'r', as n then stays at -1.
  // Either way the selection is empty and f is not called.
  if (n < 1) {
    status = kova_vect_int_resize(ind, 0);
  } else {
    // Refreshes only the 'v' slots for position i; the 'r' slots keep the value read from the
    // argument list, so f sees each argument in the place given by type.
    auto fill = [&](int i) {
      for (int c = 0; c < len; c++)
        if (type[c] == 'v') vals[c] = vecs[c]->array[i];
    };
    // The first pass only counts, so ind can be sized exactly once before it is filled. f
    // therefore runs up to twice per position and should give the same answer both times.
    int count = 0;
    for (int i = 0; i < n; i++) {
      fill(i);
      if (f(vals) == 1) count++;
    }
    // The size is compared as well as the status, because a vector that does not own its storage
    // may keep its old size.
    if (kova_vect_int_resize(ind, count) != 0 || ind->size != count) {
      status = 1;
    } else {
      int k = 0;
      // The bound k < count keeps the writes inside ind even if f accepts more positions in this
      // pass than in the first, and ends the scan once the last slot is filled.
      for (int i = 0; i < n && k < count; i++) {
        fill(i);
        if (f(vals) == 1) ind->array[k++] = i;
      }
      // A predicate that changed its mind between the passes leaves fewer
      // selected indices than counted.
      if (k < count) kova_vect_int_resize(ind, k);
    }
  }
  // The paths after the successful allocation, including a failed resize, lead here, so both
  // buffers are released whatever the status.
  std::free(vecs);
  std::free(vals);
  return status;
}

// ---- Tolerant comparison.
template <class V, class Eq>
int isequal(const V *v1, const V *v2, Eq eq) {
  if (v1->size != v2->size) return 0;
  for (int k = 0; k < v1->size; k++)
    if (!eq(v1->array[k], v2->array[k])) return 0;
  return 1;
}

}  // namespace

// ---- Exposure under the names of each kind.
#define KOVA_VECT_OPS_DEFINE(P, VEC, T)                                                            \
  void P##minus(VEC *V) { op_minus(V); }                                                           \
  void P##plus_scalar(VEC *V, T x) {                                                               \
    op_scalar(V, x, [](T a, T b) { return add(a, b); });                                           \
  }                                                                                                \
  void P##minus_scalar(VEC *V, T x) {                                                              \
    op_scalar(V, x, [](T a, T b) { return sub(a, b); });                                           \
  }                                                                                                \
  void P##mult_scalar(VEC *V, T x) {                                                               \
    op_scalar(V, x, [](T a, T b) { return mul(a, b); });                                           \
  }                                                                                                \
  void P##div_scalar(VEC *V, T x) {                                                                \
    op_scalar(V, x, [](T a, T b) { return divide(a, b); });                                        \
  }                                                                                                \
  void P##plus_vect(VEC *V, const VEC *W) {                                                        \
    op_vect(V, W, [](T a, T b) { return add(a, b); });                                             \
  }                                                                                                \
  void P##minus_vect(VEC *V, const VEC *W) {                                                       \
    op_vect(V, W, [](T a, T b) { return sub(a, b); });                                             \
  }                                                                                                \
  void P##mult_vect_term(VEC *V, const VEC *W) {                                                   \
    op_vect(V, W, [](T a, T b) { return mul(a, b); });                                             \
  }                                                                                                \
  void P##div_vect_term(VEC *V, const VEC *W) {                                                    \
    op_vect(V, W, [](T a, T b) { return divide(a, b); });                                          \
  }                                                                                                \
  void P##inv_term(VEC *V) { op_inv_term(V); }                                                     \
  void P##map_inplace(VEC *V, T (*f)(T)) { map_inplace(V, f); }                                    \
  void P##map(VEC *W, const VEC *V, T (*f)(T)) { map(W, V, f); }                                   \
  void P##map_vect_inplace(VEC *V1, const VEC *V2, T (*f)(T, T)) { map_vect_inplace(V1, V2, f); }  \
  void P##map_vect(VEC *W, const VEC *V1, const VEC *V2, T (*f)(T, T)) { map_vect(W, V1, V2, f); } \
  void P##axpby(T a, const VEC *x, T b, VEC *y) { axpby(a, x, b, y); }                             \
  T P##sum(const VEC *V) { return sum(V); }                                                        \
  T P##prod(const VEC *V) { return prod(V); }                                                      \
  void P##cumsum(VEC *V) { cumsum(V); }                                                            \
  void P##cumprod(VEC *V) { cumprod(V); }                                                          \
  T P##scalar_prod(const VEC *x, const VEC *y) { return scalar_prod(x, y); }                       \
  double P##norm_two(const VEC *V) { return norm_two(V); }                                         \
  double P##norm_one(const VEC *V) { return norm_one(V); }                                         \
  double P##norm_infty(const VEC *V) { return norm_infty(V); }                                     \
  void P##reverse(VEC *V) { reverse(V); }                                                          \
  void P##swap_elements(VEC *V, int i, int j) { swap_elements(V, i, j); }                          \
  int P##find(KovaVectInt *ind, const char *type, int (*f)(const T *), ...) {                      \
    va_list ap;                                                                                    \
    va_start(ap, f);                                                                               \
    const int status = vect_find<VEC>(ind, type, f, ap);                                           \
    va_end(ap);                                                                                    \
    return status;                                                                                 \
  }

// The first macro argument is pasted in front of each name, giving for example kova_vect_sum,
// kova_vect_int_sum and kova_vect_complex_sum. The wrappers hand lambdas to op_scalar and op_vect
// because add, sub, mul and divide are overloaded, and a bare overloaded name would not let the
// compiler deduce Op.
KOVA_VECT_OPS_DEFINE(kova_vect_, KovaVect, double)
KOVA_VECT_OPS_DEFINE(kova_vect_int_, KovaVectInt, int)
KOVA_VECT_OPS_DEFINE(kova_vect_complex_, KovaVectComplex, dcomplex)

// Extrema, sorting and the ordered test exist for real and integer vectors.
#define KOVA_VECT_ORDER_DEFINE(P, AP, VEC, T)                                                \
  void AP##max_index(const T *x, int n, int incx, T *max, int *imax) {                       \
    array_minmax<T>(x, n, incx, nullptr, max, nullptr, imax);                                \
  }                                                                                          \
  void AP##min_index(const T *x, int n, int incx, T *min, int *imin) {                       \
    array_minmax<T>(x, n, incx, min, nullptr, imin, nullptr);                                \
  }                                                                                          \
  void AP##minmax_index(const T *x, int n, int incx, T *min, T *max, int *imin, int *imax) { \
    array_minmax<T>(x, n, incx, min, max, imin, imax);                                       \
  }                                                                                          \
  T P##max(const VEC *V) {                                                                   \
    T m;                                                                                     \
    array_minmax<T>(V->array, V->size, 1, nullptr, &m, nullptr, nullptr);                    \
    return m;                                                                                \
  }                                                                                          \
  T P##min(const VEC *V) {                                                                   \
    T m;                                                                                     \
    array_minmax<T>(V->array, V->size, 1, &m, nullptr, nullptr, nullptr);                    \
    return m;                                                                                \
  }                                                                                          \
  void P##max_index(T *max, int *imax, const VEC *V) {                                       \
    array_minmax<T>(V->array, V->size, 1, nullptr, max, nullptr, imax);                      \
  }                                                                                          \
  void P##min_index(T *min, int *imin, const VEC *V) {                                       \
    array_minmax<T>(V->array, V->size, 1, min, nullptr, imin, nullptr);                      \
  }                                                                                          \
  void P##minmax(T *min, T *max, const VEC *V) {                                             \
    array_minmax<T>(V->array, V->size, 1, min, max, nullptr, nullptr);                       \
  }                                                                                          \
  void P##minmax_index(T *min, T *max, int *imin, int *imax, const VEC *V) {                 \
    array_minmax<T>(V->array, V->size, 1, min, max, imin, imax);                             \
  }                                                                                          \
  void P##qsort(VEC *V, char order) { vect_qsort(V, order); }                                \
  void P##qsort_index(VEC *V, KovaVectInt *t, char order) { vect_qsort_index(V, t, order); } \
  int P##less(const VEC *V1, const VEC *V2) { return less(V1, V2); }

KOVA_VECT_ORDER_DEFINE(kova_vect_, kova_array_, KovaVect, double)
KOVA_VECT_ORDER_DEFINE(kova_vect_int_, kova_array_int_, KovaVectInt, int)

double kova_vect_dist(const KovaVect *V1, const KovaVect *V2) {
  // The loop follows the size of V1, so V2 needs at least as many entries. For {1, 2} and {4, 6}
  // the sum is 9 + 16 = 25 and the distance 5.
  double s = 0.0;
  for (int k = 0; k < V1->size; k++) {
    const double d = V1->array[k] - V2->array[k];
    s += d * d;
  }
  return std::sqrt(s);
}

// The tolerance is captured by the lambda, so isequal itself knows nothing about it. It is applied
// to each pair separately, not to the vectors as a whole.
int kova_vect_isequal(const KovaVect *V1, const KovaVect *V2, double err) {
  return isequal(V1, V2, [err](double a, double b) { return kova_isequal(a, b, err) == 1; });
}
int kova_vect_isequal_abs(const KovaVect *V1, const KovaVect *V2, double abserr) {
  return isequal(V1, V2,
                 [abserr](double a, double b) { return kova_isequal_abs(a, b, abserr) == 1; });
}
int kova_vect_isequal_rel(const KovaVect *V1, const KovaVect *V2, double relerr) {
  return isequal(V1, V2,
                 [relerr](double a, double b) { return kova_isequal_rel(a, b, relerr) == 1; });
}
// Integers are compared exactly, so there is no tolerance argument.
int kova_vect_int_isequal(const KovaVectInt *V1, const KovaVectInt *V2) {
  return isequal(V1, V2, [](int a, int b) { return a == b; });
}
int kova_vect_complex_isequal(const KovaVectComplex *V1, const KovaVectComplex *V2, double err) {
  return isequal(V1, V2,
                 [err](dcomplex a, dcomplex b) { return kova_complex_isequal(a, b, err) == 1; });
}
int kova_vect_complex_isequal_abs(const KovaVectComplex *V1, const KovaVectComplex *V2,
                                  double abserr) {
  return isequal(V1, V2, [abserr](dcomplex a, dcomplex b) {
    return kova_complex_isequal_abs(a, b, abserr) == 1;
  });
}
int kova_vect_complex_isequal_rel(const KovaVectComplex *V1, const KovaVectComplex *V2,
                                  double relerr) {
  return isequal(V1, V2, [relerr](dcomplex a, dcomplex b) {
    return kova_complex_isequal_rel(a, b, relerr) == 1;
  });
}

// Returns 0 on success and 1 when a size does not fit. W is resized before V1 and V2 are checked,
// so it may have changed even when 1 is returned.
int kova_vect_cross(KovaVect *W, const KovaVect *V1, const KovaVect *V2) {
  // A view W keeps its size: it must already hold 3 entries.
  if (kova_vect_resize(W, 3) != 0 || W->size != 3) return 1;
  if (V1->size != 3 || V2->size != 3) return 1;
  const double *a = V1->array, *b = V2->array;
  // The three components are computed before W is written, so W may be the same vector as V1 or
  // V2; storing c0 at once would spoil the a[0] or b[0] still needed for c1 and c2. For {1, 2, 3}
  // and {4, 5, 6} they are 12 - 15 = -3, 12 - 6 = 6 and 5 - 8 = -3.
  const double c0 = a[1] * b[2] - a[2] * b[1];
  const double c1 = a[2] * b[0] - a[0] * b[2];
  const double c2 = a[0] * b[1] - a[1] * b[0];
  W->array[0] = c0;
  W->array[1] = c1;
  W->array[2] = c2;
  return 0;
}
